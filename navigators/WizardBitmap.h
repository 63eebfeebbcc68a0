// The picture the wizards show (bitmap 9023 of the resource chain), loaded only on screens with at
// least 8 bits of colour; null when no module holds it. Deleted with the holder.
#pragma once

#include "platform/win32/windef.h"

class WizardBitmap {
public:
    static constexpr UINT kResourceId = 9023;
    WizardBitmap();
    ~WizardBitmap();
    WizardBitmap(const WizardBitmap&) = delete;
    WizardBitmap& operator=(const WizardBitmap&) = delete;
    HBITMAP handle() const { return m_bitmap; }

private:
    HBITMAP m_bitmap = nullptr;
};
