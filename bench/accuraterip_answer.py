#!/usr/bin/env python3
"""Writes the AccurateRip answer that confirms a rip, from the rip's JSON summary: one pressing,
each track's v1 checksum at confidence 9, under the path the database keeps it at, inside FOLDER.
A server of FOLDER then answers the tool as the database would for this disc.

    accuraterip_answer.py SUMMARY.json FOLDER
"""
import json
import os
import struct
import sys


def main():
    summary_path, folder = sys.argv[1], sys.argv[2]
    with open(summary_path) as f:
        summary = json.load(f)["summary"]
    path = summary["disc"]["accuraterip_id"]
    # dBAR-NNN-ID1-ID2-CDDB.bin
    count, id1, id2, cddb = os.path.basename(path)[len("dBAR-"):-len(".bin")].split("-")
    chunk = struct.pack("<BIII", int(count), int(id1, 16), int(id2, 16), int(cddb, 16))
    for entry in summary["files"]:
        chunk += struct.pack("<BII", 9, int(entry["accuraterip_v1"], 16), 0)
    target = os.path.join(folder, "accuraterip", path)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "wb") as f:
        f.write(chunk)


if __name__ == "__main__":
    main()
