/*
 * Shows the values of a complex comparam as a tree and lets them be edited in place, with the flat
 * list m_texts as the working copy between rows and stored values. One number ties them together:
 * a row's depth-first position below the root is its index in m_texts and its place when the
 * stored values are walked. m_texts has to be filled before setElement or rebuildTree, because its
 * size decides how often the structure is repeated. An edit runs from the open editor through
 * storeText, which asks prepareInput, changes m_texts and calls writeBackValues. Unsigned values
 * are kept in decimal and shown in hexadecimal, so shownText stands between the list and the
 * cells.
 */
#include "dialogs/layers/BaseValueTreeList.h"

#include <algorithm>

#include "dialogs/layers/BaseValueDialog.h"

#include "editors/DbControl.h"
#include "dialogs/layers/ValueAccess.h"
#include "platform/pavlet/jqvedit.h"
#include "platform/pavlet/jqvicons.h"

using namespace valueaccess;

namespace {
// The editor's number bases as SetPresentationHandling takes them and GetValuePresentation returns
// them; they are selectors, not the bases 16, 10 and 2 passed to readUnsigned.
constexpr int kRadixHex = 0, kRadixDec = 1, kRadixBin = 2;
// No base data type (a comparam without DOP or physical type) and two base data types the model's
// enumeration does not list: all three get the plain text editor.
constexpr int kNoDataType = 0, kUnlistedTextType = 16, kUnlistedTextType2 = 17;

// An unsigned 32-bit number of a base; reading stops at the first character that is no digit.
uint32_t readUnsigned(const CString& text, int base) {
    uint64_t value = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        int digit = -1;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        if (digit < 0 || digit >= base) break;
        // The mask keeps the low 32 bits after each digit, so a number that is too large wraps:
        // decimal 4294967296 becomes 0. The 64-bit accumulator leaves room for the multiplication
        // before the mask is applied.
        value = (value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit)) & 0xFFFFFFFFull;
    }
    return static_cast<uint32_t>(value);
}
CString decimalText(uint32_t v) {
    CString s;
    s.Format(u"%u", v);
    return s;
}
CString hexText(uint32_t v) {
    CString s;
    s.Format(u"%X", v);
    return s;
}

// Null for anything but a simple comparam with a data object property. The data type, the limits
// and the text table are all looked up through here, so each of them falls back to its "none"
// result in that case.
OmxDataObjectPropPtr dopOf(ODBObject* comparam) {
    auto* c = omxCast<OmxComparam>(comparam);
    return c ? OmxDataObjectPropPtr(c->getDataObjectPropRefTarget()) : OmxDataObjectPropPtr();
}

// Gives the computation method only when its category is a text table. A non-null result is what
// makes editCell open the combo box instead of a typed editor.
OmxCompuMethodPtr textTableOf(ODBObject* comparam) {
    OmxDataObjectPropPtr dop = dopOf(comparam);
    OmxCompuMethodPtr method = dop ? dop->getCompuMethod() : OmxCompuMethodPtr();
    return method && method->getCategory() == eOmxCompuCategory_Texttable ? method : OmxCompuMethodPtr();
}

// Looks for the limit first in the physical constraint, then in the internal one. A physical limit
// counts as soon as it exists, even with empty content, and then hides the internal one; an
// internal limit counts only when it has content. Without a limit the text is empty.
CString limitText(ODBObject* comparam, bool upper) {
    OmxDataObjectPropPtr dop = dopOf(comparam);
    if (!dop) return CString();
    auto text = [&](auto constraint, bool needSet) -> std::pair<bool, CString> {
        if (!constraint) return {false, CString()};
        if (upper) {
            if (auto limit = constraint->getUpperLimit(); limit && (!needSet || limit->hasContent()))
                return {true, CString(limit->getContent().c_str())};
        } else if (auto limit = constraint->getLowerLimit(); limit && (!needSet || limit->hasContent())) {
            return {true, CString(limit->getContent().c_str())};
        }
        return {false, CString()};
    };
    if (auto [found, t] = text(dop->getPhysConstr(), false); found) return t;
    if (auto [found, t] = text(dop->getInternalConstr(), true); found) return t;
    return CString();
}
}  // namespace

IMPLEMENT_DYNAMIC(CBaseValueTreeList, CEditableTreeCtrl)

BEGIN_MESSAGE_MAP(CBaseValueTreeList, CEditableTreeCtrl)
    ON_WM_SETFOCUS()
    ON_WM_HSCROLL()
    ON_CBN_SELCHANGE(kTextTableId, OnTextTableSelChange)
END_MESSAGE_MAP()

CBaseValueTreeList::CBaseValueTreeList() = default;

// The pending text is committed before the editor is destroyed, since it can only be read from the
// live window. The commit can call the owner through prepareInput, so a non-null m_owner must
// still exist here. An open combo needs no commit: it stores each choice when it is made.
CBaseValueTreeList::~CBaseValueTreeList() {
    if (m_editor) commitValueEditor();
    destroyEditors();
    m_element = nullptr;
}

// A reference is followed to the comparam it refers to, so that the tree shows the structure of
// that comparam, while the values are still read from and written to the element itself.
OmxComplexComparamPtr CBaseValueTreeList::complexComparamOf(ODBObject* element) {
    if (!element) return {};
    if (isReference(element)) return OmxComplexComparamPtr(referencedComparam(element));
    return OmxComplexComparamPtr(element);
}

// True only when the list window itself has the focus. While an editor, a child window of the
// list, has it, the result is false, which keeps Enter, adding and deleting from acting on rows
// during typing.
bool CBaseValueTreeList::hasFocus() const {
    CWnd* focus = CWnd::GetFocus();
    return focus && GetSafeHwnd() && focus->GetSafeHwnd() == GetSafeHwnd();
}

// The images and columns are set up on the first call only; later calls just replace the element
// and rebuild the rows. The value texts have to be in m_texts already.
void CBaseValueTreeList::setElement(ODBObjectPtr element) {
    m_element = std::move(element);
    if (!m_images.GetSafeHandle()) {
        m_images.Create(16, 16, ILC_COLOR32, 4, 0);
        // The order fixes the image indexes 0 to 3 used for the rows: 1 for a simple comparam, 2
        // for a nested structure, 3 for the root or an expanded row, 0 for a collapsed one.
        for (int icon : {100, 368, 369, 101}) m_images.Add(LoadJqvIcon(icon));
        SetImageList(&m_images, LVSIL_SMALL);
        setIconSize(16, 16);
    }
    if (!m_columnsInserted) {
        InsertColumn(0, u"Comunication Parameter Structure", LVCFMT_LEFT, 245);
        InsertColumn(1, u"Value", LVCFMT_LEFT, 170);
        m_columnsInserted = true;
    }
    rebuildTree(m_element.get());
}

// Turns a stored text into the cell's text. For an unsigned comparam the stored "255" is shown as
// "FF"; empty texts stay empty instead of becoming "0", and other types are shown as stored.
CString CBaseValueTreeList::shownText(ODBObject* comparam, const CString& stored) const {
    if (getPhysicalDataType(comparam) != eOmxPhysicalDataType_AUint32 || stored.IsEmpty()) return stored;
    return hexText(readUnsigned(stored, 10));
}

// Adds the row of one comparam and, for a complex one, the rows of its children below it. The
// parent takes its position before its children, the same order valuePosition counts in. taken
// grows by one for each row added, nested ones included, so that rebuildTree knows how many texts
// one copy of the structure uses up.
void CBaseValueTreeList::insertComparamRows(ODBObject* sub, CTreeItem* parent, int& taken) {
    ++taken;
    // The new row's value position: the rows built below the root before it.
    const int position = m_rowsBuilt++;
    auto* record = new CItemInfo();
    record->setObject(sub);
    record->setText(CString(sub->getShortName().c_str()));
    if (sub->getClassId() == kComparam) {
        // A nested structure is always built whole, so its last rows can lie beyond the end of
        // m_texts. Those show the comparam's physical default, and storeText stores nothing for
        // them.
        const CString text = position < static_cast<int>(m_texts.size())
                                 ? m_texts[position]
                                 : CString(omxCast<OmxComparam>(sub)->getPhysicalDefaultValue().c_str());
        record->setSubItemText(0, shownText(sub, text));
        record->setIndex(1);
        insertItem(parent, record, false);
        return;
    }
    // A structure row shows no value, yet it has used up a position, so m_texts holds an entry for
    // it too.
    record->setSubItemText(0, CString());
    record->setIndex(2);
    CTreeItem* row = insertItem(parent, record, false);
    auto* complex = omxCast<OmxComplexComparam>(sub);
    for (uint32_t i = 0; complex && i < complex->getComparamsCount(); ++i)
        if (ODBObjectPtr child = complex->getComparams(i)) insertComparamRows(child.get(), row, taken);
}

// Rebuilds all rows from m_texts and the structure of the element. The editors go first and
// m_editedRow is cleared, because both belong to rows that are about to be deleted.
void CBaseValueTreeList::rebuildTree(ODBObject* element) {
    destroyEditors();
    m_editedRow = nullptr;
    SetRedraw(FALSE);
    // The rows go at once, then the tree behind them.
    DeleteAllItems();
    deleteAllItems();
    m_rowsBuilt = 0;
    auto* rootRecord = new CItemInfo();
    rootRecord->setText(u"Root");
    rootRecord->setIndex(3);
    CTreeItem* root = insertRootItem(rootRecord);
    OmxComplexComparamPtr complex = complexComparamOf(element);
    // Repeats the structure until the texts are used up. With two simple comparams and five texts,
    // the first pass adds two rows and leaves 3, the second leaves 1, and the third adds only the
    // first comparam's row: five rows in all.
    int remaining = static_cast<int>(m_texts.size());
    int taken = 0;
    if (complex && remaining > 0) {
        for (int i = 0; i < remaining; ++i) {
            ODBObjectPtr sub = complex->getComparamsCount() > static_cast<uint32_t>(i)
                                   ? ODBObjectPtr(complex->getComparams(static_cast<uint32_t>(i)))
                                   : ODBObjectPtr();
            if (sub) {
                insertComparamRows(sub.get(), root, taken);
                continue;
            }
            // A pass that added no row would start again for ever.
            if (taken == 0) break;
            remaining -= taken;
            taken = 0;
            // The loop's increment turns this into 0, so the next copy starts with the first
            // comparam.
            i = -1;
        }
    }
    int last = 0;
    expandAll(root, last);
    SetRedraw(TRUE);
    Invalidate();
}

std::vector<CEditableTreeCtrl::CTreeItem*> CBaseValueTreeList::rowsInOrder() const {
    std::vector<CTreeItem*> rows;
    CTreeItem* root = rootRow();
    if (!root) return rows;
    auto walk = [&](auto&& self, CTreeItem* node) -> void {
        for (POSITION p = node->children.GetHeadPosition(); p;) {
            auto* child = static_cast<CTreeItem*>(node->children.GetNext(p));
            rows.push_back(child);
            self(self, child);
        }
    };
    walk(walk, root);
    return rows;
}

// Counts the rows passed in depth-first order until the item is met. For the rows A, N with
// children B and C, then D, the positions are 0 to 4, with N at 1 and D at 4. The item is only
// compared, never dereferenced before it is found, so a pointer to a deleted row simply gives -1.
// Collapsed rows count as well, which is why a list row number can't be used instead.
int CBaseValueTreeList::valuePosition(CTreeItem* item) const {
    if (!item || item == rootRow()) return -1;
    int position = 0;
    bool found = false;
    auto walk = [&](auto&& self, CTreeItem* node) -> void {
        for (POSITION p = node->children.GetHeadPosition(); p && !found;) {
            auto* child = static_cast<CTreeItem*>(node->children.GetNext(p));
            if (child == item) {
                found = true;
                return;
            }
            ++position;
            self(self, child);
        }
    };
    if (CTreeItem* root = rootRow()) walk(walk, root);
    return found ? position : -1;
}

// Walks the stored values in the order of the rows and copies the text at each position into its
// simple value. The counter runs on across all top values, so the second copy of a structure
// continues where the first one ended.
void CBaseValueTreeList::writeBackValues() {
    m_writePosition = 0;
    auto write = [&](auto&& self, OmxComplexValue* value) -> void {
        for (uint32_t i = 0; i < value->getValuesCount(); ++i) {
            ODBObjectPtr child(value->getValues(i));
            if (auto* nested = omxCast<OmxComplexValue>(child.get())) {
                // A nested structure has no content of its own, but its position must be skipped
                // or each later value would get its neighbour's text.
                ++m_writePosition;
                self(self, nested);
            } else if (auto* simple = omxCast<OmxSimpleValue>(child.get())) {
                // What does not fit the texts keeps its stored value.
                if (m_writePosition < static_cast<int>(m_texts.size()))
                    simple->setContent(std::u16string_view(m_texts[m_writePosition].GetString(),
                                                           m_texts[m_writePosition].GetLength()));
                ++m_writePosition;
            }
        }
    };
    for (const OmxComplexValuePtr& top : topValues(m_element.get())) write(write, top.get());
}

// ---- images and expansion

int CBaseValueTreeList::getItemImage(CTreeItem* item) {
    // A row without a record, or with index -1, gets image 0.
    if (!item || !item->record) return 0;
    const int index = item->record->getIndex();
    return index == -1 ? 0 : index;
}

// Expanding is always allowed; the hook serves to switch the row's image to 3, and canCollapse
// switches it to 0. A nested structure therefore loses its initial image 2 once either hook has
// run.
bool CBaseValueTreeList::canExpand(CTreeItem* item, int) {
    if (item && item->record) item->record->setIndex(3);
    return true;
}

bool CBaseValueTreeList::canCollapse(CTreeItem* item) {
    if (item && item->record) item->record->setIndex(0);
    return true;
}

// ---- cell editing

int CBaseValueTreeList::getPhysicalDataType(ODBObject* comparam) {
    OmxDataObjectPropPtr dop = dopOf(comparam);
    OmxPhysicalTypePtr type = dop ? dop->getPhysicalType() : OmxPhysicalTypePtr();
    return type ? static_cast<int>(type->getBaseDataType()) : 0;
}

CString CBaseValueTreeList::getMinValueText(ODBObject* comparam) { return limitText(comparam, false); }
CString CBaseValueTreeList::getMaxValueText(ODBObject* comparam) { return limitText(comparam, true); }

// Closes whichever editor is open without storing its text; commitValueEditor has to run before if
// the text is to be kept. m_editedRow stays as it was and may point to a row deleted later, so it
// may be used only while m_editor or m_combo is set.
void CBaseValueTreeList::destroyEditors() {
    // The limits go with the editor they were shown for.
    if (m_editor) {
        m_toolTips.DelTool(m_editor);
        if (m_editor->GetSafeHwnd()) m_editor->DestroyWindow();
        delete m_editor;
        m_editor = nullptr;
    }
    if (m_combo) {
        m_toolTips.DelTool(m_combo);
        if (m_combo->GetSafeHwnd()) m_combo->DestroyWindow();
        delete m_combo;
        m_combo = nullptr;
    }
}

void CBaseValueTreeList::beginCellEdit(UINT, CPoint, const LVHITTESTINFO& hit) { editCell(hit.iItem, hit.iSubItem); }

// Opens the editor that fits the cell. An open editor is closed before the checks, so a request
// for a cell that can't be edited still ends the current edit. Only the value column of simple
// comparams is editable: the root has no object and a structure has no value.
void CBaseValueTreeList::editCell(int row, int column) {
    CTreeItem* item = getRowItem(row);
    if (!item || !item->record) return;
    destroyEditors();
    ODBObject* object = item->record->getObject();
    if (column != 1 || item == rootRow() || !object || object->getClassId() == kComplexComparam) return;
    if (!EnsureVisible(row, FALSE)) return;
    if (textTableOf(object))
        openTextTableEditor(row, column);
    else
        openValueEditor(row, column);
}

// The cell's rectangle, the list scrolled sideways to a cell left or right of the client area
// and the rectangle cut at the client area's right edge.
void CBaseValueTreeList::editorRect(int row, int column, CRect& cell) {
    GetSubItemRect(row, column, LVIR_BOUNDS, cell);
    CRect client;
    GetClientRect(&client);
    // With the cell at 245, a column width of 170 and a client area 200 wide, the list scrolls by
    // 245 and the rectangle runs from 0 to 170. In a client area 300 wide nothing scrolls and the
    // right edge is cut from 415 to 300.
    if (cell.left < client.left || cell.left > client.right) {
        Scroll(CSize(cell.left, 0));
        cell.OffsetRect(-cell.left, 0);
    }
    cell.right = std::min<LONG>(cell.left + GetColumnWidth(column), client.right);
}

void CBaseValueTreeList::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
    // Without an open editor, or when the edited row is not among the list rows, there is nothing
    // to move and only the base class handles the message.
    const int row = m_editedRow && (m_editor || m_combo) ? getItemRow(m_editedRow) : -1;
    if (row >= 0) {
        CRect cell;
        editorRect(row, 1, cell);
        for (CWnd* editor : {m_editor, static_cast<CWnd*>(m_combo)}) {
            if (!editor || !editor->GetSafeHwnd()) continue;
            CRect now;
            editor->GetWindowRect(&now);
            // The combo keeps its dropped height; both go as high as the cell.
            const int height = editor == m_combo ? now.Height() : cell.Height();
            editor->MoveWindow(cell.left, cell.top, cell.Width(), height);
        }
        Invalidate();
    }
    CEditableTreeCtrl::OnHScroll(code, position, bar);
}

// The common first step of both editors: remembers the edited row, brings the cell into view and
// returns its rectangle and an edit style. The text is aligned as in the column, so it does not
// jump when the editor opens. When it returns false, no editor may be created.
bool CBaseValueTreeList::placeEditor(int row, int column, CRect& cell, DWORD& style) {
    m_editedRow = getRowItem(row);
    if (!m_editedRow) return false;
    EnsureVisible(row, FALSE);
    editorRect(row, column, cell);
    LVCOLUMN lvc{};
    lvc.mask = LVCF_FMT;
    GetColumn(column, &lvc);
    style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
    if ((lvc.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) style |= ES_RIGHT;
    if ((lvc.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) style |= ES_CENTER;
    return true;
}

// Chooses the edit control by the comparam's data type and creates it with a placeholder size;
// openValueEditor moves it onto the cell. The caller owns the result and has to destroy the window
// and delete the object. Null means that the type has no editor or that the window could not be
// created.
CWnd* CBaseValueTreeList::createValueEditor(CTreeItem* item, DWORD style) {
    ODBObject* comparam = item && item->record ? item->record->getObject() : nullptr;
    if (!comparam) return nullptr;
    CJQVEdit* edit = nullptr;
    UINT id = 0;
    switch (getPhysicalDataType(comparam)) {
    case eOmxPhysicalDataType_AInt32: edit = new CJQVEditSNum; id = kSignedId; break;
    case eOmxPhysicalDataType_AUint32: {
        auto* radix = new CJQVEditUNumRadix;
        edit = radix;
        id = kUnsignedId;
        break;
    }
    case eOmxPhysicalDataType_AFloat32:
    case eOmxPhysicalDataType_AFloat64: edit = new CJQVEditFloat; id = kFloatId; break;
    case eOmxPhysicalDataType_ABytefield: edit = new CJQVEditPdu; id = kPduId; break;
    case eOmxPhysicalDataType_AUnicode2string:
    case kNoDataType:
    case kUnlistedTextType:
    case kUnlistedTextType2: edit = new CJQVEditAscii; id = kAsciiId; break;
    default: return nullptr;
    }
    if (!edit->Create(style, CRect(0, 0, 10, 10), this, id)) {
        delete edit;
        return nullptr;
    }
    // The cell text of an unsigned value is hexadecimal, so the editor must start in that base
    // before openValueEditor fills it. In decimal, a cell showing "10" for 16 would be committed
    // as 10.
    if (auto* radix = dynamic_cast<CJQVEditUNumRadix*>(edit)) radix->SetPresentationHandling(true, kRadixHex);
    return edit;
}

// Overwrites m_editor without looking at it, so an open editor has to be destroyed first, as
// editCell and PreTranslateMessage do. The editor starts from the text shown in the cell, not from
// m_texts.
void CBaseValueTreeList::openValueEditor(int row, int column) {
    CRect cell;
    DWORD style = 0;
    if (!placeEditor(row, column, cell, style)) return;
    m_editor = createValueEditor(m_editedRow, style);
    if (!m_editor) return;
    m_editor->MoveWindow(&cell);
    m_editor->SetWindowText(GetItemText(row, column));
    m_editor->ShowWindow(SW_SHOW);
    m_editor->SetFocus();
    m_editor->SetFont(GetFont());
    if (auto* edit = dynamic_cast<CEdit*>(m_editor)) edit->SetSel(0, 0);
    showLimits(m_editor, m_editedRow->record->getObject());
}

// The comparam's limits as the open editor's tool tip: shown, never enforced.
void CBaseValueTreeList::showLimits(CWnd* editor, ODBObject* comparam) {
    m_toolTips.Create(this);
    // With limits 0 and 255 the tip reads "Min Value: 0; Max Value: 255."; a missing limit leaves
    // its place empty.
    m_toolTips.AddTool(editor, CString(u"Min Value: ") + getMinValueText(comparam) + u"; " + u"Max Value: " +
                                   getMaxValueText(comparam) + u".");
    m_toolTips.Activate(TRUE);
}

// Offers the constants of the text table's scales in their order in the table. As with
// openValueEditor, an open editor must have been destroyed before.
void CBaseValueTreeList::openTextTableEditor(int row, int column) {
    CRect cell;
    DWORD style = 0;
    if (!placeEditor(row, column, cell, style)) return;
    ODBObject* comparam = m_editedRow->record->getObject();
    m_combo = new CComboBox;
    CRect dropped = cell;
    // The height given to a drop-down combo box includes its list, so without the extra 300 pixels
    // there would be no room for the entries.
    dropped.bottom += 300;
    if (!m_combo->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | CBS_DROPDOWNLIST | CBS_OEMCONVERT | WS_VSCROLL, dropped,
                         this, kTextTableId)) {
        delete m_combo;
        m_combo = nullptr;
        return;
    }
    m_combo->SetFont(GetFont());
    m_combo->SetFocus();
    if (OmxCompuMethodPtr method = textTableOf(comparam))
        if (OmxCompuInternalToPhysPtr scales = method->getCompuInternalToPhys())
            for (uint32_t i = 0; i < scales->getCompuScalesCount(); ++i) {
                OmxCompuScalePtr scale = scales->getCompuScales(i);
                OmxCompuConstPtr constant = scale ? scale->getCompuConst() : OmxCompuConstPtr();
                OmxVtPtr vt = constant ? constant->getVt() : OmxVtPtr();
                // A scale without a constant still gets an entry, an empty one, so entry numbers
                // and scale numbers stay equal.
                m_combo->AddString(CString(vt ? vt->getContent().c_str() : u""));
            }
    m_combo->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    const CString current = GetItemText(row, column);
    for (int i = 0; i < m_combo->GetCount(); ++i) {
        CString entry;
        m_combo->GetLBText(i, entry);
        // The first entry that begins with the cell's text is selected, so a longer entry earlier
        // in the table wins over an exact match after it. If none fits, nothing is selected.
        // Selecting by code sends no change notification, so opening the combo stores nothing.
        if (entry.Find(current) == 0) {
            m_combo->SetCurSel(i);
            break;
        }
    }
    showLimits(m_combo, comparam);
}

// Without an owner any input is accepted. Refusal is asked first, so that refused input doesn't
// create a value structure.
bool CBaseValueTreeList::prepareInput() {
    if (!m_owner) return true;
    if (m_owner->isInputRefused()) return false;
    return m_owner->createPendingStructure();
}

// The one way an edited text gets into m_texts. stored is the text to keep and display the text
// for the cell; they differ for unsigned values, "255" and "FF" for example.
void CBaseValueTreeList::storeText(CTreeItem* item, const CString& stored, const CString& display) {
    const int row = getItemRow(item);
    const int p = valuePosition(item);
    ODBObject* comparam = item->record->getObject();
    // A row beyond the stored values shows its default; nothing is stored there.
    if (p < 0 || p >= static_cast<int>(m_texts.size()) || !prepareInput()) {
        const CString shown = p >= 0 && p < static_cast<int>(m_texts.size())
                                  ? shownText(comparam, m_texts[p])
                                  : CString(omxCast<OmxComparam>(comparam)
                                                ? omxCast<OmxComparam>(comparam)->getPhysicalDefaultValue().c_str()
                                                : u"");
        item->record->setSubItemText(0, shown);
        if (row >= 0) SetItemText(row, 1, shown);
        return;
    }
    item->record->setSubItemText(0, display);
    if (row >= 0) SetItemText(row, 1, display);
    // The write back goes over all simple values of the element, so it is left out when the text
    // has not changed.
    if (stored != m_texts[p]) {
        m_texts[p] = stored;
        writeBackValues();
    }
}

// Stores the editor's text and leaves the editor open. Only an unsigned number is converted, by
// the base the editor stands at: binary "1010" is stored as "10" and shown as "A", hexadecimal
// "1f" is stored as "31" and shown as typed. Other editors' text is kept unchanged.
void CBaseValueTreeList::commitValueEditor() {
    if (!m_editor || !m_editor->GetSafeHwnd() || !m_editedRow || !m_editedRow->record) return;
    CString text;
    m_editor->GetWindowText(text);
    CString stored = text, display = text;
    auto* radix = dynamic_cast<CJQVEditUNumRadix*>(m_editor);
    if (radix && getPhysicalDataType(m_editedRow->record->getObject()) == eOmxPhysicalDataType_AUint32) {
        switch (radix->GetValuePresentation()) {
        case kRadixHex: stored = decimalText(readUnsigned(text, 16)); break;
        case kRadixDec:
            stored = decimalText(readUnsigned(text, 10));
            display = hexText(readUnsigned(text, 10));
            break;
        case kRadixBin:
            stored = decimalText(readUnsigned(text, 2));
            display = hexText(readUnsigned(text, 2));
            break;
        default: break;
        }
    }
    storeText(m_editedRow, stored, display);
}

void CBaseValueTreeList::onTextTableChoice() {
    if (!m_combo || !m_editedRow || !m_editedRow->record) return;
    CString text;
    const int selected = m_combo->GetCurSel();
    if (selected >= 0) m_combo->GetLBText(selected, text);
    storeText(m_editedRow, text, text);
}

void CBaseValueTreeList::OnTextTableSelChange() { onTextTableChoice(); }

// A value editor has no notification of its own here: its text is stored when the focus goes from
// it back to the list. Handles are compared to make sure that the focus came from this editor.
void CBaseValueTreeList::OnSetFocus(CWnd* previous) {
    if (m_editor && previous && previous->GetSafeHwnd() == m_editor->GetSafeHwnd()) commitValueEditor();
    Default();
}

BOOL CBaseValueTreeList::PreTranslateMessage(MSG* msg) {
    // Enter without a selected row, or at the first position, goes on to the list and the dialog.
    const int row = getSelectedRow();
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && hasFocus() && row >= 0 && m_currentColumn > 0) {
        CTreeItem* item = getRowItem(row);
        // The current column is a display position: the header says which column stands there.
        const int column = columnAtPosition(m_currentColumn);
        if (item && item->record && column > 0) {
            ODBObject* object = item->record->getObject();
            if (item != rootRow() && object && object->getClassId() != kComplexComparam) {
                // Enter calls openValueEditor directly, without editCell, so the old editor has to
                // be closed here or its pointer would be lost.
                destroyEditors();
                openValueEditor(row, column);
            }
        }
        return TRUE;
    }
    return CEditableTreeCtrl::PreTranslateMessage(msg);
}

// ---- commands

bool CBaseValueTreeList::canAddComplexValueStructure() const {
    if (m_element && m_element->getClassId() == kComplexComparam) return GetItemCount() == 1;
    return true;
}

bool CBaseValueTreeList::canAddValue() const {
    if (m_element && m_element->getClassId() == kComplexComparam) return GetItemCount() <= m_rowMark;
    return true;
}

bool CBaseValueTreeList::hasSelectedRecord() const {
    CTreeItem* item = getRowItem(getSelectedRow());
    return item && item->record;
}

// Makes the row at a point in client coordinates the only selected one. A point that hits no row
// leaves the selection alone.
bool CBaseValueTreeList::markRowAt(int x, int y) {
    LVHITTESTINFO hit{};
    hit.pt = CPoint(x, y);
    const int row = HitTest(&hit);
    if (row < 0) return false;
    // Index -1 addresses all rows, so this clears the old selection before the new row is marked.
    SetItemState(-1, 0, LVIS_SELECTED);
    SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    return true;
}

void CBaseValueTreeList::addComplexValueStructure() {
    if (!m_owner || m_owner->isInputRefused()) return;
    m_owner->addDefaultStructure();
    rebuildTree(m_element.get());
}

// Adds the default value of the comparam whose turn it is to the last top value. prepareInput
// comes before topValues because it may first have to create the structure that is then filled.
void CBaseValueTreeList::addNextValue() {
    if (!hasFocus() || !m_owner) return;
    OmxComplexComparamPtr complex = complexComparamOf(m_element.get());
    if (complex) {
        const uint32_t n = complex->getComparamsCount();
        if (!n) return;
        if (!prepareInput()) return;
        CTreeItem* root = rootRow();
        const uint32_t below = root ? static_cast<uint32_t>(getChildCount(root)) : 0;
        // The rows directly below the root tell how far the current copy has come: with 3
        // comparams and 4 rows, 4 % 3 = 1 picks the second one. After a full copy the remainder is
        // 0 and the next copy begins.
        ODBObjectPtr next(complex->getComparams(below % n));
        std::vector<OmxComplexValuePtr> tops = topValues(m_element.get());
        OmxComplexValuePtr target = tops.empty() ? OmxComplexValuePtr() : tops.back();
        if (target && next) {
            const uint32_t k = target->getValuesCount();
            if (OmxComplexComparamPtr nested{next})
                m_owner->addComplexDefaultValue(nested, target);
            else if (OmxComparamPtr simple{next})
                m_owner->addSimpleDefaultValue(simple, target);
            // k, the count before the addition, is the index of the new value. The texts grow only
            // if a value was really added; otherwise they would no longer match the stored values.
            if (target->getValuesCount() > k) m_owner->appendValueTexts(target->getValues(k).object());
        }
    }
    rebuildTree(m_element.get());
}

// Updates the texts of the existing rows without rebuilding the tree, so rows and selection stay.
// Rows beyond m_texts keep what they show.
void CBaseValueTreeList::refreshRowTexts() {
    for (CTreeItem* item : rowsInOrder()) {
        ODBObject* object = item->record ? item->record->getObject() : nullptr;
        if (!object) continue;
        const int p = valuePosition(item);
        if (p < 0 || p >= static_cast<int>(m_texts.size())) continue;
        const CString text = object->getClassId() == kComparam ? shownText(object, m_texts[p]) : m_texts[p];
        item->record->setSubItemText(0, text);
        const int row = getItemRow(item);
        if (row >= 0) SetItemText(row, 1, text);
    }
}

// Acts on the first selected row only. The root has no comparam of its own, so null is passed for
// it.
void CBaseValueTreeList::setComplexDefaultValue() {
    const int first = GetNextItem(-1, LVNI_SELECTED);
    if (first < 0 || !m_owner || m_owner->isInputRefused()) return;
    CTreeItem* item = getRowItem(first);
    if (item && item->record) {
        if (!prepareInput()) return;
        m_owner->resetToDefaults(item == rootRow() ? nullptr : item->record->getObject());
        writeBackValues();
    }
    refreshRowTexts();
}

// Removes the stored value at a position together with its texts; the caller deletes the row.
// Returns false, with m_texts unchanged, when the position doesn't exist or the removal fails. If
// the reference value itself went too, referenceValueRemoved tells the caller to stop.
bool CBaseValueTreeList::removeValueAtPosition(int position, bool& referenceValueRemoved) {
    referenceValueRemoved = false;
    int at = 0;
    OmxComplexValuePtr holder, top;
    ODBObjectPtr found;
    auto walk = [&](auto&& self, OmxComplexValue* value) -> bool {
        for (uint32_t i = 0; i < value->getValuesCount(); ++i) {
            ODBObjectPtr child(value->getValues(i));
            if (at == position) {
                found = child;
                holder = OmxComplexValuePtr(reinterpret_cast<ODBObject*>(value));
                return true;
            }
            ++at;
            if (auto* nested = omxCast<OmxComplexValue>(child.get()))
                if (self(self, nested)) return true;
        }
        return false;
    };
    for (const OmxComplexValuePtr& t : topValues(m_element.get()))
        if (walk(walk, t.get())) {
            top = t;
            break;
        }
    if (!found || !holder) return false;
    // Counted before the removal, while the value is still whole. If N at position 1 covers three
    // texts in A, N, B, C, D, positions 1 to 3 are erased and A and D remain.
    const int count = textCount(found.get());
    if (!holder->removeValues(found.get())) return false;
    const int end = std::min<int>(position + count, static_cast<int>(m_texts.size()));
    if (position < end) m_texts.erase(m_texts.begin() + position, m_texts.begin() + end);
    // A top value left without any values is removed as well, so that no empty structure stays
    // behind.
    if (top && !top->getValuesCount()) {
        if (isReference(m_element.get())) {
            removeReferenceValue(m_element.get());
            referenceValueRemoved = true;
        } else if (auto* complex = omxCast<OmxComplexComparam>(m_element.get())) {
            if (OmxComplexPhysicalDefaultValuePtr set = complex->getComplexPhysicalDefaultValue())
                set->removeComplexValues(top.object());
        }
    }
    return true;
}

void CBaseValueTreeList::deleteSelectedValues() {
    if (!hasFocus() || !m_owner) return;
    // The items are collected first because row numbers shift as soon as a row is deleted.
    std::vector<CTreeItem*> selected;
    for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED))
        if (CTreeItem* item = getRowItem(row)) selected.push_back(item);
    if (selected.empty()) return;
    CTreeItem* root = rootRow();
    const bool rootSelected = std::find(selected.begin(), selected.end(), root) != selected.end();
    // The root stands for all values, so it can be deleted only when it is selected alone.
    if (rootSelected && selected.size() > 1) return;
    if (m_owner->showsDefaultStructure()) {
        // Nothing is stored yet: there is nothing to delete.
        return;
    }
    destroyEditors();
    if (rootSelected) {
        if (isReference(m_element.get())) {
            // Values are removed from the end until none is left; a failed removal ends the loop,
            // which would otherwise never finish.
            if (OmxComplexValuePtr value{referenceValue(m_element.get()).object()})
                while (uint32_t n = value->getValuesCount())
                    if (!value->removeValues(value->getValues(n - 1).object())) break;
        } else if (auto* complex = omxCast<OmxComplexComparam>(m_element.get())) {
            if (OmxComplexPhysicalDefaultValuePtr set = complex->getComplexPhysicalDefaultValue())
                while (uint32_t n = set->getComplexValuesCount())
                    if (!set->removeComplexValues(set->getComplexValues(n - 1).object())) break;
        }
        m_texts.clear();
        while (getChildCount(root)) {
            auto* child = static_cast<CTreeItem*>(root->children.GetHead());
            deleteItem(child, getItemRow(child));
        }
        return;
    }
    for (CTreeItem* item : selected) {
        // Positions are worked out anew for each item, since each deletion shifts those behind it.
        // A row that went with its parent is no longer found and is skipped.
        const int p = valuePosition(item);
        bool referenceGone = false;
        if (p < 0 || !removeValueAtPosition(p, referenceGone)) continue;
        deleteItem(item, getItemRow(item));
        if (referenceGone) break;
    }
}

// Swaps the value with that of the next or previous sibling; the rows and their comparams stay in
// place. With A = "1" and B = "2", moving A down gives A = "2" and B = "1". Since all copies of
// the structure hang below the root, a value can also pass from one copy into the next. Structures
// neither move nor are swapped with.
void CBaseValueTreeList::moveValue(bool down) {
    const int row = getSelectedRow();
    CTreeItem* item = getRowItem(row);
    if (!item || item == rootRow() || !item->record) return;
    ODBObject* object = item->record->getObject();
    if (!object || object->getClassId() == kComplexComparam) return;
    CTreeItem* parent = item->parent;
    if (!parent || getChildCount(parent) < 2) return;
    POSITION at = parent->children.Find(item);
    if (!at) return;
    POSITION neighbourAt = at;
    if (down)
        parent->children.GetNext(neighbourAt);
    else
        parent->children.GetPrev(neighbourAt);
    if (!neighbourAt) return;
    auto* neighbour = static_cast<CTreeItem*>(parent->children.GetAt(neighbourAt));
    ODBObject* other = neighbour && neighbour->record ? neighbour->record->getObject() : nullptr;
    if (!other || other->getClassId() == kComplexComparam) return;
    const int p = valuePosition(item), q = valuePosition(neighbour);
    if (p < 0 || q < 0 || p >= static_cast<int>(m_texts.size()) || q >= static_cast<int>(m_texts.size())) return;
    if (!prepareInput()) return;
    std::swap(m_texts[p], m_texts[q]);
    // Each row shows its own comparam's new value as that comparam shows values (an unsigned one
    // in hexadecimal): the shown text is what an editor opened on the row starts from.
    const int otherRow = getItemRow(neighbour);
    const CString mine = shownText(object, m_texts[p]), theirs = shownText(other, m_texts[q]);
    item->record->setSubItemText(0, mine);
    neighbour->record->setSubItemText(0, theirs);
    SetItemText(row, 1, mine);
    if (otherRow >= 0) SetItemText(otherRow, 1, theirs);
    // The selection goes along with the value, so repeating the command moves the same value
    // further.
    SetItemState(row, 0, LVIS_SELECTED);
    if (otherRow >= 0) {
        SetItemState(otherRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        EnsureVisible(otherRow, FALSE);
    }
    writeBackValues();
    Invalidate();
}
