// The ECU search: every element that makes up one variant, compared attribute by attribute,
// one line per element with a path of kinds and short names below the variant's path.
#pragma once

#include "expertview/ElementSearch.h"

// Walks a base or ECU variant (anything else: nothing) in the order of the ECU view.
void searchEcuObjects(const SearchLineSink& out, ODBObject* variant, const SearchTextMatcher& matcher);
