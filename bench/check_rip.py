#!/usr/bin/env python3
"""Checks that a rip holds every track of a make_disc_image.py image, byte for byte.

    check_rip.py PREFIX DIR PATTERN

PREFIX.cue and PREFIX.bin are the image; DIR/(PATTERN % n) the WAV file of track n. Each file
must be 16-bit stereo at 44100 Hz, as Python's wave module reads it, and its audio must be the
BIN's bytes from the track's INDEX 01 up to the next one (or the end). Prints nothing and exits 0
when all is well, else names the first file that is not.
"""
import os
import re
import sys
import wave

FRAME_BYTES = 2352
CHUNK_FRAMES = 1 << 16


def track_bounds(prefix):
    """The [start, end) frames of each track of the image, in order."""
    with open(prefix + ".cue") as sheet:
        starts = [int(m) * 60 * 75 + int(s) * 75 + int(f)
                  for m, s, f in re.findall(r"INDEX 01 (\d+):(\d+):(\d+)", sheet.read())]
    total = os.path.getsize(prefix + ".bin") // FRAME_BYTES
    return list(zip(starts, starts[1:] + [total]))


def check_track(prefix, path, start, end):
    """None when PATH holds the frames [start, end) of the image, else why not."""
    if not os.path.exists(path):
        return "%s: missing" % path
    with open(prefix + ".bin", "rb") as disc, wave.open(path, "rb") as ripped:
        if (ripped.getnchannels(), ripped.getsampwidth(), ripped.getframerate()) != (2, 2, 44100):
            return "%s: not 16-bit stereo at 44100 Hz" % path
        if ripped.getnframes() != (end - start) * 588:
            return "%s: %d samples, the track has %d" % (path, ripped.getnframes(), (end - start) * 588)
        disc.seek(start * FRAME_BYTES)
        left = ripped.getnframes()
        while left:
            samples = min(left, CHUNK_FRAMES)
            if ripped.readframes(samples) != disc.read(samples * 4):
                return "%s: differs from the image" % path
            left -= samples
    return None


def main():
    prefix, folder, pattern = sys.argv[1:4]
    for number, (start, end) in enumerate(track_bounds(prefix), 1):
        why = check_track(prefix, os.path.join(folder, pattern % number), start, end)
        if why:
            sys.exit(why)


if __name__ == "__main__":
    main()
