// Answering the reference selection (template 306) from a prompt script, as a person would: by
// the text of the item chosen, or by cancelling.
#pragma once

#include <string>

#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/resources/resource.h"
#include "tests/navigators/nav_fixture.h"
#include "tests/support/kelmot_test_support.h"

namespace svctest {

// Expands as it searches: a folder of the selection fills when it opens.
inline HTREEITEM selectionItemWithText(CTreeCtrl& tree, HTREEITEM from, const CString& text) {
    for (HTREEITEM i = from; i; i = tree.GetNextSiblingItem(i)) {
        if (tree.GetItemText(i) == text) return i;
        tree.Expand(i, TVE_EXPAND);
        if (HTREEITEM inner = selectionItemWithText(tree, tree.GetChildItem(i), text)) return inner;
    }
    return nullptr;
}

// The next selection dialog chooses the item of that text (null, or no such item: cancel); its
// title goes to title.
inline void answerSelection(kelmot::test::PromptScript& script, std::string& title, const char16_t* text) {
    script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [&title, text](CDialog& d) {
        CString caption;
        d.GetWindowText(caption);
        title = navtest::u8(caption);
        auto& select = dynamic_cast<SelectReferenceDlg&>(d);
        HTREEITEM item = text ? selectionItemWithText(select.tree(), select.tree().GetRootItem(), text) : nullptr;
        if (item) select.tree().SelectItem(item);
        d.SendMessage(WM_COMMAND, item ? IDOK : IDCANCEL);
        return -1;
    });
}

}  // namespace svctest
