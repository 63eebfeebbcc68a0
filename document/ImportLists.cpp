/*
 * Cuts a text at a separator into its pieces, in order.
 */
#include "document/ImportLists.h"

std::vector<CString> splitFileList(const CString& text, const CString& separator, int maximum) {
    std::vector<CString> out;
    int start = 0;
    if (!separator.IsEmpty()) {
        // With ";", "a;b;c" and maximum 2 give "a" and "b;c"; maximum 1 never splits.
        for (int splits = 0; splits < maximum - 1; ++splits) {
            const int at = text.Find(separator, start);
            if (at < 0) break;
            out.push_back(text.Mid(start, at - start));
            start = at + separator.GetLength();
        }
    }
    const CString rest = text.Mid(start);
    if (!rest.IsEmpty() || out.empty()) out.push_back(rest);
    return out;
}
