/*
 * Gives reference fields their common text forms, input handling and context menu. Mouse, keyboard
 * and menu commands all end in the virtual selectReference, goToReference, goToOrigin and clear,
 * which the derived families supply. The shown text is also state: the menu reads it back to
 * decide whether clearing or following makes sense. The selection itself lies behind the hooks in
 * the one shared RefSelection.
 */
#include "editors/reference/RefEdit.h"

#include <vector>

#include "editors/EditorServices.h"
#include "editors/reference/RefSelection.h"
#include "editors/resources/editor_resource.h"
#include "hub/ModelOperation.h"
#include "platform/mfc/afxmenu.h"
#include "platform/orvadb/odb.h"

using namespace kelmot::editors;

// Built on the first call and shared by all callers, so a hook assigned later takes effect in
// fields that already exist.
RefSelection& refSelection() {
    static RefSelection selection;
    return selection;
}

bool editReferenceEntry(const char16_t* entry, ODBObject* context, ODBReference* holder, DbManager* manager,
                        const char16_t* key) {
    RefSelection& s = refSelection();
    // Without an installed hook the result is false and nothing is called.
    return s.editReference && s.editReference(entry, context, holder, manager, key);
}

IMPLEMENT_DYNAMIC(CRefEdit, CEdit)

BEGIN_MESSAGE_MAP(CRefEdit, CEdit)
    ON_WM_KEYDOWN()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_MBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_CHAR()
    ON_WM_KILLFOCUS()
    ON_COMMAND(ID_REF_CLEAR, OnClearCommand)
    ON_COMMAND(ID_REF_GO_TO_ORIGIN, OnGoToOriginCommand)
    ON_COMMAND(ID_REF_GO_TO, OnGoToCommand)
    ON_COMMAND(ID_REF_SELECT, OnSelectCommand)
END_MESSAGE_MAP()

CRefEdit::~CRefEdit() { destroyView(); }

bool CRefEdit::writeStep(const std::function<void()>& write) { return runModelOperation(getDbManager(), write); }

bool CRefEdit::mayWrite() const { return !hasReadOnlyStyle() && !isManagerBlocked(); }

MString CRefEdit::shortNameOf(ODBObject* object) {
    auto* named = omxCast<OmxNamedObject>(object);
    return named ? named->getShortName() : MString();
}

CString CRefEdit::targetText(ODBObject* target) {
    CString text;
    if (target) text = CString(u"->   ") + CString(shortNameOf(target));
    return text;
}

CString CRefEdit::displayText(ODBReference* holder, bool withPath) {
    CString text;
    if (!holder) return text;
    switch (holder->getKind()) {
    case ODBReference::SnPathRef:
        if (withPath && !holder->getSnPathRef().empty()) text = CString(u"SNPA   ") + CString(holder->getSnPathRef());
        break;
    case ODBReference::SnRef:
        if (!holder->getSnRef().empty()) text = CString(u"SN   ") + CString(holder->getSnRef());
        break;
    case ODBReference::OdxLink: {
        ODBObjectPtr target(holder->getTarget(), false);
        text = targetText(target.get());
        break;
    }
    default:
        break;
    }
    return text;
}

namespace {
// Shared by fieldText, which appends it, and canGoTo, which looks for it at the end of the text;
// the two must use the same string.
constexpr const char16_t* kUnresolvedMark = u" (unresolved)";
}

CString CRefEdit::fieldText(ODBReference* holder, bool withPath) {
    CString text = displayText(holder, withPath);
    // A resolved target without a short name still gives the bare arrow, so its text is not empty
    // and it does not get the mark.
    if (text.IsEmpty() && holder && holder->getKind() == ODBReference::OdxLink && !holder->getIdRef().empty())
        text = CString(u"->   ") + CString(holder->getTargetText()) + CString(kUnresolvedMark);
    return text;
}

// A short name holds no blank, so the mark tells an unresolved link from any target's name.
bool CRefEdit::canGoTo() const {
    CString text;
    GetWindowText(text);
    const CString mark(kUnresolvedMark);
    // The length is tested before the comparison: "SN   Abc" has 8 characters, fewer than the
    // mark's 13, and so can be followed.
    return !text.IsEmpty() && !(text.GetLength() >= mark.GetLength() && text.Right(mark.GetLength()) == mark);
}

// Keys neither edit nor move the caret.
void CRefEdit::OnKeyDown(UINT, UINT, UINT) {}

void CRefEdit::OnLButtonDown(UINT, CPoint) {
    // A negative key state means Alt is held down: the click then follows the reference instead of
    // opening the selection.
    if (GetKeyState(VK_MENU) < 0) {
        goToReference();
        return;
    }
    selectReference();
    // Focus and highlight come after the selection, so they cover the text it has just refreshed.
    SetFocus();
    SetSel(0, -1);
    SendMessage(EM_SCROLLCARET);
}

void CRefEdit::OnRButtonDown(UINT, CPoint point) { showContextMenu(point); }
void CRefEdit::OnMButtonDown(UINT, CPoint) { goToReference(); }
void CRefEdit::OnLButtonDblClk(UINT, CPoint) { goToReference(); }
// The base class is not called, so a typed character opens the selection and does not reach the
// text.
void CRefEdit::OnChar(UINT, UINT, UINT) { selectReference(); }

// No EN_KILLFOCUS goes to the parent.
void CRefEdit::OnKillFocus(CWnd*) {
    commitDatabase();
    SetSel(0, 0);
    SendMessage(EM_SCROLLCARET);
}

void CRefEdit::OnClearCommand() {
    clear();
    // In the common family, clear holds the committing flag, which suppresses refreshes by
    // notification; the new text is therefore fetched here.
    refresh();
}
void CRefEdit::OnGoToOriginCommand() { goToOrigin(); }
void CRefEdit::OnGoToCommand() { goToReference(); }
void CRefEdit::OnSelectCommand() { selectReference(); }

void CRefEdit::showContextMenu(CPoint point) {
    SetFocus();
    SetSel(0, -1);
    SendMessage(EM_SCROLLCARET);
    UpdateWindow();
    CMenu menu;
    if (!menu.LoadMenu(IDR_EDITOR_CONTEXT_MENUS)) return;
    CMenu* popup = menu.GetSubMenu(kRefEditSubMenu);
    if (!popup) return;
    const DbManager* m = getDbManager();
    if ((m && m->isReadOnly()) || hasReadOnlyStyle() || isManagerBlocked()) {
        popup->EnableMenuItem(ID_REF_SELECT, MF_BYCOMMAND | MF_GRAYED);
        popup->EnableMenuItem(ID_REF_CLEAR, MF_BYCOMMAND | MF_GRAYED);
    }
    // An unresolved link has text too, so it can still be cleared though it cannot be followed.
    if (GetWindowTextLength() == 0) popup->EnableMenuItem(ID_REF_CLEAR, MF_BYCOMMAND | MF_GRAYED);
    if (!canGoTo()) {
        popup->EnableMenuItem(ID_REF_GO_TO_ORIGIN, MF_BYCOMMAND | MF_GRAYED);
        popup->EnableMenuItem(ID_REF_GO_TO, MF_BYCOMMAND | MF_GRAYED);
    }
    std::vector<CBitmap*> bitmaps;
    if (editorServices().setMenuItemBitmaps) editorServices().setMenuItemBitmaps(popup, bitmaps);
    ClientToScreen(&point);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, point.x, point.y, this);
    // The menu only borrows the bitmaps, so they are deleted once TrackPopupMenu has returned and
    // the popup is closed.
    for (CBitmap* b : bitmaps) delete b;
    menu.DestroyMenu();
}
