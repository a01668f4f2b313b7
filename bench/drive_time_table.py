#!/usr/bin/env python3
"""The drive time of the tool's secure rip against cd-paranoia's on the same virtual drives.

    drive_time_table.py PELORIN WORK

Discs of random audio (make_disc_image.py) of 13 minutes in 7 tracks and 60 minutes in 15, on a
48x CAV drive with a 2 s spin-up, 1 to 150 ms seeks, 0.3 ms a command and, where the plan says
so, an audio cache. Every program reaches the drive through `pelorin vdrive --count-drive-time`,
so the drive time is the timing model's, counted and never waited for.

  floor            cd-paranoia -Z -c -B: every frame read once, in order, nothing checked
  paranoia         cd-paranoia -c -B: its checks on
  pelorin, known   pelorin rip, the AccurateRip answer served for the disc (a test server)
  pelorin, unknown pelorin rip, the server answering 404: the disc is not in the database

Clean discs are ripped by all four, on a drive without a cache and on one with 1024 frames; the
fault plans (read errors that recover, unstable frames, a cache in front of unstable frames, a
drive that slips) by paranoia and the unknown rip, and those that say so by the confirmed rip
too. Every output file
is checked byte for byte against the image (check_rip.py); a file the tool calls complete that
differs is counted in the last column and fails the target. One table, on standard output.
"""
import http.server
import json
import os
import shutil
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_rip  # noqa: E402
import vdrive_compare  # noqa: E402

TIMING = {"simulated_read_speed": 48, "spindle": "cav", "spin_up_ms": 2000, "seek_settle_ms": 1,
          "full_stroke_seek_ms": 150, "command_overhead_us": 300}
DISCS = {"13 min": (13, 7), "60 min": (60, 15)}


def spans(key, firsts, width, **fields):
    return {key: [dict({"first_frame": f, "end_frame": f + width}, **fields) for f in firsts]}


def unstable(firsts, width=20, samples=8):
    return spans("unstable", firsts, width, seed=3, samples_per_frame=samples)


def slips(firsts, shift, reads, width=27):
    return spans("jitter", firsts, width, shift_bytes=shift, reads=reads)


# Clean discs are ripped on each of these drives.
DRIVES = [("clean", {}), ("clean, cache 1024", {"cache_frames": 1024})]

# Frames are of the 13-minute disc (58500 frames); each plan is one description's faults and
# profile, and whether the confirmed rip is timed on it too.
PLANS = [
    ("read errors, 1-5 failures at 8 places", {},
     {"read_errors": [{"first_frame": f, "failing_attempts": n, "sense": "03/11/05"}
                      for f, n in ((3000, 1), (9000, 2), (15000, 5), (21000, 3), (30000, 1), (38000, 4),
                                   (46000, 2), (55000, 5))]}),
    ("read errors, 2 failures at 30 places", {},
     {"read_errors": [{"first_frame": 1500 + 1900 * i, "failing_attempts": 2} for i in range(30)]}),
    # The same read errors behind the cache of about a thousand frames.
    ("cache 1024, read errors, 1-5 failures at 8 places", {"cache_frames": 1024},
     {"read_errors": [{"first_frame": f, "failing_attempts": n, "sense": "03/11/05"}
                      for f, n in ((3000, 1), (9000, 2), (15000, 5), (21000, 3), (30000, 1), (38000, 4),
                                   (46000, 2), (55000, 5))]}),
    ("cache 1024, read errors, 2 failures at 30 places", {"cache_frames": 1024},
     {"read_errors": [{"first_frame": 1500 + 1900 * i, "failing_attempts": 2} for i in range(30)]}),
    ("unstable, 3 x 20 frames", {}, unstable((7000, 26000, 39000))),
    ("unstable, 12 x 5 frames", {}, unstable([2000 + 4700 * i for i in range(12)], width=5)),
    ("cache 1024, unstable 3 x 20", {"cache_frames": 1024}, unstable((7000, 26000, 39000))),
    ("cache 1500, unstable 6 x 9", {"cache_frames": 1500}, unstable([5000 + 9000 * i for i in range(6)], width=9)),
    ("cache 1024, unstable 4 close together", {"cache_frames": 1024}, unstable((20000, 20100, 20250, 20400), 12)),
    # The confirmed copy reads without the overlap after its first minute: a slip after that is
    # the test pass's to find.
    ("slips once, after the first minute", {}, slips((30000,), 12, 1), True),
    ("slips at one place every time, after the first minute", {}, slips((30000,), 12, "always"), True),
    ("slips at 12 places, from the start", {}, slips([1000 + 4800 * i for i in range(12)], -8, "always"), True),
    ("read errors at 8 places, slips at 3", {},
     dict(slips((2000, 25000, 47000), 16, 1),
          read_errors=[{"first_frame": 5000 + 7000 * i, "failing_attempts": 1 + i % 5} for i in range(8)]), True),
]
PLANS = [plan if len(plan) == 4 else plan + (False,) for plan in PLANS]


def describe(path, prefix, profile=None, faults=None):
    body = {"disc": {"cue": prefix + ".cue"}, "profile": dict(TIMING, **(profile or {}))}
    if faults:
        body["faults"] = faults
    with open(path, "w") as out:
        json.dump(body, out)


class Answers(http.server.BaseHTTPRequestHandler):
    """Serves what `answers` holds by path; 404 for anything else."""
    answers = {}

    def do_GET(self):
        body = self.answers.get(self.path)
        self.send_response(200 if body is not None else 404)
        self.send_header("Content-Length", str(len(body or b"")))
        self.end_headers()
        self.wfile.write(body or b"")

    def log_message(self, *args):
        pass


def answer_for(summary):
    """The database's answer confirming every track of a rip whose JSON summary this is."""
    path = summary["disc"]["accuraterip_id"]
    name = os.path.basename(path)[:-len(".bin")].split("-")
    body = bytes([int(name[1])])
    for word in name[2:5]:
        body += int(word, 16).to_bytes(4, "little")
    for file in summary["files"]:
        body += bytes([9]) + int(file["accuraterip_v1"], 16).to_bytes(4, "little") + bytes(4)
    return "/" + path, body


def pelorin_rip(pelorin, work, name, image, url):
    env = ["PELORIN_DRIVES=D=/dev/sr0", "PELORIN_ACCURATERIP_URL=" + url, "no_proxy=127.0.0.1"]
    folder, done, _, seconds = vdrive_compare.run(pelorin, work, name, image,
                                                  [pelorin, "rip", "--out", ".", "--json"], env)
    try:
        summary = json.loads(done.stdout[done.stdout.rindex('{"summary"'):])["summary"]
    except ValueError:
        return folder, seconds, None, "status %d, no summary: %s" % (done.returncode, done.stderr.strip()[-200:])
    complete = sum(1 for f in summary["files"] if f["complete"])
    return folder, seconds, summary, "status %d: %d of %d complete" % (done.returncode, complete, len(summary["files"]))


def paranoia_rip(pelorin, work, name, image, checks):
    program = ["cd-paranoia", "-d", "/dev/sr0", "-c", "-B", "-e"] + ([] if checks else ["-Z"])
    folder, done, _, seconds = vdrive_compare.run(pelorin, work, name, image, program)
    return folder, seconds, "status %d: %s" % (done.returncode, vdrive_compare.paranoia_said(done.stderr))


def wrong_files(prefix, folder, pattern, complete=None):
    """Tracks whose file differs from the image; with `complete`, only those it names. The folder
    goes once it is checked: a table's rips would otherwise hold gigabytes of tmpfs."""
    wrong = []
    for number, (start, end) in enumerate(check_rip.track_bounds(prefix), 1):
        if complete is not None and not complete[number - 1]:
            continue
        if check_rip.check_track(prefix, os.path.join(folder, pattern % number), start, end):
            wrong.append(number)
    shutil.rmtree(folder, ignore_errors=True)
    return wrong


def main():
    pelorin, work = os.path.abspath(sys.argv[1]), sys.argv[2]
    os.makedirs(work, exist_ok=True)
    os.environ["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Answers)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d" % server.server_address[1]

    print("| disc | plan | ripper | drive time (s) | x floor | x paranoia | target | files wrong | what it said |")
    print("|---|---|---|---:|---:|---:|---|---|---|")

    def row(disc, plan, ripper, seconds, floor, paranoia, target, wrong, said):
        ratio = lambda base: "%.2f" % (seconds / base) if base else ""
        print("| %s | %s | %s | %.1f | %s | %s | %s | %s | %s |" % (disc, plan, ripper, seconds, ratio(floor),
                                                                 ratio(paranoia), target, wrong, said))
        sys.stdout.flush()

    def judged(limit, value):
        return "<= %.2f: %s" % (limit, "met" if value <= limit + 1e-9 else "NOT MET")

    for label, (minutes, tracks) in DISCS.items():
        prefix = os.path.join(work, "disc%d" % minutes)
        subprocess.run([sys.executable, os.path.join(os.path.dirname(__file__), "make_disc_image.py"), prefix,
                        str(minutes), str(tracks)], check=True)
        known_answer = None
        for drive, profile in DRIVES:
            clean = "%s-%s.json" % (prefix, drive.replace(", ", "-").replace(" ", ""))
            describe(clean, prefix, profile)
            tag = "d%d-%s" % (minutes, drive.replace(", ", "-").replace(" ", ""))

            folder, floor_here, said = paranoia_rip(pelorin, work, tag + "-floor", clean, False)
            if not profile:
                floor = floor_here
            row(label, drive, "cd-paranoia -Z -c -B (floor)", floor_here, floor_here, None, "",
                len(wrong_files(prefix, folder, "track%02d.cdda.wav")), said)
            folder, paranoia, said = paranoia_rip(pelorin, work, tag + "-paranoia", clean, True)
            row(label, drive, "cd-paranoia -c -B", paranoia, floor_here, paranoia, "",
                len(wrong_files(prefix, folder, "track%02d.cdda.wav")), said)

            # The database learns the disc from an exact rip of it (the check below proves it exact).
            folder, unknown, summary, said = pelorin_rip(pelorin, work, tag + "-unknown", clean, url)
            wrong = wrong_files(prefix, folder, "track%02d.wav")
            row(label, drive, "pelorin, unknown disc", unknown, floor_here, paranoia,
                judged(2.1, unknown / floor_here) if summary else "the rip failed: NOT MET", len(wrong), said)
            if summary is None or wrong:
                continue
            known_answer = known_answer or answer_for(summary)
            Answers.answers[known_answer[0]] = known_answer[1]
            folder, known, summary, said = pelorin_rip(pelorin, work, tag + "-known", clean, url)
            row(label, drive, "pelorin, confirmed disc", known, floor_here, paranoia,
                judged(1.05, known / floor_here) if summary else "the rip failed: NOT MET",
                len(wrong_files(prefix, folder, "track%02d.wav")), said)
            Answers.answers.clear()

        if minutes != 13:
            continue
        for number, (plan, profile, faults, also_known) in enumerate(PLANS):
            image = "%s-plan%d.json" % (prefix, number)
            describe(image, prefix, profile, faults)
            tag = "d%d-plan%d" % (minutes, number)
            folder, paranoia, said = paranoia_rip(pelorin, work, tag + "-paranoia", image, True)
            row(label, plan, "cd-paranoia -c -B", paranoia, floor, paranoia, "",
                len(wrong_files(prefix, folder, "track%02d.cdda.wav")), said)
            rips = [("unknown", None)] + ([("confirmed", known_answer)] if also_known and known_answer else [])
            for kind, answer in rips:
                if answer:
                    Answers.answers[answer[0]] = answer[1]
                folder, seconds, summary, said = pelorin_rip(pelorin, work, "%s-%s" % (tag, kind), image, url)
                Answers.answers.clear()
                complete = [f["complete"] for f in summary["files"]] if summary else [False] * tracks
                wrong_complete = wrong_files(prefix, folder, "track%02d.wav", complete)
                target = ("the rip failed: NOT MET" if summary is None else
                          judged(1.0, seconds / paranoia) if not wrong_complete else "a complete file differs: NOT MET")
                row(label, plan, "pelorin, %s disc" % kind, seconds, floor, paranoia, target,
                    "%d (of those called complete)" % len(wrong_complete), said)
    server.shutdown()


if __name__ == "__main__":
    main()
