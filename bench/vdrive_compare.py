#!/usr/bin/env python3
"""Pelorin and cd-paranoia side by side on the same virtual drives, through `pelorin vdrive`.

    vdrive_compare.py PELORIN WORK

For each drive (clean, jitter, unstable sectors, unstable sectors behind an audio cache) it runs
  pelorin      `pelorin rip --offline` with PELORIN_DRIVES=D=/dev/sr0: the tool's real-drive
               path, SG_IO included, on the preloaded node
  paranoia     `cd-paranoia -B -e` (full paranoia checks)
  paranoia -Z  `cd-paranoia -B -Z -e` (no checks)
and prints, per rip, the frames of the files that differ from the disc, what the program said
(its exit status and its reports), the drive's time on its own clock (the timing model of a 48x
CAV drive, counted, never waited for) and the wall time. The disc's bytes are those of a rip of
the clean drive by the in-process virtual drive, which the suites hold equal to the disc.
"""
import json
import os
import re
import subprocess
import sys
import time

FRAME = 2352
TRACKS = [{"frames": 1500}, {"frames": 1125}, {"frames": 1875}]
PROFILE = {"simulated_read_speed": 48, "spindle": "cav", "spin_up_ms": 1800, "seek_settle_ms": 1,
           "full_stroke_seek_ms": 150, "command_overhead_us": 300}
DRIVES = {
    "clean": {},
    "jitter": {"faults": {"jitter": [{"first_frame": f, "end_frame": f + 30, "shift_bytes": s, "reads": 2}
                                     for f, s in ((400, 8), (1700, -12), (3100, 4), (4000, -8))]}},
    "unstable": {"faults": {"unstable": [{"first_frame": f, "end_frame": f + 20, "seed": 3, "samples_per_frame": 8}
                                         for f in (700, 2600, 3900)]}},
    "cache": {"profile": {"cache_frames": 1024},
              "faults": {"unstable": [{"first_frame": f, "end_frame": f + 20, "seed": 3, "samples_per_frame": 8}
                                      for f in (700, 2600, 3900)]}},
}


def describe(path, extra):
    profile = dict(PROFILE, **extra.get("profile", {}))
    body = {"disc": {"tracks": TRACKS, "seed": 11}, "profile": profile}
    if "faults" in extra:
        body["faults"] = extra["faults"]
    with open(path, "w") as out:
        json.dump(body, out)


def audio(path):
    with open(path, "rb") as f:
        data = f.read()
    at = 12
    while at + 8 <= len(data):
        size = int.from_bytes(data[at + 4:at + 8], "little")
        if data[at:at + 4] == b"data":
            return data[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    return b""


def differing_frames(files, reference):
    bad = 0
    for name, ref in zip(files, reference):
        got = audio(name) if os.path.exists(name) else b""
        for i in range(0, len(ref), FRAME):
            if got[i:i + FRAME] != ref[i:i + FRAME]:
                bad += 1
    return bad


def run(pelorin, work, name, image, program, env=None):
    folder = os.path.join(work, name)
    os.makedirs(folder, exist_ok=True)
    report = os.path.join(work, name + ".jsonl")
    if os.path.exists(report):
        os.remove(report)
    args = [pelorin, "vdrive", "--image", image, "--report", report, "--count-drive-time", "--",
            "env", "-C", folder] + (env or []) + program
    start = time.monotonic()
    done = subprocess.run(args, capture_output=True, text=True)
    wall = time.monotonic() - start
    drive = sum(json.loads(line)["drive_seconds"] for line in open(report)) if os.path.exists(report) else 0.0
    return folder, done, wall, drive


def paranoia_said(text):
    counts = {}
    for label in re.findall(r"\[([a-z _]+)\]", text):
        if label not in ("read", "wrote", "finished", "verify"):
            counts[label] = counts.get(label, 0) + 1
    return ", ".join("%s %d" % item for item in sorted(counts.items())) or "nothing"


def pelorin_said(text):
    summary = [line.split(";")[0].strip() for line in text.splitlines() if "files complete" in line]
    return summary[-1] if summary else "no summary"


def main():
    pelorin, work = sys.argv[1:3]
    os.makedirs(work, exist_ok=True)
    config = os.path.join(work, "config")
    os.environ["XDG_CONFIG_HOME"] = config
    clean = os.path.join(work, "clean.json")
    describe(clean, {})
    reference_dir = os.path.join(work, "reference")
    subprocess.run([pelorin, "rip", "--offline", "--single-pass", "--image", clean, "--out", reference_dir],
                   check=True, capture_output=True)
    reference = [audio(os.path.join(reference_dir, "track%02d.wav" % n)) for n in range(1, len(TRACKS) + 1)]
    print("| drive | ripper | frames differing | what it reported | drive time (s) | wall time (s) |")
    print("|---|---|---|---|---|---|")
    for drive, extra in DRIVES.items():
        image = os.path.join(work, drive + ".json")
        describe(image, extra)
        rips = [
            ("pelorin", [pelorin, "rip", "--offline", "--out", "."], ["PELORIN_DRIVES=D=/dev/sr0"], "track%02d.wav"),
            ("cd-paranoia", ["cd-paranoia", "-d", "/dev/sr0", "-B", "-e"], [], "track%02d.cdda.wav"),
            ("cd-paranoia -Z", ["cd-paranoia", "-d", "/dev/sr0", "-B", "-Z", "-e"], [], "track%02d.cdda.wav"),
        ]
        for ripper, program, env, pattern in rips:
            folder, done, wall, drive_seconds = run(pelorin, work, drive + "-" + ripper.replace(" ", ""), image,
                                                    program, env)
            files = [os.path.join(folder, pattern % n) for n in range(1, len(TRACKS) + 1)]
            bad = differing_frames(files, reference)
            said = pelorin_said(done.stdout) if ripper == "pelorin" else paranoia_said(done.stderr)
            print("| %s | %s | %d | status %d: %s | %.2f | %.2f |" % (drive, ripper, bad, done.returncode, said,
                                                                      drive_seconds, wall))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
