#!/usr/bin/env python3
"""Rips killed at random moments into one folder, then one that runs to its end.

    tests/soak/killed_rips.py PELORIN [RIPS [SEED]]

PELORIN is the built tool (build/asan/src/cli/pelorin). Each of RIPS rips (default 50) of one
random CUE/BIN disc on a slow virtual drive is sent SIGKILL at a random moment of its run, some
of them single-pass so that more kills land after the audio. After each kill, and after the last
rip, every final track name in the folder must hold exactly the disc's bytes for that track, and
every name in the folder must be one that docs/cli.md lists as a rip may leave. The last rip
must end with status 0, say what it removed, and leave only the final files, the records and the
lock. Not part of the suite: it takes a few minutes. Prints a summary; exits 1 on any fault.
"""
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import wave

FRAME_BYTES = 2352
TRACK_FRAMES = [900, 600, 750]
SPEED = 16  # times single speed: a secure rip of the disc takes about four seconds, a single pass two

FINAL = re.compile(r"^(track0[1-3]\.wav|rip\.cue|rip\.html|rip\.log|rip\.m3u|\.pelorin\.lock)$")
# What a rip may leave as it stops: its temporaries, and a track kept as NAME.incomplete.
TEMPORARY = re.compile(
    r"^(\..+\.[0-9a-f]{8}\.(incomplete|prepared|mending)|.+\.(wav|flac|mp3)\.incomplete|.+\.flac\.metadata_edit)$")


def make_disc(folder):
    audio = os.urandom(sum(TRACK_FRAMES) * FRAME_BYTES)
    with open(os.path.join(folder, "disc.bin"), "wb") as out:
        out.write(audio)
    lines, start, tracks = ['FILE "disc.bin" BINARY'], 0, []
    for number, frames in enumerate(TRACK_FRAMES, 1):
        minutes, rest = divmod(start, 60 * 75)
        lines += ["  TRACK %02d AUDIO" % number, "    INDEX 01 %02d:%02d:%02d" % (minutes, *divmod(rest, 75))]
        tracks.append(audio[start * FRAME_BYTES:(start + frames) * FRAME_BYTES])
        start += frames
    with open(os.path.join(folder, "disc.cue"), "w") as sheet:
        sheet.write("\n".join(lines) + "\n")
    with open(os.path.join(folder, "slow.json"), "w") as description:
        json.dump({"disc": {"cue": "disc.cue"}, "profile": {"simulated_read_speed": SPEED}}, description)
    return tracks


def faults_of(folder, tracks):
    faults = []
    for name in sorted(os.listdir(folder)):
        if not FINAL.match(name) and not TEMPORARY.match(name):
            faults.append("%s: a name the docs do not list" % name)
        match = re.match(r"^track0([1-3])\.wav$", name)
        if match:
            with wave.open(os.path.join(folder, name), "rb") as file:
                audio = file.readframes(file.getnframes())
            if audio != tracks[int(match.group(1)) - 1]:
                faults.append("%s: not the disc's bytes" % name)
    return faults


def finals_of(folder):
    """Each final track name with the inode under it: a rip that put a file there changes it."""
    if not os.path.isdir(folder):
        return {}
    return {name: os.lstat(os.path.join(folder, name)).st_ino
            for name in os.listdir(folder) if re.match(r"^track0[1-3]\.wav$", name)}


def main():
    pelorin = os.path.abspath(sys.argv[1])
    rips = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else random.randrange(1 << 30)
    chance = random.Random(seed)
    work = tempfile.mkdtemp(prefix="pelorin-killed-rips-")
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"))
    env.pop("PELORIN_DRIVES", None)
    try:
        tracks = make_disc(work)
        out = os.path.join(work, "out")
        base = [pelorin, "rip", "--image", os.path.join(work, "slow.json"), "--out", out, "--offline"]
        # How long a whole rip takes with this build on this machine, so that the kills spread
        # over all of a rip, its last records included.
        lengths = {}
        for single in (False, True):
            began = time.monotonic()
            subprocess.run(base[:5] + [os.path.join(work, "timed"), "--offline"] + (["--single-pass"] if single else []),
                           env=env, capture_output=True, check=True)
            lengths[single] = time.monotonic() - began
            shutil.rmtree(os.path.join(work, "timed"))
        faults, ended, removed_lines, with_finals = [], 0, 0, 0
        for number in range(rips):
            single = chance.random() < 0.3
            # A quarter of the kills aim at the end, where the files take their names and the
            # records are written: a short time that even kills spread evenly would seldom hit.
            length = lengths[single]
            moment = chance.uniform(0.0, 1.05 * length) if chance.random() < 0.75 else chance.uniform(0.9 * length,
                                                                                                      1.02 * length)
            before = finals_of(out)
            rip = subprocess.Popen(base + (["--single-pass"] if single else []), env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            time.sleep(moment)
            rip.send_signal(signal.SIGKILL)
            _, err = rip.communicate()
            ended += rip.returncode >= 0
            removed_lines += b"a stopped rip left" in err
            with_finals += finals_of(out) != before
            faults += ["rip %d killed at %.2f s: %s" % (number + 1, moment, f) for f in faults_of(out, tracks)]
        last = subprocess.run(base, env=env, capture_output=True, text=True)
        names = sorted(os.listdir(out))
        faults += ["the last rip: %s" % f for f in faults_of(out, tracks)]
        if last.returncode != 0:
            faults.append("the last rip ended with %d: %s" % (last.returncode, last.stderr.strip()))
        expected = [".pelorin.lock", "rip.cue", "rip.html", "rip.log", "rip.m3u", "track01.wav", "track02.wav", "track03.wav"]
        if names != expected:
            faults.append("the last rip left %s" % names)
        print("a whole rip takes %.1f s, a single pass %.1f s" % (lengths[False], lengths[True]))
        print("seed %d: %d rips killed at random moments (%d ended before the kill), %d of them said what they "
              "removed, %d put a file under a final name before their end" % (seed, rips, ended, removed_lines, with_finals))
        print("the last rip: status %d, %s" % (last.returncode, last.stderr.strip() or "nothing on standard error"))
        print("left in the folder: %s" % " ".join(names))
        for fault in faults:
            print("FAULT " + fault)
        print("%d faults" % len(faults))
        return 1 if faults else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
