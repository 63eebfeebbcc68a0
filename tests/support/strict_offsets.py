#!/usr/bin/env python3
"""Loads sets of ODX/PDX files with the strict reader odxtools, as strict_load.py does, and prints the
target-address offsets of every flash data block as the reader reads them (numbers). One line per set:

    OK\t<"DATABLOCK POSITIVE-OFFSET n" or "DATABLOCK NEGATIVE-OFFSET n", joined by " | ">
    ERROR\t<the first refusal of the load, on one line>

Run with the reader's wrapper: ../shared/odxtools/py tests/support/strict_offsets.py LIST
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from strict_load import run  # noqa: E402


def offsets(db) -> list[str]:
    out = []
    for flash in db.flashs:
        for ecu_mem in flash.ecu_mems:
            for block in ecu_mem.mem.datablocks:
                offset = block.target_addr_offset
                for member, name in (("positive_offset", "POSITIVE-OFFSET"), ("negative_offset", "NEGATIVE-OFFSET")):
                    if offset is not None and hasattr(offset, member):
                        out.append(f"{block.short_name} {name} {getattr(offset, member)}")
    return out


if __name__ == "__main__":
    sys.exit(run(sys.argv[1:], lambda db: " | ".join(offsets(db)), __doc__))
