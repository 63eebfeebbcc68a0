#!/usr/bin/env python3
"""Loads sets of ODX/PDX files with the strict reader odxtools, each set into one database, in one
process (its start costs more than a small load), and prints one verdict line per set, in order:

    OK\t<the number of ODX documents loaded>
    ERROR\t<the first refusal, on one line>

Run with the reader's wrapper: ../shared/odxtools/py tests/support/strict_load.py LIST
LIST holds one set a line, its paths separated by tabs: ODX documents, packages, and the files
the documents refer to (job code, flash data), which are known by their names as in a package: the
path from the folder of the set's first ODX document, else the file name.
"""
import sys
import traceback
import warnings
from pathlib import Path


def refusal(e: BaseException) -> str:
    text = " ".join(str(e).split())
    if not text:
        # A refusal without text: the reader's line that raised it says what.
        frames = [f for f in traceback.extract_tb(e.__traceback__) if not f.filename.endswith("exceptions.py")]
        if frames:
            f = frames[-1]
            text = f"at {Path(f.filename).name}:{f.lineno} `{(f.line or '').strip()}`"
    text = f"{type(e).__name__}: {text}" if text else type(e).__name__
    return text if len(text) <= 400 else text[:397] + "..."


def strict() -> None:
    """The reader in its strict mode, quiet."""
    warnings.simplefilter("ignore")
    import logging
    import odxtools.exceptions
    logging.getLogger("odxtools").setLevel(logging.CRITICAL)
    odxtools.exceptions.strict_mode = True


def load(files: list[Path]):
    """One database of the reader holding the files of a set; raises what the reader refuses."""
    from odxtools.database import Database
    db = Database()
    # a file in a folder beside the documents is known by its path from theirs, as in a package
    base = next((f.parent for f in files if f.suffix.lower().startswith(".odx")), None)
    for f in files:
        if f.suffix.lower() == ".pdx":
            db.add_pdx_file(str(f))
        elif f.suffix.lower().startswith(".odx"):
            db.add_odx_file(str(f))
        elif f.name.lower() != "index.xml":
            name = f.relative_to(base).as_posix() if base and f.is_relative_to(base) else f.name
            db.add_auxiliary_file(name, open(f, "rb"))
    db.refresh()
    return db


def sets(listing: str) -> list[list[Path]]:
    """The sets of a LIST file: one a line, its paths separated by tabs."""
    return [[Path(p) for p in line.split("\t") if p] for line in Path(listing).read_text(encoding="utf-8").splitlines()]


def run(argv: list[str], verdict, usage: str) -> int:
    """Prints for each set of the LIST file argv names "OK" and what verdict makes of its database,
    or "ERROR" and the reader's refusal."""
    if len(argv) != 1:
        print(usage, file=sys.stderr)
        return 2
    strict()
    for files in sets(argv[0]):
        try:
            print(f"OK\t{verdict(load(files))}", flush=True)
        except Exception as e:  # noqa: BLE001 - every refusal is a verdict
            print(f"ERROR\t{refusal(e)}", flush=True)
    return 0


def documents(db) -> int:
    return sum(len(d) for d in (db.diag_layer_containers, db.comparam_subsets, db.comparam_specs, db.ecu_configs,
                                db.vehicle_info_specs, db.flashs, db.multiple_ecu_job_specs, db.function_dictionaries))


if __name__ == "__main__":
    sys.exit(run(sys.argv[1:], documents, __doc__))
