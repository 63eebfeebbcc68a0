// The texts of a list's saved layout: reading them (garbage gives defaults or clamped values)
// and writing them.
#pragma once

#include <vector>

#include "lists/EditListControl.h"

// Appends one record per "/"-ended piece of a "ColumInfo" text.
void parseColumInfo(const CString& text, CArray<ColumnRegistryData>& records);
CString formatColumInfo(const std::vector<ColumnRegistryData>& records);
// The numbers of an "OrderArray" text, each ended by a space.
std::vector<int32_t> parseOrderArray(const CString& text);
CString formatOrderArray(const std::vector<int32_t>& order);
// Reads the 13 numbers of "FontInfo" into the font, each clamped to what a font can hold;
// false when the text holds none.
bool parseFontInfo(const CString& text, LOGFONT& font);
CString formatFontInfo(const LOGFONT& font);
// Whether order is a permutation of 0..count-1.
bool isColumnPermutation(const CArray<int32_t>& order, int count);
