/*
 * Asks the resource search for the module that holds the bitmap, loads it from there at
 * construction and frees it at destruction, with the handle read through handle().
 */
#include "navigators/WizardBitmap.h"

#include "document/KelEdiXDoc.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxgdi.h"

WizardBitmap::WizardBitmap() {
    // the bitmap resource type
    const LPCTSTR kBitmapType = MAKEINTRESOURCE(2);
    if (isScreenColorDepthAtLeast8())
        m_bitmap = ::LoadBitmap(AfxFindResourceHandle(MAKEINTRESOURCE(kResourceId), kBitmapType),
                                MAKEINTRESOURCE(kResourceId));
}

WizardBitmap::~WizardBitmap() {
    // A null handle means nothing was loaded, so there is nothing to free.
    if (m_bitmap) ::DeleteObject(m_bitmap);
}
