// Texts on the system clipboard (CF_UNICODETEXT) that other windows, documents and running
// instances read and write: the framed texts of special data and of pattern sets.
#pragma once

#include <string>
#include <string_view>

class CWnd;

// Puts text on the clipboard, owned by owner; false (the clipboard left empty) when it is
// refused.
bool putClipboardText(CWnd* owner, std::u16string_view text);
// The clipboard's Unicode text; empty when it holds none.
std::u16string takeClipboardText(CWnd* owner);
// A framed text starts with start at its first character, and the first end marker begins
// directly after its last line feed (the end line is the last one).
bool isFramedClipboardText(std::u16string_view text, std::u16string_view start, std::u16string_view end);
// The text after its first line and that line's CR LF; empty when it has no CR LF.
std::u16string_view framedClipboardBody(std::u16string_view text);
