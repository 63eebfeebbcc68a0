/*
 * Edits one typed value through several child controls, of which one is active at a time. A bind
 * is framed by beginBind and endBind; endBind creates missing children and has the child chosen
 * from the DOP's physical type or, without a DOP, from the coded type. The element's text then
 * goes into that child, and edited text goes back through the owner's commitValueText. Unsigned
 * values travel as decimal text and are converted just for display. While committing is set, a
 * refresh leaves the child alone. The TypedValueAccess functions supply text, DOP and coded type
 * for each element class.
 */
#include "editors/typed/TypedValue.h"

#include <vector>

#include "editors/EditorServices.h"
#include "editors/resources/editor_resource.h"
#include "editors/special/ModelHelpers.h"
#include "platform/orvadb/content.h"
#include "platform/mfc/afxmenu.h"

using namespace kelmot::editors;

// Passes edited text to the owner and absorbs any exception from the commit, so a rejected value
// ends in a refresh and not in an error that travels up through the control's message handling.
void handValueText(CDbControlParent* owner, const CString& text) {
    bool failed = false;
    {
        CFlagGuard guard(owner->committing);
        try {
            owner->commitValueText(text);
        } catch (...) {
            failed = true;
        }
    }
    // This has to wait until the guard's scope has ended: the typed editor's refresh skips its
    // child while committing is set, so a call from the catch block would leave the rejected text
    // on screen.
    if (failed) owner->refresh();
}

// ---- unsigned child

void CValueUnsignedChild::getDisplayText(CString& text) {
    // Undoes the display conversion, since the stored form is decimal: "1F" shown in hexadecimal
    // leaves here as "31". In other presentations the text passes unchanged.
    GetWindowText(text);
    // An empty field means no value and must not be run through the number conversion.
    if (text.IsEmpty()) return;
    const int presentation = GetValuePresentation();
    if (presentation == e_JQVHex || presentation == e_JQVBin)
        text = unsignedToText(textToUnsigned(text, presentation), e_JQVDec);
}

// Converts stored decimal text for display. On false, shown still holds the original text, so a
// caller can display it as it is. Empty text and presentations other than hexadecimal and binary
// need no conversion and count as success.
bool CValueUnsignedChild::inPresentation(const CString& value, int presentation, CString& shown) {
    shown = value;
    if (value.IsEmpty() || (presentation != e_JQVHex && presentation != e_JQVBin)) return true;
    // The stored text is decimal: a "0x" there is no number of it.
    const uint32_t number = wcstoul(value, nullptr, 10);
    // wcstoul also gives 0 when it finds no number, so a zero is accepted for the exact text "0"
    // alone. For "0x1F" the base-10 parse stops at the x with 0, and the result is false; "abc"
    // and "00" end the same way.
    if (number == 0 && value != u"0") return false;
    shown = unsignedToText(number, presentation);
    return true;
}

// The refreshing flag marks the text change as coming from the program and not from typing.
void CValueUnsignedChild::setValueText(const char16_t* text) {
    CFlagGuard guard(refreshing);
    CString shown;
    // Text that is no decimal number switches the child to decimal presentation. It then appears
    // unconverted, and getDisplayText later returns it unchanged instead of reading it as
    // hexadecimal or binary digits.
    if (!inPresentation(CString(text ? text : u""), GetValuePresentation(), shown)) SetValuePresentation(e_JQVDec);
    setWindowTextIfChanged(this, shown);
}

// ---- text-table child

IMPLEMENT_DYNAMIC(CValueTextTabeChild, CDbComboBox)

BEGIN_MESSAGE_MAP(CValueTextTabeChild, CDbComboBox)
    ON_WM_RBUTTONDOWN()
    ON_COMMAND(ID_TEXTTABLE_CLEAR, OnClearCommand)
END_MESSAGE_MAP()

// Not under the owner's `committing`: the owner refreshes and the list shows no selection.
void CValueTextTabeChild::clear() {
    if (owner) owner->commitValueText(u"");
}

// The base class handler is not called, so the menu is the one reaction to the right button.
void CValueTextTabeChild::OnRButtonDown(UINT, CPoint point) { showContextMenu(point); }

// Clearing commits through the owner and can throw. The exception ends here, and the refresh
// brings back the stored value.
void CValueTextTabeChild::OnClearCommand() {
    try {
        clear();
    } catch (...) {
        if (owner) owner->refresh();
    }
}

// Takes the click point in client coordinates. The chosen item comes back to this window as a
// command, which the message map sends to OnClearCommand.
void CValueTextTabeChild::showContextMenu(CPoint point) {
    SetFocus();
    UpdateWindow();
    CMenu menu;
    if (!menu.LoadMenu(IDR_EDITOR_CONTEXT_MENUS)) return;
    CMenu* popup = menu.GetSubMenu(kTextTableSubMenu);
    if (!popup) return;
    std::vector<CBitmap*> bitmaps;
    // The service is optional. The bitmaps it puts in the vector belong to this function from here
    // on.
    if (editorServices().setMenuItemBitmaps) editorServices().setMenuItemBitmaps(popup, bitmaps);
    // TrackPopupMenu expects screen coordinates, while the mouse message delivers client ones.
    ClientToScreen(&point);
    popup->TrackPopupMenu(0, point.x, point.y, this);
    // TrackPopupMenu returns once the menu has closed, so the items no longer draw these bitmaps.
    // Deleting them sooner would take them away from an open menu.
    for (CBitmap* b : bitmaps) delete b;
    menu.DestroyMenu();
}

// ---- the window that owns the children

IMPLEMENT_DYNAMIC(CDbControlParent, CWnd)

BEGIN_MESSAGE_MAP(CDbControlParent, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_MOVE()
    ON_MESSAGE(WM_SETFONT, OnSetFontMessage)
    ON_WM_ACTIVATE()
END_MESSAGE_MAP()

CDbControlParent::~CDbControlParent() { destroyView(); }

// Without an active control the result is empty, not the caller's previous text.
void CDbControlParent::getDisplayText(CString& text) {
    text.Empty();
    if (activeControl) activeControl->getDisplayText(text);
}

// Zero lets the window creation go on; -1 would cancel it.
int CDbControlParent::OnCreate(LPCREATESTRUCT) { return 0; }

namespace {

// Gives two answers because the layout has three cases: combo tells whether the child is a combo
// box at all, and the result whether it also has entries. A null child yields false for both.
bool isFilledCombo(CWnd* child, bool& combo) {
    auto* c = dynamic_cast<CComboBox*>(child);
    combo = c != nullptr;
    return c && c->GetCount() > 0;
}

}  // namespace

// A combo box's window height includes its drop-down list, so it gets far more than the visible
// row: with a client height of 20, a filled one becomes 322 high and an empty one 72. Other
// children fill the client area exactly.
void CDbControlParent::OnSize(UINT, int, int) {
    CRect r;
    GetClientRect(&r);
    for (INT_PTR i = 0; i < children.GetSize(); ++i) {
        CWnd* child = children[i];
        if (!child->GetSafeHwnd()) continue;
        bool combo = false;
        const bool filled = isFilledCombo(child, combo);
        if (combo)
            child->MoveWindow(-2, -2, r.Width() + 1, r.Height() + (filled ? 302 : 52), FALSE);
        else
            child->MoveWindow(0, 0, r.Width(), r.Height(), FALSE);
    }
    // The moves above pass FALSE and paint nothing, so one repaint follows for all of them.
    Invalidate();
}

void CDbControlParent::OnMove(int, int) {
    CRect r;
    GetClientRect(&r);
    // Here each move repaints its child itself, so no Invalidate is needed afterwards.
    for (INT_PTR i = 0; i < children.GetSize(); ++i)
        if (children[i]->GetSafeHwnd()) children[i]->MoveWindow(2, 0, r.Width() - 2, r.Height() - 2, TRUE);
}

// Windows does not hand a font on to child windows, so it is forwarded to those that already
// exist. Children created later get theirs in endBind.
LRESULT CDbControlParent::OnSetFontMessage(WPARAM font, LPARAM redraw) {
    for (INT_PTR i = 0; i < children.GetSize(); ++i)
        if (children[i]->GetSafeHwnd()) children[i]->SendMessage(WM_SETFONT, font, redraw);
    return Default();
}

void CDbControlParent::OnActivate(UINT, CWnd*, BOOL) {
    // Keyboard input belongs to the active child, not to the window around it.
    if (activeWindow && activeWindow->GetSafeHwnd()) activeWindow->SetFocus();
}

// ---- the shared typed-value editor

CTypedValueEdit::CTypedValueEdit() {
    // The children reach their editor through owner, so it is set before any window exists. Just
    // the two children of this class are wired here; CValueAnyValueBase wires its four additional
    // ones.
    unsignedChild.owner = this;
    stringChild.owner = this;
}

BOOL CTypedValueEdit::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                             UINT id, void* context) {
    // If the window cannot be created, childrenCreated stays false and no child is made. After
    // success the children exist at once, and endBind will not create them again.
    if (!CWnd::Create(className, windowName, style | WS_BORDER, rect, parent, id, context)) return FALSE;
    createChildEditors(CRect(rect), id);
    return TRUE;
}

// Builds the text of a list cell without touching the child windows, using the unsigned child's
// current presentation. Decimal display and values that are not unsigned keep the plain text.
void CTypedValueEdit::formatCellText(ODBObject* object, CString& text) {
    formatValue(object, text);
    const int presentation = unsignedChild.GetValuePresentation();
    if (presentation == e_JQVDec || !showsUnsigned(object)) return;
    CString shown;
    // The conversion goes into a separate string, so a text that is empty or no number stays as
    // stored and gets no mark. A stored "31" in hexadecimal becomes the mark followed by the
    // digits for 31.
    if (unsignedChild.inPresentation(text, presentation, shown) && !shown.IsEmpty())
        text = JQVPresentationMark(presentation) + shown;
}

// Compares ids and not pointers, so another handle of the same element matches too. An unbound
// editor matches null and nothing else.
bool CTypedValueEdit::isBoundTo(ODBObject* object) {
    ODBObject* e = boundElement();
    if (!e) return object == nullptr;
    return object && object->getId() == e->getId();
}

void CTypedValueEdit::refresh() {
    // During a commit the child holds the text being stored; choosing and filling it again would
    // overwrite that text and move the caret. The base refresh runs in either case.
    if (!committing) showValueChild();
    CDbControlParent::refresh();
}

void CTypedValueEdit::beginBind(bool ro) {
    attachToDbManager(this);
    // Kept for finishSelection, which enables the active child just when this is false.
    readOnly = ro;
    // Disabling this window is enough for a blocked manager, because Windows gives no input to the
    // children of a disabled parent.
    if ((isManagerBlocked() || ro) && GetSafeHwnd()) {
        EnableWindow(FALSE);
        SendMessage(EM_SETREADONLY, TRUE);
    }
}

// Second half of a bind. The children are created here if the window did not come through Create,
// and without a window nothing is shown yet.
void CTypedValueEdit::endBind() {
    CFlagGuard guard(binding);
    if (!childrenCreated && GetSafeHwnd()) {
        CRect r;
        GetClientRect(&r);
        createChildEditors(r, 0);
        // Children created this late missed the earlier WM_SETFONT, so the window's current font
        // is sent again and OnSetFontMessage passes it on.
        SendMessage(WM_SETFONT, SendMessage(WM_GETFONT), TRUE);
    }
    if (childrenCreated) showValueChild();
}

void CTypedValueEdit::createEdit(CEdit& child, const CRect& rect, UINT id) {
    // WS_VISIBLE is left out on purpose of the layout: a new child stays hidden until ShowWindow
    // is called for the active one.
    child.Create(WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL, rect, this, id);
}

void CTypedValueEdit::createChildEditors(const CRect& rect, UINT id) {
    createEdit(unsignedChild, rect, id);
    createEdit(stringChild, rect, id);
    // The string child is the starting choice, so activeWindow is not null when showValueChild
    // uses it, even if the first selection keeps the current child.
    setActive(&stringChild, &stringChild);
    stringChild.ShowWindow(SW_SHOW);
    children.Add(&unsignedChild);
    children.Add(&stringChild);
    childrenCreated = true;
}

// The order matters: selectValueChild may switch the child and fill or empty its list, and the
// placement below depends on both. finishSelection comes last, when the right child has its text
// and position.
void CTypedValueEdit::showValueChild() {
    if (!childrenCreated) return;
    // With this style, dialog Tab handling goes into the children instead of stopping at this
    // window.
    ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    selectValueChild();
    CRect r;
    GetClientRect(&r);
    bool combo = false;
    // Read after the selection, because a text table that has just been filled needs the larger
    // height: client height plus 303 instead of plus 53.
    const bool filled = isFilledCombo(activeWindow, combo);
    if (combo)
        activeWindow->MoveWindow(-1, -3, r.Width() + 3, r.Height() + (filled ? 303 : 53), FALSE);
    else
        activeWindow->MoveWindow(1, 1, r.Width() - 1, r.Height() - 1, FALSE);
    Invalidate();
    finishSelection();
}

// Shows text in the current child without choosing another. The unsigned child does its own
// conversion and sets its own refreshing flag, a combo box selects an entry, and any other child
// simply gets the text.
void CTypedValueEdit::showInActive(const CString& text) {
    if (activeWindow == &unsignedChild) {
        unsignedChild.setValueText(text);
    } else if (auto* combo = dynamic_cast<CDbComboBox*>(activeWindow)) {
        CFlagGuard guard(activeControl->refreshing);
        combo->selectText(text);
    } else if (activeWindow) {
        CFlagGuard guard(activeControl->refreshing);
        setWindowTextIfChanged(activeWindow, text);
    }
}

// Used where no DOP gives a physical type. AUINT32 is the one coded type with a child of its own
// here; other types, and 0 for an unknown type, are shown as plain text.
void CTypedValueEdit::showByCodedType(int codedDataType, const CString& text) {
    if (codedDataType == eOmxDataType_AUint32) {
        setActive(&unsignedChild, &unsignedChild);
        unsignedChild.setValueText(text);
    } else {
        activate(stringChild, text);
    }
}

void CTypedValueEdit::finishSelection() {
    activeWindow->ShowWindow(SW_SHOW);
    if (auto* edit = dynamic_cast<CEdit*>(activeWindow)) {
        const int end = edit->LineLength(-1);
        // Equal start and end mean that nothing is selected, so the next key inserts at the caret
        // instead of replacing the value.
        edit->SetSel(end, end);
        edit->SendMessage(EM_SCROLLCARET);
    }
    // Hides and disables each child except the active one, so a hidden control cannot take the
    // focus. With readOnly the active child stays visible but is disabled as well.
    for (INT_PTR i = 0; i < children.GetSize(); ++i) {
        CWnd* child = children[i];
        const bool active = child == activeWindow;
        child->ShowWindow(active ? SW_SHOW : SW_HIDE);
        child->EnableWindow(active && !readOnly);
    }
}

// ---- every kind of value

CValueAnyValueBase::CValueAnyValueBase() {
    intChild.owner = this;
    doubleChild.owner = this;
    textTableChild.owner = this;
    bitfieldChild.owner = this;
}

// Replaces the base version without calling it, which is why the unsigned and string children are
// created here too.
void CValueAnyValueBase::createChildEditors(const CRect& rect, UINT id) {
    createEdit(intChild, rect, id);
    createEdit(unsignedChild, rect, id);
    createEdit(doubleChild, rect, id);
    createEdit(stringChild, rect, id);
    createEdit(bitfieldChild, rect, id);
    // CBS_SORT orders the entries by text, so a position in the list is not the index of a scale.
    // CBS_DROPDOWNLIST limits the user to the listed entries.
    textTableChild.Create(WS_CHILD | WS_VSCROLL | WS_TABSTOP | CBS_SORT | CBS_DROPDOWNLIST, rect, this, id);
    setActive(&stringChild, &stringChild);
    stringChild.ShowWindow(SW_SHOW);
    // Resizing, fonts and hiding all loop over this list; a child left out would stay visible
    // beside the active one and keep its old size.
    for (CWnd* w : std::initializer_list<CWnd*>{&intChild, &unsignedChild, &doubleChild, &textTableChild,
                                                &stringChild, &bitfieldChild})
        children.Add(w);
    childrenCreated = true;
}

// Answers without touching a window whether a value counts as unsigned, and has to agree with
// selectForDop. Once there is a DOP, its physical type decides alone: an AUINT32 coded type does
// not help if the physical type is missing or different.
bool CValueAnyValueBase::unsignedFor(ODBObject* dopObject, int codedDataType) {
    OmxDataObjectPropPtr dop(dopObject);
    if (!dop) return codedDataType == eOmxDataType_AUint32;
    OmxPhysicalTypePtr type = dop->getPhysicalType();
    return type && type->getBaseDataType() == eOmxPhysicalDataType_AUint32;
}

// Chooses the child from the DOP's physical type and fills it with the element's text. The coded
// type matters just when there is no DOP.
void CValueAnyValueBase::selectForDop(ODBObject* dopObject, int codedDataType, const CString& text) {
    OmxDataObjectPropPtr dop(dopObject);
    if (activeWindow) activeWindow->ShowWindow(SW_HIDE);
    if (!dop) {
        showByCodedType(codedDataType, text);
        return;
    }
    OmxPhysicalTypePtr type = dop->getPhysicalType();
    const int base = type ? type->getBaseDataType() : 0;
    switch (base) {
    case eOmxPhysicalDataType_AInt32:
        activate(intChild, text);
        break;
    case eOmxPhysicalDataType_AUint32:
        setActive(&unsignedChild, &unsignedChild);
        unsignedChild.setValueText(text);
        break;
    case eOmxPhysicalDataType_AFloat32:
    case eOmxPhysicalDataType_AFloat64:
        activate(doubleChild, text);
        // Both float types share one child, so the length tells it which of the two it is editing.
        doubleChild.SetBitLength(base == eOmxPhysicalDataType_AFloat32 ? e_JQVFloat32 : e_JQVFloat64);
        break;
    case eOmxPhysicalDataType_AUnicode2string: {
        OmxCompuMethodPtr compu = dop->getCompuMethod();
        // A string whose computation method is a TEXTTABLE has a fixed set of texts and becomes a
        // list; any other string is typed freely.
        if (compu && compu->getCategory() == eOmxCompuCategory_Texttable) {
            setActive(&textTableChild, &textTableChild);
            fillTextTable(compu.object(), text);
        } else {
            activate(stringChild, text);
        }
        break;
    }
    case eOmxPhysicalDataType_ABytefield:
        activate(bitfieldChild, text);
        break;
    default:
        // No physical type or one the editor has no child for: the child stays, with this
        // element's value.
        showInActive(text);
        break;
    }
}

// Rebuilds the list on each selection, since another element can bring another table. The
// computation method must not be null. The refreshing flag keeps these changes from being taken
// for a user's choice.
void CValueAnyValueBase::fillTextTable(ODBObject* compuMethod, const CString& text) {
    CFlagGuard guard(textTableChild.refreshing);
    textTableChild.ResetContent();
    OmxCompuMethodPtr compu(compuMethod);
    if (OmxCompuInternalToPhysPtr i2p = compu->getCompuInternalToPhys()) {
        for (uint32_t i = 0; i < i2p->getCompuScalesCount(); ++i) {
            OmxCompuConstPtr c = i2p->getCompuScales(i)->getCompuConst();
            OmxVtPtr vt = c ? c->getVt() : OmxVtPtr();
            // A scale without a constant or without a VT text gets no entry, so the list can be
            // shorter than the scale table.
            if (vt) textTableChild.AddString(CString(vt->getContent()));
        }
    }
    // Selecting and measuring both need the finished list, so they follow the loop.
    textTableChild.selectText(text);
    textTableChild.adjustComboDropWidth();
}

// ---- the limit's DOP

ODBObjectPtr limitDop(ODBObject* limit, int& codedDataType) {
    // Set before the early return, so the caller gets 0 and not an old value when there is no DOP
    // or no coded type.
    codedDataType = 0;
    ODBObject* owner = limit ? limit->getParent() : nullptr;
    OmxDataObjectPropPtr dop(owner ? owner->getParent() : nullptr);
    if (!dop) return {};
    if (OmxDiagCodedTypePtr coded = dop->getDiagCodedType()) codedDataType = coded->getBaseDataType();
    return ODBObjectPtr(dop.object());
}

// True for a DOP that has neither content nor a physical type and so offers nothing to choose a
// child by. A missing DOP gives false.
bool limitKeepsChild(ODBObject* dop) {
    OmxDataObjectPropPtr d(dop);
    return d && !orvadb::hasContent(dop, false) && !d->getPhysicalType();
}

// ---- the value texts of the element classes

namespace {

int codedTypeOf(OmxDiagCodedTypePtr coded) { return coded ? static_cast<int>(coded->getBaseDataType()) : 0; }

// The DOP of the simple COMPARAM a reference names; none for a complex one.
template <class Ref>
ODBObjectPtr comparamRefDop(Ref& e) {
    OmxComparamPtr comparam(e.getTargetTarget());
    return comparam ? comparam->getDataObjectPropRefTarget() : ODBObjectPtr();
}
// A value that is absent or not a simple one reads as empty text; reading does not create
// anything.
template <class Ref>
CString comparamRefText(Ref& e) {
    OmxSimpleValuePtr value(e.getValue());
    return value ? CString(value->getContent()) : CString();
}
// The first write creates the simple value if there is none. Null is stored as empty text, so
// clearing keeps the value object.
template <class Ref>
void setComparamRefText(Ref& e, const char16_t* text) {
    if (OmxSimpleValuePtr value{e.getOrCreateValue(OmxSimpleValuePtr::classId)}) value->setContent(text ? text : u"");
}

}  // namespace

CString TypedValueAccess<OmxComparam>::text(OmxComparam& e) { return CString(e.getPhysicalDefaultValue()); }
void TypedValueAccess<OmxComparam>::setText(OmxComparam& e, const char16_t* t) { e.setPhysicalDefaultValue(t); }
ODBObjectPtr TypedValueAccess<OmxComparam>::dop(OmxComparam& e, DbManager*) { return e.getDataObjectPropRefTarget(); }
// No coded type is available here, so without a DOP the value is edited as plain text.
int TypedValueAccess<OmxComparam>::codedDataType(OmxComparam&) { return 0; }

CString TypedValueAccess<OmxComparamRef>::text(OmxComparamRef& e) { return comparamRefText(e); }
void TypedValueAccess<OmxComparamRef>::setText(OmxComparamRef& e, const char16_t* t) { setComparamRefText(e, t); }
// The DOP belongs to the referenced parameter and not to the reference, while the text belongs to
// the reference itself.
ODBObjectPtr TypedValueAccess<OmxComparamRef>::dop(OmxComparamRef& e, DbManager*) { return comparamRefDop(e); }
int TypedValueAccess<OmxComparamRef>::codedDataType(OmxComparamRef&) { return 0; }

CString TypedValueAccess<OmxLinkComparamRef>::text(OmxLinkComparamRef& e) { return comparamRefText(e); }
void TypedValueAccess<OmxLinkComparamRef>::setText(OmxLinkComparamRef& e, const char16_t* t) {
    setComparamRefText(e, t);
}
ODBObjectPtr TypedValueAccess<OmxLinkComparamRef>::dop(OmxLinkComparamRef& e, DbManager*) {
    return comparamRefDop(e);
}
int TypedValueAccess<OmxLinkComparamRef>::codedDataType(OmxLinkComparamRef&) { return 0; }

CString TypedValueAccess<OmxInputParam>::text(OmxInputParam& e) { return CString(e.getPhysicalDefaultValue()); }
void TypedValueAccess<OmxInputParam>::setText(OmxInputParam& e, const char16_t* t) { e.setPhysicalDefaultValue(t); }
ODBObjectPtr TypedValueAccess<OmxInputParam>::dop(OmxInputParam& e, DbManager*) { return e.getDopBaseRefTarget(); }
int TypedValueAccess<OmxInputParam>::codedDataType(OmxInputParam&) { return 0; }

namespace {

// The attribute that holds a parameter's value, by the parameter's type; none for other types.
struct ParamValueAttr {
    MString (OmxParam::*get)() const;
    void (OmxParam::*set)(const char16_t*);
};
const ParamValueAttr* paramValueAttr(OmxParam& e) {
    using Set = void (OmxParam::*)(const char16_t*);
    // The setter is overloaded, and the cast selects the form that takes a text pointer. The pairs
    // are static, so the returned pointer stays valid after the call.
    static const ParamValueAttr coded{&OmxParam::getCodedValue, static_cast<Set>(&OmxParam::setCodedValue)};
    static const ParamValueAttr physicalDefault{&OmxParam::getPhysicalDefaultValue,
                                                static_cast<Set>(&OmxParam::setPhysicalDefaultValue)};
    static const ParamValueAttr physConstant{&OmxParam::getPhysConstantValue,
                                             static_cast<Set>(&OmxParam::setPhysConstantValue)};
    switch (paramTypeOf(reinterpret_cast<ODBObject*>(&e))) {
    // Constant and reserved parameters both keep their value as a coded value, so they share one
    // pair.
    case eOmxParamType_CodedConst:
    case eOmxParamType_Reserved: return &coded;
    case eOmxParamType_Value: return &physicalDefault;
    case eOmxParamType_PhysConst: return &physConstant;
    default: return nullptr;
    }
}

}  // namespace

// A parameter type without a value attribute reads as empty, and setText ignores a write to it.
CString TypedValueAccess<OmxParam>::text(OmxParam& e) {
    const ParamValueAttr* a = paramValueAttr(e);
    return a ? CString((e.*a->get)()) : CString();
}
void TypedValueAccess<OmxParam>::setText(OmxParam& e, const char16_t* t) {
    if (const ParamValueAttr* a = paramValueAttr(e)) (e.*a->set)(t);
}
// A DOP named by short name is looked up below the current diagnostic layer.
ODBObjectPtr TypedValueAccess<OmxParam>::dop(OmxParam& e, DbManager* manager) {
    // A reference that resolves directly wins; the search by name is the fallback and needs a
    // manager, a short name and a current layer. If one of them is missing, the result is empty
    // and the coded type decides.
    if (ODBObjectPtr d = e.getDopRefTarget()) return d;
    ODBReferencePtr holder = e.getDopRef();
    if (!manager || !holder || holder->getSnRef().empty()) return {};
    OmxDiagLayerPtr layer = manager->getCurrentDiagLayer();
    if (!layer) return {};
    ODBObjectPtr found = manager->findObjectByName(layer, holder.get());
    // The search goes by name and may hit an element of another kind, so the result counts only if
    // it is a DOP.
    return found && found->cast(OmxDopBasePtr::classId) ? found : ODBObjectPtr();
}
int TypedValueAccess<OmxParam>::codedDataType(OmxParam& e) { return codedTypeOf(e.getDiagCodedType()); }

CString TypedValueAccess<OmxNrcCodedValue>::text(OmxNrcCodedValue& e) {
    return e.hasContent() ? CString(e.getContent()) : CString();
}
void TypedValueAccess<OmxNrcCodedValue>::setText(OmxNrcCodedValue& e, const char16_t* t) { e.setContent(t); }
// With no DOP to offer, the choice of child rests on the coded type, which comes from the parent
// PARAM below.
ODBObjectPtr TypedValueAccess<OmxNrcCodedValue>::dop(OmxNrcCodedValue&, DbManager*) { return {}; }
int TypedValueAccess<OmxNrcCodedValue>::codedDataType(OmxNrcCodedValue& e) {
    OmxParamPtr owner(reinterpret_cast<ODBObject*>(&e)->getParent());
    // A parent that is no PARAM gives 0, which leads to the plain text child.
    return owner ? codedTypeOf(owner->getDiagCodedType()) : 0;
}

CString TypedValueAccess<OmxLimit>::text(OmxLimit& e) { return CString(e.getContent()); }
void TypedValueAccess<OmxLimit>::setText(OmxLimit& e, const char16_t* t) { e.setContent(t); }
ODBObjectPtr TypedValueAccess<OmxLimit>::dop(OmxLimit& e, DbManager*) {
    int coded = 0;
    return limitDop(reinterpret_cast<ODBObject*>(&e), coded);
}
int TypedValueAccess<OmxLimit>::codedDataType(OmxLimit& e) {
    int coded = 0;
    // Makes the same climb as dop, so both answers come from the same DOP; here the returned DOP
    // is dropped and the coded type kept.
    limitDop(reinterpret_cast<ODBObject*>(&e), coded);
    return coded;
}
