#!/usr/bin/env python3
"""The drive time of `pelorin toc` and `pelorin toc --scan` on a 79-minute disc of 99 tracks,
beside the least that shows which tracks have a pregap: one formatted-Q read of the frame before
each track, in order, sent by this script through SG_IO. Through `pelorin vdrive
--count-drive-time`, on a 48x CAV drive with a 1024-frame cache and on one without.

    toc_scan_bench.py WORK PELORIN

The disc: pregaps of two seconds before every fourth track, of one and of three and a half
seconds before two others, an INDEX 02 in every tenth track and a catalogue number; its ISRCs in
three forms: on every third track, on every track, on none. Each scan is checked against the
sheet: pregaps, INDEX 02 and ISRCs.
"""
import ctypes
import fcntl
import json
import os
import subprocess
import sys

FRAME = 2352
SECOND = 75
TRACKS = 99
MINUTES = 79
PROFILE = {"simulated_read_speed": 48, "spindle": "cav", "spin_up_ms": 1800, "seek_settle_ms": 1,
           "full_stroke_seek_ms": 150, "command_overhead_us": 300}
ODD_PREGAPS = {10: SECOND, 50: 7 * SECOND // 2}


def msf(frame):
    return "%02d:%02d:%02d" % (frame // (60 * SECOND), frame // SECOND % 60, frame % SECOND)


def write_disc(work, name, has_isrc):
    """The sheet (the audio is silence: the scan reads only the sub-channel) and what it holds."""
    per = MINUTES * 60 * SECOND // TRACKS
    lines = ["CATALOG 4006381333931", 'FILE "%s.bin" BINARY' % name]
    expected = {}
    for number in range(1, TRACKS + 1):
        at = (number - 1) * per
        lines.append("  TRACK %02d AUDIO" % number)
        isrc = "USRC1760%04d" % number if has_isrc(number) else None
        if isrc:
            lines.append("    ISRC " + isrc)
        pregap = ODD_PREGAPS.get(number, 2 * SECOND if number % 4 == 0 else 0)
        if pregap:
            lines.append("    INDEX 00 " + msf(at))
        lines.append("    INDEX 01 " + msf(at + pregap))
        index2 = at + pregap + per // 2 if number % 10 == 5 else None
        if index2:
            lines.append("    INDEX 02 " + msf(index2))
        expected[number] = {"isrc": isrc, "pregap": at if pregap else None, "index2": index2}
    with open(os.path.join(work, name + ".bin"), "wb") as out:
        out.truncate(TRACKS * per * FRAME)
    with open(os.path.join(work, name + ".cue"), "w") as sheet:
        sheet.write("\n".join(lines) + "\n")
    return expected


def description(work, name, cache):
    path = os.path.join(work, "%s-%d.json" % (name, cache))
    with open(path, "w") as out:
        json.dump({"disc": {"cue": name + ".cue"}, "profile": dict(PROFILE, cache_frames=cache)}, out)
    return path


class SgIo(ctypes.Structure):
    _fields_ = [("interface_id", ctypes.c_int), ("dxfer_direction", ctypes.c_int), ("cmd_len", ctypes.c_ubyte),
                ("mx_sb_len", ctypes.c_ubyte), ("iovec_count", ctypes.c_ushort), ("dxfer_len", ctypes.c_uint),
                ("dxferp", ctypes.c_void_p), ("cmdp", ctypes.c_void_p), ("sbp", ctypes.c_void_p),
                ("timeout", ctypes.c_uint), ("flags", ctypes.c_uint), ("pack_id", ctypes.c_int),
                ("usr_ptr", ctypes.c_void_p), ("status", ctypes.c_ubyte), ("masked_status", ctypes.c_ubyte),
                ("msg_status", ctypes.c_ubyte), ("sb_len_wr", ctypes.c_ubyte), ("host_status", ctypes.c_ushort),
                ("driver_status", ctypes.c_ushort), ("resid", ctypes.c_int), ("duration", ctypes.c_uint),
                ("info", ctypes.c_uint)]


def sweep(starts):
    """Run under `pelorin vdrive`: READ CD of one frame's formatted Q before each track."""
    fd = os.open("/dev/sr0", os.O_RDONLY | os.O_NONBLOCK)
    data = ctypes.create_string_buffer(16)
    sense = ctypes.create_string_buffer(32)
    for start in starts:
        lba = start - 1
        block = ctypes.create_string_buffer(bytes([0xBE, 0, lba >> 24 & 255, lba >> 16 & 255, lba >> 8 & 255,
                                                   lba & 255, 0, 0, 1, 0, 2, 0]), 12)
        io = SgIo(ord("S"), -3, 12, 32, 0, 16, ctypes.cast(data, ctypes.c_void_p), ctypes.cast(block, ctypes.c_void_p),
                  ctypes.cast(sense, ctypes.c_void_p), 20000)
        fcntl.ioctl(fd, 0x2285, io)  # SG_IO
        if io.status != 0:
            sys.exit("READ CD of frame %d failed" % lba)


def timed(pelorin, image, work, program):
    report = os.path.join(work, "report.jsonl")
    if os.path.exists(report):
        os.remove(report)
    done = subprocess.run([pelorin, "vdrive", "--image", image, "--report", report, "--count-drive-time", "--",
                           "env", "PELORIN_DRIVES=D=/dev/sr0"] + program, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("%s failed: %s" % (" ".join(program), done.stderr[-500:]))
    lines = [json.loads(line) for line in open(report)]
    return sum(line["drive_seconds"] for line in lines), sum(line["commands"] for line in lines), done.stdout


def scan_equals(scan, expected):
    wrong = []
    for track in scan["tracks"]:
        n = track["number"]
        want = expected[n]
        pregap = track.get("pregap")
        start = pregap["start"] if isinstance(pregap, dict) else pregap
        if n > 1 and start != want["pregap"]:
            wrong.append("pregap of %d: %s" % (n, start))
        if track.get("isrc") != want["isrc"]:
            wrong.append("ISRC of %d: %s" % (n, track.get("isrc")))
        indexes = {i["number"]: i["start"] for i in track.get("indexes", [])}
        if indexes != ({2: want["index2"]} if want["index2"] else {}):
            wrong.append("indexes of %d: %s" % (n, indexes))
    if scan.get("catalog") != "4006381333931":
        wrong.append("catalogue %s" % scan.get("catalog"))
    return "yes" if not wrong else "no: " + "; ".join(wrong[:4])


def main():
    if sys.argv[1] == "--sweep":
        sweep([int(frame) for frame in sys.argv[2:]])
        return
    work, pelorin = sys.argv[1], os.path.abspath(sys.argv[2])
    os.makedirs(work, exist_ok=True)
    os.environ["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    discs = [("ISRCs on every third track", "third", lambda n: n % 3 == 0),
             ("ISRCs on every track", "every", lambda n: True),
             ("no ISRCs", "none", lambda n: False)]
    print("| disc | drive cache | `toc` | one Q read a track | `toc --scan` | scan / sweep | scan = sheet |")
    print("|---|---|---:|---:|---:|---:|---|")
    for title, name, has_isrc in discs:
        expected = write_disc(work, name, has_isrc)
        for cache in (1024, 0):
            image = description(work, name, cache)
            toc, _, _ = timed(pelorin, image, work, [pelorin, "toc", "--json"])
            scan, _, text = timed(pelorin, image, work, [pelorin, "toc", "--scan", "--json"])
            tracks = json.loads(text)["tracks"]
            starts = [str(track["start"]) for track in tracks[1:]]
            least, _, _ = timed(pelorin, image, work, [sys.executable, os.path.abspath(__file__), "--sweep"] + starts)
            print("| %s | %s | %.2f s | %.2f s | %.2f s | %.2fx | %s |" % (
                title, "%d frames" % cache if cache else "none", toc, least, scan, scan / least,
                scan_equals(json.loads(text), expected)))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
