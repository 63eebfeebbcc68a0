// The flash pages hosted as the property pane hosts them, on a database built in the test or
// read from the real flash file, with an output area for the file errors.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/flash/FlashDialogs.h"
#include "dialogs/flash/FlashPages.h"
#include "hub/OutputView.h"
#include "tests/dialogs/layers/link_page_fixture.h"

namespace flashtest {

using layertest::u8;

constexpr UINT IDC_FLASH_TEST_OUTPUT = 9561;

// Makes the cell at row and column current, the columns narrowed so that each is in view.
inline bool placeCell(CEditListControl& list, int row, int column) {
    for (int c = 0; c < list.getColumnCount(); ++c) list.SetColumnWidth(c, 40);
    if (!list.setCurrentRow(row)) return false;
    CRect rowRect, item;
    if (!list.GetItemRect(row, &rowRect, LVIR_BOUNDS) || !list.GetHeaderCtrl()->GetItemRect(column, &item)) return false;
    return list.selectCellAt(CPoint(item.left + 2 - list.GetScrollPos(SB_HORZ), rowRect.top + 2)) &&
           list.getCurrentColumn() == column;
}

// Picks the entry with that text in the open in-place combo of a cell, as the author does.
inline bool pickInCell(CEditListControl& list, int column, const char16_t* text) {
    auto* combo = dynamic_cast<CComboBox*>(list.getColumnData(column)->editor);
    if (!combo || !list.isEditing()) return false;
    combo->SetCurSel(combo->FindStringExact(-1, text));
    list.SendMessage(WM_COMMAND, MAKEWPARAM(combo->GetDlgCtrlID(), CBN_SELENDOK),
                     reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
    list.endEdit(true);
    return true;
}

// Types text into the in-place editor of a cell and leaves it, as the author does.
inline bool typeIntoCell(CEditListControl& list, int row, int column, const char16_t* text) {
    if (!placeCell(list, row, column)) return false;
    list.startCellEdit();
    if (!list.isEditing()) return false;
    list.getColumnData(column)->editor->SetWindowText(text);
    list.endEdit(true);
    return true;
}

// The window's rectangle in the client coordinates of the page.
inline CRect rectInPage(CWnd* page, CWnd* window) {
    CRect r;
    window->GetWindowRect(&r);
    page->ScreenToClient(&r);
    return r;
}

// Whether the control stands inside the group and at least captionBand below its top, clear of
// the caption.
inline bool clearOfCaption(const CRect& group, const CRect& control, int captionBand) {
    return control.top >= group.top + captionBand && control.bottom <= group.bottom && control.left >= group.left &&
           control.right <= group.right;
}

struct FlashPageFixture : layertest::PageHostFixture {
    OmxEcuMemPtr ecuMem;
    COutputView* output = nullptr;
    std::unique_ptr<COutputView> ownedOutput;  // a child window of the host; its object is not its window's

    void SetUp() override {
        PageHostFixture::SetUp();
        installFlashDialogs();
    }
    void TearDown() override {
        manager.setOutputView(nullptr);
        output = nullptr;
        PageHostFixture::TearDown();
        ownedOutput.reset();
    }
    // An ECU-MEM "EM" with a MEM, in a FLASH "FL".
    OmxEcuMemPtr makeEcuMem() {
        OmxFlashPtr flash = root()->appendFlashs();
        flash->setShortName(u"FL");
        ecuMem = flash->appendEcuMems();
        ecuMem->setShortName(u"EM");
        ecuMem->getOrCreateMem();
        db()->commit(true);
        return ecuMem;
    }
    // A flash data of the class (440 internal, 441 external) with a DATAFORMAT selection value.
    OmxFlashdataPtr makeFlashdata(DbObjectClass cls, const char16_t* name, int32_t selection) {
        if (!ecuMem) makeEcuMem();
        OmxFlashdataPtr flash = ecuMem->getOrCreateMem()->appendFlashdatas(cls);
        flash->setShortName(name);
        if (selection) flash->getOrCreateDataformat()->setSelection(selection);
        db()->commit(true);
        return flash;
    }
    // The page of the row of rowClass (the property pane's row of the element's class).
    template <class Page>
    Page* open(DbObjectClass rowClass, ODBObject* element, bool readOnly = false) {
        const PropertyPageRow* row = propertyPageRow(rowClass);
        if (!row) return nullptr;
        close();
        Page* page = openPage<Page>(*row, element, readOnly);
        if (page) {
            ownedOutput = std::make_unique<COutputView>();
            output = ownedOutput.get();
            if (output->CreateView(host.get(), IDC_FLASH_TEST_OUTPUT)) manager.setOutputView(output);
        }
        return page;
    }
    // The host and the page at a size a user gives the property pane, captured to a PNG.
    bool capture(const char* name) {
        if (!host || !shown) return false;
        host->MoveWindow(0, 0, 1024, 720, TRUE);
        CRect client;
        host->GetClientRect(&client);
        shown->MoveWindow(0, 0, client.Width(), client.Height(), TRUE);
        kelmot::test::pump();
        return !kelmot::test::captureWindow(host.get(), name).empty();
    }
    // The lines of the import channel.
    std::vector<std::string> importLines() {
        std::vector<std::string> out;
        if (!output) return out;
        output->flush();
        if (COutputLineList* lines = output->getChannelLines(kOutputImport))
            for (const COutputLine* line : *lines) out.push_back(u8(line->m_text));
        return out;
    }
    void close() {
        manager.setOutputView(nullptr);
        output = nullptr;
        PageHostFixture::close();
        ownedOutput.reset();
    }
};

}  // namespace flashtest
