#include "hub/ClipboardText.h"

#include <algorithm>

#include "platform/mfc/afxwin.h"

bool putClipboardText(CWnd* owner, std::u16string_view text) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    if (!memory) return false;
    if (auto* p = static_cast<char16_t*>(GlobalLock(memory))) {
        std::copy(text.begin(), text.end(), p);
        p[text.size()] = 0;
        GlobalUnlock(memory);
    }
    bool accepted = false;
    if (OpenClipboard(owner ? owner->GetSafeHwnd() : nullptr)) {
        EmptyClipboard();
        accepted = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        CloseClipboard();
    }
    if (!accepted) GlobalFree(memory);
    return accepted;
}

std::u16string takeClipboardText(CWnd* owner) {
    std::u16string text;
    if (!OpenClipboard(owner ? owner->GetSafeHwnd() : nullptr)) return text;
    if (IsClipboardFormatAvailable(CF_UNICODETEXT))
        if (HANDLE h = GetClipboardData(CF_UNICODETEXT))
            if (auto* p = static_cast<const char16_t*>(GlobalLock(h))) {
                text = p;
                GlobalUnlock(h);
            }
    CloseClipboard();
    return text;
}

bool isFramedClipboardText(std::u16string_view text, std::u16string_view start, std::u16string_view end) {
    if (text.empty() || !text.starts_with(start)) return false;
    const size_t at = text.find(end);
    const size_t lastLf = text.rfind(u'\n');
    return at != std::u16string_view::npos && lastLf != std::u16string_view::npos && at == lastLf + 1;
}

std::u16string_view framedClipboardBody(std::u16string_view text) {
    const size_t at = text.find(u"\r\n");
    return at == std::u16string_view::npos ? std::u16string_view() : text.substr(at + 2);
}
