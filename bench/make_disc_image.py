#!/usr/bin/env python3
"""Writes a whole-disc CUE/BIN image of audio tracks for the benchmarks.

    make_disc_image.py PREFIX [MINUTES [TRACKS]]

PREFIX.bin holds MINUTES of raw 2352-byte frames (random bytes, so that nothing compresses
or repeats), PREFIX.cue one audio track per equal share of it.
"""
import os
import sys

FRAME_BYTES = 2352
FRAMES_PER_SECOND = 75


def msf(frame):
    minutes, rest = divmod(frame, 60 * FRAMES_PER_SECOND)
    seconds, frames = divmod(rest, FRAMES_PER_SECOND)
    return "%02d:%02d:%02d" % (minutes, seconds, frames)


def main():
    prefix = sys.argv[1]
    minutes = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    tracks = int(sys.argv[3]) if len(sys.argv) > 3 else 15
    total = minutes * 60 * FRAMES_PER_SECOND
    per_track = total // tracks
    with open(prefix + ".bin", "wb") as out:
        left = total * FRAME_BYTES
        while left:
            chunk = min(left, 1 << 22)
            out.write(os.urandom(chunk))
            left -= chunk
    lines = ['FILE "%s.bin" BINARY' % os.path.basename(prefix)]
    for number in range(tracks):
        lines += ["  TRACK %02d AUDIO" % (number + 1), "    INDEX 01 " + msf(number * per_track)]
    with open(prefix + ".cue", "w") as sheet:
        sheet.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
