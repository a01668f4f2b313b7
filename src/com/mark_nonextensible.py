#!/usr/bin/env python3
"""Sets the nonextensible flag on one type of a compiled type library.

widl refuses the nonextensible attribute on a dispinterface, so the build sets the flag in the
written library instead: the type library file (MSFT format) keeps each type's flags in a table of
fixed-size records that name the type's GUID by its offset in the GUID table.

usage: mark_nonextensible.py INPUT.tlb OUTPUT.tlb GUID
"""
import struct
import sys
import uuid

HEADER_SIZE = 0x54
HELP_DLL_FLAG = 0x100
SEGMENT_COUNT = 15
SEGMENT_SIZE = 16
TYPEINFO_SEGMENT = 0
GUID_SEGMENT = 5
TYPEINFO_SIZE = 0x64
TYPEINFO_GUID_OFFSET = 0x2C
TYPEINFO_FLAGS_OFFSET = 0x30
TYPEFLAG_FNONEXTENSIBLE = 0x80


def segment(data, start, index):
    offset, length = struct.unpack_from("<ii", data, start + index * SEGMENT_SIZE)
    return offset, length


def main(source, target, guid_text):
    data = bytearray(open(source, "rb").read())
    magic, _, _, _, _, var_flags, _, _, type_count = struct.unpack_from("<4sIiIIIIIi", data, 0)
    if magic != b"MSFT":
        sys.exit(f"{source}: not a type library")
    directory = HEADER_SIZE + (4 if var_flags & HELP_DLL_FLAG else 0) + 4 * type_count
    types_at, _ = segment(data, directory, TYPEINFO_SEGMENT)
    guids_at, _ = segment(data, directory, GUID_SEGMENT)
    wanted = uuid.UUID(guid_text).bytes_le
    for index in range(type_count):
        record = types_at + index * TYPEINFO_SIZE
        (guid_offset,) = struct.unpack_from("<i", data, record + TYPEINFO_GUID_OFFSET)
        if guid_offset >= 0 and data[guids_at + guid_offset:guids_at + guid_offset + 16] == wanted:
            (flags,) = struct.unpack_from("<I", data, record + TYPEINFO_FLAGS_OFFSET)
            struct.pack_into("<I", data, record + TYPEINFO_FLAGS_OFFSET, flags | TYPEFLAG_FNONEXTENSIBLE)
            open(target, "wb").write(data)
            return
    sys.exit(f"{source}: no type with GUID {guid_text}")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
