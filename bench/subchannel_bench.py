#!/usr/bin/env python3
"""The drive time of a secure rip of a disc the database confirms, and what it found in the
sub-channel, through `pelorin vdrive --count-drive-time`.

    subchannel_bench.py WORK PELORIN [PELORIN ...]

The disc: 13 minutes in 7 tracks of random audio, pregaps before tracks 3, 5 and 7, an INDEX 02
in track 4, ISRCs on four tracks and a catalogue number, as a CUE sheet and its BIN, on the
timing model of a 48x CAV drive. The AccurateRip answer, served from 127.0.0.1, holds each
track's checksum, so the rip is the copy pass alone. For each binary it prints the drive's
seconds and commands, the commands the tool sent after the audio, and whether the pregaps,
index, ISRCs and catalogue number in the JSON summary equal the sheet's.
"""
import http.server
import json
import os
import random
import re
import struct
import subprocess
import sys
import threading

FRAME = 2352
SECOND = 75
LENGTHS = [110, 95, 130, 120, 85, 140, 100]  # seconds, 13 minutes in all
PREGAPS = {3: 2 * SECOND, 5: SECOND, 7: 3 * SECOND}
INDEXES = {4: 40 * SECOND}  # INDEX 02, frames after INDEX 01
ISRCS = {1: "GBAYE6700149", 2: "USRC17607839", 4: "DEA621500123", 6: "FRZ039800212"}
CATALOG = "4006381333931"
PROFILE = {"simulated_read_speed": 48, "spindle": "cav", "spin_up_ms": 1800, "seek_settle_ms": 1,
           "full_stroke_seek_ms": 150, "command_overhead_us": 300, "cache_frames": 1024}


def msf(frame):
    minutes, rest = divmod(frame, 60 * SECOND)
    seconds, frames = divmod(rest, SECOND)
    return "%02d:%02d:%02d" % (minutes, seconds, frames)


def write_disc(work):
    """The sheet and its BIN; the frames where pregaps, INDEX 02 and tracks begin."""
    rng = random.Random(13)
    lines = ["CATALOG " + CATALOG, 'FILE "disc.bin" BINARY']
    expected = {"pregaps": {}, "indexes": {}, "starts": {}}
    at = 0
    with open(os.path.join(work, "disc.bin"), "wb") as out:
        for number, seconds in enumerate(LENGTHS, 1):
            lines.append("  TRACK %02d AUDIO" % number)
            if number in ISRCS:
                lines.append("    ISRC " + ISRCS[number])
            pregap = PREGAPS.get(number, 0)
            if pregap:
                lines.append("    INDEX 00 " + msf(at))
                expected["pregaps"][number] = at
            start = at + pregap
            lines.append("    INDEX 01 " + msf(start))
            expected["starts"][number] = start
            if number in INDEXES:
                lines.append("    INDEX 02 " + msf(start + INDEXES[number]))
                expected["indexes"][number] = start + INDEXES[number]
            frames = pregap + seconds * SECOND
            out.write(rng.randbytes(frames * FRAME))
            at += frames
    with open(os.path.join(work, "disc.cue"), "w") as sheet:
        sheet.write("\n".join(lines) + "\n")
    return expected


def description(work, name, profile):
    path = os.path.join(work, name)
    with open(path, "w") as out:
        json.dump({"disc": {"cue": "disc.cue"}, "profile": profile}, out)
    return path


def answer_for(summary):
    """The database's answer: one pressing, each track's v1 checksum, from a rip of the clean drive."""
    disc = summary["disc"]
    path = disc["accuraterip_id"]
    count, id1, id2, cddb = re.search(r"dBAR-(\d+)-([0-9a-f]+)-([0-9a-f]+)-([0-9a-f]+)\.bin", path).groups()
    body = struct.pack("<BIII", int(count), int(id1, 16), int(id2, 16), int(cddb, 16))
    for f in summary["files"]:
        body += struct.pack("<BII", 9, int(f["accuraterip_v1"], 16), 0)
    return "/" + path, body


def serve(path, body):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            if self.path != path:
                self.send_response(404)
                self.end_headers()
                return
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def found_equals(summary, expected):
    disc = summary["disc"]
    wrong = []
    if disc.get("catalog") != CATALOG:
        wrong.append("catalogue %s" % disc.get("catalog"))
    for track in disc["tracks"]:
        n = track["number"]
        if track.get("pregap_start") != expected["pregaps"].get(n):
            wrong.append("pregap of %d: %s" % (n, track.get("pregap_start")))
        if track.get("isrc") != ISRCS.get(n):
            wrong.append("ISRC of %d: %s" % (n, track.get("isrc")))
        if "indexes" in track:
            got = {i["number"]: i["start"] for i in track["indexes"]}
            want = {2: expected["indexes"][n]} if n in expected["indexes"] else {}
            if got != want:
                wrong.append("indexes of %d: %s" % (n, got))
        elif n in expected["indexes"]:
            wrong.append("indexes of %d: not reported" % n)
    return "yes" if not wrong else "no: " + "; ".join(wrong)


def main():
    work, binaries = sys.argv[1], sys.argv[2:]
    os.makedirs(work, exist_ok=True)
    os.environ["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    expected = write_disc(work)
    clean = description(work, "clean.json", {})
    timed = description(work, "timed.json", PROFILE)
    reference = subprocess.run([binaries[0], "rip", "--offline", "--single-pass", "--image", clean, "--out",
                                os.path.join(work, "reference"), "--json"], capture_output=True, text=True, check=True)
    path, body = answer_for(json.loads(reference.stdout)["summary"])
    server = serve(path, body)
    url = "http://127.0.0.1:%d" % server.server_address[1]
    print("| binary | drive time (s) | commands | reads | verdicts | sub-channel | found = sheet |")
    print("|---|---|---|---|---|---|---|")
    for binary in binaries:
        out = os.path.join(work, "out")
        subprocess.run(["rm", "-rf", out])
        os.makedirs(out)
        report = os.path.join(work, "report.jsonl")
        if os.path.exists(report):
            os.remove(report)
        done = subprocess.run([binary, "vdrive", "--image", timed, "--report", report, "--count-drive-time", "--",
                               "env", "PELORIN_DRIVES=D=/dev/sr0", "PELORIN_ACCURATERIP_URL=" + url, binary, "rip",
                               "--out", out, "--json"], capture_output=True, text=True)
        lines = [json.loads(line) for line in open(report)] if os.path.exists(report) else []
        drive = sum(line["drive_seconds"] for line in lines)
        commands = sum(line["commands"] for line in lines)
        reads = sum(line["reads"] for line in lines)
        try:
            summary = json.loads(done.stdout)["summary"]
        except (ValueError, KeyError):
            print("| %s | failed: status %d %s |" % (binary, done.returncode, done.stderr[-300:]))
            continue
        verdicts = ",".join(sorted({f["accuraterip"]["verdict"] for f in summary["files"]}))
        print("| %s | %.2f | %d | %d | %s | %s | %s |" % (binary, drive, commands, reads, verdicts,
                                                    summary["disc"].get("subchannel", "(not said)"),
                                                    found_equals(summary, expected)))
        sys.stdout.flush()
    server.shutdown()


if __name__ == "__main__":
    main()
