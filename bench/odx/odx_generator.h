// Writes valid, realistic ODX 2.2.0 of about a given size: one diagnostic layer container with
// a protocol, base variants (DOPs, DTC-DOPs with DTCs, tables, units, services with requests and
// responses) and ECU variants inheriting from them, tied together by ODXLINKs and SNREFs.
#pragma once

#include <cstdint>
#include <string>

namespace odxbench {

// Returns the number of bytes written, 0 when the file cannot be written.
uint64_t generateOdx(const std::string& path, uint64_t targetBytes);

} // namespace odxbench
