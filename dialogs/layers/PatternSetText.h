// The clipboard text of one ECU variant pattern set: "!#~?start" CR LF, then per matching
// parameter its DIAG-COMM, OUT-PARAM-IF and EXPECTED-VALUE line, each ended by CR LF, then
// "!#~?end". Values are written as the grid cells show them, unescaped and without trailing white
// space, so that other instances and tools read what this one writes.
#pragma once

#include <string_view>

#include "platform/orvadb/classes.h"

// The text of an ECU-VARIANT-PATTERN (the two marker lines only for any other object).
MString makePatternSetText(ODBObject* pattern);
// Whether the reader takes text: "!#~?start" at its first character, the first "!#~?end"
// directly after its last line feed.
bool isPatternSetText(std::u16string_view text);
// Appends to pattern the matching parameters of an accepted text, line by line in the cycle
// DIAG-COMM, OUT-PARAM-IF, EXPECTED-VALUE; the end line is never read, so a group cut short
// keeps the fields read so far.
void readPatternSetText(ODBObject* pattern, std::u16string_view text);
