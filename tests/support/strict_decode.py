#!/usr/bin/env python3
"""Loads sets of ODX/PDX files with the strict reader odxtools, as strict_load.py does, and decodes
with every DATA-OBJECT-PROP of a numeric conversion the internal values 0, 1 and the largest of its
coded type (an unsigned integer of a fixed number of bits), and with every TABLE-KEY parameter of a
TABLE-REF the key of each row of its table, coded by the table's KEY-DOP and read back to that row.
One line per set, in order:

    OK\t<the decodings that failed, "DOP value: refusal", joined by " | ">
    ERROR\t<the first refusal of the load, on one line>

Run with the reader's wrapper: ../shared/odxtools/py tests/support/strict_decode.py LIST
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from strict_load import refusal, run  # noqa: E402

NUMERIC = {"IDENTICAL", "LINEAR", "SCALE-LINEAR", "TAB-INTP", "RAT-FUNC", "SCALE-RAT-FUNC", "COMPUCODE"}


def failures(db) -> list[str]:
    from odxtools.odxtypes import DataType
    from odxtools.standardlengthtype import StandardLengthType
    out = []
    for layer in db.diag_layers:
        dictionary = layer.diag_layer_raw.diag_data_dictionary_spec
        for dop in (dictionary.data_object_props if dictionary else []):
            coded = dop.diag_coded_type
            category = getattr(dop.compu_method.category, "value", str(dop.compu_method.category))
            if category not in NUMERIC or not isinstance(coded, StandardLengthType):
                continue
            if coded.base_data_type != DataType.A_UINT32:
                continue
            for value in sorted({0, 1, (1 << coded.bit_length) - 1}):
                try:
                    dop.compu_method.convert_internal_to_physical(value)
                except Exception as e:  # noqa: BLE001 - every failure is a finding
                    out.append(f"{dop.short_name} {value}: {refusal(e)}")
    return out + table_key_failures(db)


def table_key_failures(db) -> list[str]:
    from odxtools.decodestate import DecodeState
    from odxtools.encodestate import EncodeState
    out = []
    for layer in db.diag_layers:
        raw = layer.diag_layer_raw
        for message in [*raw.requests, *raw.positive_responses, *raw.negative_responses]:
            for param in message.parameters:
                if getattr(param, "parameter_type", None) != "TABLE-KEY" or param.table_row is not None:
                    continue
                table = param.table
                if table.key_dop is None:
                    out.append(f"{param.short_name}: the table {table.short_name} has no KEY-DOP")
                    continue
                for row in table.table_rows:
                    try:
                        state = EncodeState()
                        table.key_dop.encode_into_pdu(physical_value=row.key, encode_state=state)
                        read = table.key_dop.decode_from_pdu(DecodeState(coded_message=bytes(state.coded_message)))
                        found = [r for r in table.table_rows if r.key == read]
                        if found != [row]:
                            out.append(f"{param.short_name} {row.short_name}: its key reads as {len(found)} rows")
                    except Exception as e:  # noqa: BLE001 - every failure is a finding
                        out.append(f"{param.short_name} {row.short_name}: {refusal(e)}")
    return out


if __name__ == "__main__":
    sys.exit(run(sys.argv[1:], lambda db: " | ".join(failures(db)), __doc__))
