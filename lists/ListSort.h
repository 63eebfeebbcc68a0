// The comparisons of a list sort: over the cell texts of the sort column, never the database.
#pragma once

#include <vector>

#include "platform/mfc/afxstr.h"
#include "platform/win32/windef.h"

class CEditListControl;
class CWnd;

struct SortInfo {
    CEditListControl* list = nullptr;
    int column = 0;
    bool ascending = false;
    int radix = 1;   // 0 hexadecimal, 1 decimal, 2 base 2
    // The column's texts by item index, read once before the sort; null: read per comparison.
    const std::vector<CString>* texts = nullptr;
};

// The comparators of LVM_SORTITEMS (items given by index); dwData is the SortInfo.
int CALLBACK compareCellTexts(LPARAM a, LPARAM b, LPARAM info);
int CALLBACK compareCellNumbers(LPARAM a, LPARAM b, LPARAM info);
int CALLBACK compareCellHex(LPARAM a, LPARAM b, LPARAM info);
int CALLBACK compareCellPduPositions(LPARAM a, LPARAM b, LPARAM info);

// The orderings behind them, for two texts (ascending).
int compareTextsNoCase(const CString& a, const CString& b);
// The text read as an integer in the radix (0: 16, 2: 2, else 10) up to its first invalid
// character; empty or invalid texts are 0.
int64_t parseRadixNumber(const CString& text, int radix);
int comparePduPositionTexts(const CString& a, const CString& b);

bool isPduPositionEditor(CWnd* editor);
