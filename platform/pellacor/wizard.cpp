/*
 * Runs modal dialogs that edit database elements: OnInitDialog() finds or makes the element and
 * fills the fields, and OnNext(), OnFinish() or an editor's OnOK() checks them and writes them
 * back. The base class keeps this order through pageAccepted(), applyPage() and commitStep();
 * derived classes override OnInitDialog(), pageValid() and writePage(). A class that makes its own
 * element must call setElement() before the base OnInitDialog(), which reads the names from it.
 * Cancelling undoes nothing here: steps already committed stay until the caller takes them back.
 */
#include "platform/pellacor/wizard.h"

#include "platform/mfc/afxres.h"
#include "platform/orvadb/check/typing.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"
#include "platform/orvadb/value_types.h"
#include "platform/pavlet/jqvvalue.h"

#include <string>

BEGIN_MESSAGE_MAP(CPellacorWizard, CDialog)
    ON_COMMAND(ID_WIZNEXT, OnNext)
    ON_COMMAND(ID_WIZFINISH, OnFinish)
END_MESSAGE_MAP()

namespace {
// An item the resource compiler would make without WS_VISIBLE: shown by the wizard that uses it.
constexpr AFX_DLGITEM hidden(AFX_DLGITEM item) {
    // The item comes in by value, so only the copy loses the bit. The control is still created and
    // answers GetDlgItem(), which is how a page finds it to show it.
    item.style &= ~WS_VISIBLE;
    return item;
}
}  // namespace

AFX_RESOURCES(pellacor_resources) {
    // The common page with the DOP wizard's typing, hidden; the PDX wizard's page is the common
    // page and its two A-block buttons.
    static const AFX_DLGITEM items[] = {
        RcLText(u"Short name:", -1, 7, 9, 60, 8),
        RcEditText(IDC_PELLACOR_SHORTNAME, 70, 7, 160, 14, ES_AUTOHSCROLL | WS_TABSTOP),
        RcLText(u"Long name:", -1, 7, 27, 60, 8),
        RcEditText(IDC_PELLACOR_LONGNAME, 70, 25, 160, 14, ES_AUTOHSCROLL | WS_TABSTOP),
        RcPushButton(u"< &Back", ID_WIZBACK, 25, 80, 50, 14),
        RcPushButton(u"&Next >", ID_WIZNEXT, 80, 80, 50, 14),
        RcDefPushButton(u"Finish", ID_WIZFINISH, 135, 80, 50, 14),
        RcPushButton(u"Cancel", IDCANCEL, 190, 80, 50, 14),
        hidden(RcLText(u"Category:", IDC_PELLACOR_CATEGORY_LABEL, 7, 45, 60, 8)),
        hidden(RcComboBox(IDC_PELLACOR_CATEGORY, 70, 43, 160, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)),
        hidden(RcLText(u"Physical type:", IDC_PELLACOR_PHYSICAL_TYPE_LABEL, 7, 63, 60, 8)),
        // The physical type as wide as its longest entry, A_UNICODE2STRING, needs.
        hidden(RcComboBox(IDC_PELLACOR_PHYSICAL_TYPE, 70, 61, 97, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)),
        hidden(RcLText(u"Bit length:", IDC_PELLACOR_BIT_LENGTH_LABEL, 171, 63, 34, 8)),
        hidden(RcEditText(IDC_PELLACOR_BIT_LENGTH, 205, 61, 25, 14, ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP)),
    };
    // Takes the first eight items by index: two labels with their fields and four buttons. The
    // hidden typing controls start at index 8, so an item inserted before them would shift what
    // this page shows.
    static const AFX_DLGITEM pdxItems[] = {
        items[0], items[1], items[2], items[3], items[4], items[5], items[6], items[7],
        RcPushButton(u"&Add A-block", IDC_PELLACOR_ADD_ABLOCK, 70, 45, 75, 14),
        RcPushButton(u"&Remove last A-block", IDC_PELLACOR_REMOVE_ABLOCK, 150, 45, 80, 14),
    };
    static const AFX_DLGITEM editorItems[] = {
        RcLText(u"Short name:", -1, 7, 9, 60, 8),
        RcEditText(IDC_PELLACOR_SHORTNAME, 70, 7, 160, 14, ES_AUTOHSCROLL | WS_TABSTOP),
        RcLText(u"Long name:", -1, 7, 27, 60, 8),
        RcEditText(IDC_PELLACOR_LONGNAME, 70, 25, 160, 14, ES_AUTOHSCROLL | WS_TABSTOP),
        hidden(RcLText(u"Key:", IDC_PELLACOR_KEY_LABEL, 7, 45, 60, 8)),
        hidden(RcEditText(IDC_PELLACOR_KEY, 70, 43, 160, 14, ES_AUTOHSCROLL | WS_TABSTOP)),
        RcDefPushButton(u"OK", IDOK, 135, 80, 50, 14),
        RcPushButton(u"Cancel", IDCANCEL, 190, 80, 50, 14),
    };
    AfxRegisterDialogTemplate({IDD_PELLACOR_EDITOR, u"Editor", 0, 0, 245, 100,
                               DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, nullptr, 8, editorItems,
                               AFX_DIALOG_ITEMS_COUNT(editorItems)});
    AfxRegisterDialogTemplate({IDD_PELLACOR_WIZARD, u"Wizard", 0, 0, 245, 100,
                               DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, nullptr, 8, items,
                               AFX_DIALOG_ITEMS_COUNT(items)});
    AfxRegisterDialogTemplate({IDD_PELLACOR_PDX_WIZARD, u"PDX Wizard", 0, 0, 245, 100,
                               DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, nullptr, 8, pdxItems,
                               AFX_DIALOG_ITEMS_COUNT(pdxItems)});
}

CPellacorWizard::CPellacorWizard(LPCTSTR title, ODBObject* layer, ODBObject* element, CWnd* parent, UINT, HBITMAP header)
    : CPellacorWizard(IDD_PELLACOR_WIZARD, title, layer, element, parent) {
    m_header = header;
}

// Takes its own references on the layer and the element, either of which may be null; the
// destructor gives them back.
CPellacorWizard::CPellacorWizard(UINT templateId, LPCTSTR title, ODBObject* layer, ODBObject* element, CWnd* parent)
    : CDialog(templateId, parent), m_title(title), m_layer(layer), m_element(element) {
    if (m_layer) m_layer->AddRef();
    if (m_element) m_element->AddRef();
}

// Adds the new reference before dropping the old one: if the same element is set again, releasing
// first could destroy it. The caller keeps its own reference, and null clears the element.
void CPellacorWizard::setElement(ODBObject* element) {
    if (element) element->AddRef();
    if (m_element) m_element->Release();
    m_element = element;
}

// Reaches the database through the element, so a dialog without one must commit another way, as
// CDiagnosticDataDialog::OnOK() does through its layer.
void CPellacorWizard::commitStep() {
    if (ODB* db = m_element ? m_element->getDatabase() : nullptr) db->commit(true);
    ++m_steps;
}

CPellacorWizard::~CPellacorWizard() {
    if (m_layer) m_layer->Release();
    if (m_element) m_element->Release();
}

BOOL CPellacorWizard::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!m_title.IsEmpty()) SetWindowText(m_title);
    // The cast below needs the class test before it; any other element, or none, leaves both name
    // fields as the template made them.
    if (m_element && m_element->isA(3)) {
        auto* named = static_cast<OmxNamedObject*>(m_element);
        SetDlgItemText(IDC_PELLACOR_SHORTNAME, CString(named->getShortName()));
        OmxLongNamePtr ln = named->getLongName();
        SetDlgItemText(IDC_PELLACOR_LONGNAME, ln ? CString(ln->getContent()) : CString());
    }
    // The wizard has one page: there is nothing to go back or on to.
    if (CWnd* back = GetDlgItem(ID_WIZBACK)) back->EnableWindow(FALSE);
    if (CWnd* next = GetDlgItem(ID_WIZNEXT)) next->EnableWindow(FALSE);
    return TRUE;
}

// Writes everything before it commits, so all fields changed on the page, including those of a
// subclass's writePage(), land in one undo step. An unchanged page makes no step.
bool CPellacorWizard::applyPage() {
    const bool changed = writePage();
    if (changed) commitStep();
    return changed;
}

bool CPellacorWizard::writePage() {
    if (!m_element || !m_element->isA(3)) return false;
    auto* named = static_cast<OmxNamedObject*>(m_element);
    CString shortName, longName;
    GetDlgItemText(IDC_PELLACOR_SHORTNAME, shortName);
    GetDlgItemText(IDC_PELLACOR_LONGNAME, longName);
    bool changed = false;
    // An empty field keeps the old short name, whereas an emptied long name is written below as
    // empty text.
    if (!shortName.IsEmpty() && MString(shortName.GetString()) != named->getShortName()) {
        named->setShortName(MString(shortName.GetString()));
        changed = true;
    }
    // The long name object is made only when there is text for it. With no object and an empty
    // field both sides compare as empty and nothing happens; typing "Door" makes the object,
    // stores the text and reports a change.
    OmxLongNamePtr ln = named->getLongName();
    const MString oldLong = ln ? ln->getContent() : MString();
    if (MString(longName.GetString()) != oldLong) {
        if (!ln) ln = named->createLongName();
        if (ln) ln->setContent(MString(longName.GetString()));
        changed = true;
    }
    return changed;
}

bool CPellacorWizard::shortNameOnPageValid() {
    CWnd* field = GetDlgItem(IDC_PELLACOR_SHORTNAME);
    if (!field) return true;
    CString name;
    field->GetWindowText(name);
    if (orvadb::isValidShortName(std::u16string_view(name.GetString()))) return true;
    // The words of the other name fields: their OK refuses an empty name, their typing any other character.
    CString message = u"ShortName must not be empty!";
    // Picks the message for a refused name: an empty one keeps the text above, one of 129
    // characters or more gets the length limit, and one of 1 to 128 characters gets the key error
    // text.
    if (!name.IsEmpty())
        message = name.GetLength() > 128 ? CString(u"A short name holds at most 128 characters.")
                                         : CJQVValueText(e_JQVShortname).GetKeyErrorText();
    AfxMessageBox(message, MB_OK);
    // The box took the focus away; the author goes on typing the name.
    SetActiveWindow();
    field->SetFocus();
    return false;
}

// The short name is checked first and && stops at a refusal, so the author gets one message at a
// time and the focus stays on the field it is about. An element without names skips that check but
// still goes through pageValid().
bool CPellacorWizard::pageAccepted() {
    const bool named = m_element && m_element->isA(3);
    return (!named || shortNameOnPageValid()) && pageValid();
}

void CPellacorWizard::OnNext() {
    if (pageAccepted()) applyPage();
}

// A refused page keeps the dialog open with nothing written. An accepted one closes with
// ID_WIZFINISH even if nothing changed, so the result says that the author finished, not that data
// was modified.
void CPellacorWizard::OnFinish() {
    if (!pageAccepted()) return;
    applyPage();
    EndDialog(ID_WIZFINISH);
}

// ---------------------------------------------------------------- the element wizards

namespace {
// Converts a typed element pointer to ODBObject* implicitly, so a class that does not derive from
// ODBObject fails to compile. Null stays null.
template <class T>
ODBObject* obj(T* typed) { return typed; }
}

CWizardService::CWizardService(LPCTSTR title, WizardProgressCallback progress, OmxDiagLayer* layer,
                               OmxDiagComm* service, int, CWnd* parent, UINT flags, HBITMAP, HPALETTE, HBITMAP header)
    : CPellacorWizard(title, obj(layer), obj(service), parent, flags, header), m_progress(progress) {}

CWizardMessage::CWizardMessage(LPCTSTR title, WizardProgressCallback progress, OmxDiagLayer* layer,
                               OmxRequest* request, CWnd* parent, UINT flags, HBITMAP, HPALETTE, HBITMAP header)
    : CPellacorWizard(title, obj(layer), obj(request), parent, flags, header), m_progress(progress) {}

CWizardMessage::CWizardMessage(LPCTSTR title, WizardProgressCallback progress, OmxDiagLayer* layer,
                               OmxResponse* response, CWnd* parent, UINT flags, HBITMAP, HPALETTE, HBITMAP header)
    : CPellacorWizard(title, obj(layer), obj(response), parent, flags, header), m_progress(progress) {}

CWizardDOP::CWizardDOP(LPCTSTR title, CWnd* parent, OmxDiagLayer* layer, OmxNamedObject* object, UINT flags,
                       HBITMAP, HPALETTE, HBITMAP header)
    : CPellacorWizard(title, obj(layer), obj(object), parent, flags, header) {}

// Commands not listed here go on to the map of CPellacorWizard, which is how Finish still reaches
// OnFinish().
BEGIN_MESSAGE_MAP(CWizardDOP, CPellacorWizard)
    ON_CBN_SELCHANGE(IDC_PELLACOR_CATEGORY, OnCategoryChange)
    ON_CBN_SELCHANGE(IDC_PELLACOR_PHYSICAL_TYPE, OnPhysicalTypeChange)
END_MESSAGE_MAP()

BOOL CWizardDOP::OnInitDialog() {
    // Makes the missing element before the base call below, so that the page shows the new
    // object's names. Without a layer, or if the dictionary or the object cannot be made, the
    // element stays null and the page opens without the typing controls.
    if (!getElement() && getLayer()) {
        OmxDiagLayerPtr layer(getLayer());
        if (OmxDiagDataDictionarySpecPtr dictionary = layer ? layer->getOrCreateDiagDataDictionarySpec()
                                                            : OmxDiagDataDictionarySpecPtr()) {
            OmxDataObjectPropPtr dop = dictionary->appendDataObjectProps();
            setElement(dop.object());
        }
    }
    const BOOL result = CPellacorWizard::OnInitDialog();
    // Null for an element of another class; m_typing is then false, the typing controls stay
    // hidden, and pageValid() and writePage() leave the typing alone.
    OmxDataObjectPropPtr dop(getElement());
    m_typing = dop != nullptr;
    if (!m_typing) return result;
    m_category.SubclassDlgItem(IDC_PELLACOR_CATEGORY, this);
    m_physicalType.SubclassDlgItem(IDC_PELLACOR_PHYSICAL_TYPE, this);
    m_bitLength.SubclassDlgItem(IDC_PELLACOR_BIT_LENGTH, this);
    for (uint32_t i = 0; i < getEnumCount(eOmxCompuCategory()); ++i) {
        const int item = m_category.AddString(CString(getEnumStringByIndex(eOmxCompuCategory(), i)));
        // Each entry carries its enum value as item data, and later code reads that instead of the
        // list position, so gaps in the enumeration do not matter.
        m_category.SetItemData(item, static_cast<DWORD_PTR>(getEnumValueByIndex(eOmxCompuCategory(), i)));
    }
    OmxCompuMethodPtr method = dop->getCompuMethod();
    OmxPhysicalTypePtr physical = dop->getPhysicalType();
    // 0 stands for no compu method; selected() gives the same 0 for an empty selection, and
    // writePage() does not write it.
    const int category = method ? static_cast<int>(method->getCategory()) : 0;
    select(m_category, category);
    offerPhysicalTypes(category, orvadb::physicalTypeFor(physical.get(), category, method.get()));
    OmxDiagCodedTypePtr coded = dop->getDiagCodedType();
    const bool standard = coded && coded->getClassId() == eOmxClass_StandardLengthType;
    // Remembered for pageValid() and writePage(), so that a hidden field is neither checked nor
    // written.
    m_askBitLength = standard;
    if (standard && coded->hasBitLength()) m_bitLength.SetWindowText(CString(std::to_string(coded->getBitLength()).c_str()));
    for (UINT id : {IDC_PELLACOR_CATEGORY_LABEL, IDC_PELLACOR_CATEGORY, IDC_PELLACOR_PHYSICAL_TYPE_LABEL,
                    IDC_PELLACOR_PHYSICAL_TYPE})
        if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->ShowWindow(SW_SHOW);
    // Only a coded type of a fixed length has a bit length to ask for.
    for (UINT id : {IDC_PELLACOR_BIT_LENGTH_LABEL, IDC_PELLACOR_BIT_LENGTH})
        if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->ShowWindow(standard ? SW_SHOW : SW_HIDE);
    return result;
}

int CWizardDOP::selected(const CComboBox& combo) const {
    const int item = combo.GetCurSel();
    return item < 0 ? 0 : static_cast<int>(combo.GetItemData(item));
}

// Clears the selection first, so a value missing from the list ends as no selection rather than
// the previous one; offerPhysicalTypes() relies on this to notice it.
void CWizardDOP::select(CComboBox& combo, int value) {
    combo.SetCurSel(-1);
    for (int i = 0; i < combo.GetCount(); ++i)
        if (static_cast<int>(combo.GetItemData(i)) == value) combo.SetCurSel(i);
}

void CWizardDOP::offerPhysicalTypes(int category, int wanted) {
    m_physicalType.ResetContent();
    for (uint32_t i = 0; i < getEnumCount(eOmxPhysicalDataType()); ++i) {
        const int type = getEnumValueByIndex(eOmxPhysicalDataType(), i);
        // Refused types get no entry, so list and enum positions drift apart: if the second of
        // three types is refused, the third sits at position 1, and its item data is what
        // identifies it.
        if (!orvadb::compuTakes(category, 0, type)) continue;
        const int item = m_physicalType.AddString(CString(getEnumStringByIndex(eOmxPhysicalDataType(), i)));
        m_physicalType.SetItemData(item, static_cast<DWORD_PTR>(type));
    }
    select(m_physicalType, wanted);
    // A type the category does not take: the first it takes.
    if (m_physicalType.GetCurSel() < 0 && m_physicalType.GetCount() > 0) {
        // The category's own table decides which type counts as first; a category without a table
        // falls back to the top entry of the list.
        const orvadb::CompuTypes* types = orvadb::compuTypesOf(category);
        select(m_physicalType, types ? types->physical.front() : static_cast<int>(m_physicalType.GetItemData(0)));
    }
}

void CWizardDOP::OnCategoryChange() {
    // The DOP's physical type is written only at the page step: it is still the one the page opened with.
    OmxDataObjectPropPtr dop(getElement());
    OmxCompuMethodPtr method = dop ? dop->getCompuMethod() : OmxCompuMethodPtr();
    OmxPhysicalTypePtr physical = dop ? dop->getPhysicalType() : OmxPhysicalTypePtr();
    const int category = selected(m_category);
    // The chosen type is read as an argument, before the call empties the list. If the author
    // chose A_UNICODE2STRING and the new category takes it, it stays selected; otherwise the first
    // type the category takes is. Without a choice the proposal is worked out anew from the stored
    // type.
    offerPhysicalTypes(category, m_physicalChosen ? selected(m_physicalType)
                                                  : orvadb::physicalTypeFor(physical.get(), category, method.get()));
}

// Windows sends CBN_SELCHANGE for the user's action, not for SetCurSel(), so filling the list from
// code does not set this flag. Once set, it stays for the life of the dialog.
void CWizardDOP::OnPhysicalTypeChange() { m_physicalChosen = true; }

// Gives a value only if there is a coded type, the text reads as a number and bitLengthFits()
// accepts that number for the coded type's base data type. The conversion to uint32_t waits for
// that check.
std::optional<uint32_t> CWizardDOP::bitLengthOnPage() const {
    OmxDataObjectPropPtr dop(getElement());
    OmxDiagCodedTypePtr coded = dop ? dop->getDiagCodedType() : OmxDiagCodedTypePtr();
    if (!coded) return std::nullopt;
    CString text;
    m_bitLength.GetWindowText(text);
    const std::optional<double> length = orvadb::readNumber(std::u16string_view(text.GetString()));
    if (!length || !orvadb::bitLengthFits(coded->getBaseDataType(), *length)) return std::nullopt;
    return static_cast<uint32_t>(*length);
}

// Refuses only when a bit length is asked for and bitLengthOnPage() gives none. pageAccepted()
// calls this before anything is written, so a refusal leaves the names unwritten too.
bool CWizardDOP::pageValid() {
    OmxDataObjectPropPtr dop(getElement());
    if (!m_typing || !dop || !m_askBitLength || bitLengthOnPage()) return true;
    OmxDiagCodedTypePtr coded = dop->getDiagCodedType();
    const int type = coded ? static_cast<int>(coded->getBaseDataType()) : 0;
    const MString typeName = getEnumStringByValue(static_cast<eOmxDataType>(type));
    AfxMessageBox(CString(u"The bit length of ") + CString(typeName) + CString(u" must be ") +
                      CString(orvadb::fromUtf8(orvadb::bitLengthRange(type))) + CString(u"."),
                  MB_OK | MB_ICONEXCLAMATION);
    m_bitLength.SetFocus();
    return false;
}

// Extends the base step: names first, then category, physical type and bit length. fitTyping()
// comes last because it works on the category and physical type just stored, and a correction it
// makes counts as a change even if the author altered nothing.
bool CWizardDOP::writePage() {
    bool changed = CPellacorWizard::writePage();
    OmxDataObjectPropPtr dop(getElement());
    if (!m_typing || !dop) return changed;
    const int category = selected(m_category);
    OmxCompuMethodPtr method = dop->getCompuMethod();
    // Writes the category only if one is selected and it differs, so an unchanged one does not go
    // through setCompuCategory() again. A missing method is created first, since the category is
    // stored in it.
    if (category && (!method || static_cast<int>(method->getCategory()) != category)) {
        if (!method) method = dop->getOrCreateCompuMethod();
        // the scales, entries or points the category needs come with it
        if (method) orvadb::setCompuCategory(method.object(), category);
        changed = true;
    }
    const int physical = selected(m_physicalType);
    OmxPhysicalTypePtr type = dop->getPhysicalType();
    if (physical && (!type || static_cast<int>(type->getBaseDataType()) != physical)) {
        if (!type) type = dop->getOrCreatePhysicalType();
        if (type) type->setBaseDataType(physical);
        changed = true;
    }
    OmxDiagCodedTypePtr coded = dop->getDiagCodedType();
    // A length that was not asked for stays empty here, so a hidden field cannot alter the stored
    // one. With 8 stored, an accepted 16 is written, while 8 typed again changes nothing.
    const std::optional<uint32_t> length = m_askBitLength ? bitLengthOnPage() : std::nullopt;
    if (coded && length && (!coded->hasBitLength() || coded->getBitLength() != *length)) {
        coded->setBitLength(*length);
        changed = true;
    }
    // The coded type follows the physical type chosen where the category asks for one like it.
    if (orvadb::fitTyping(dop.object(), orvadb::TypingPin::Physical)) changed = true;
    return changed;
}

CWizardUnit::CWizardUnit(LPCTSTR title, CWnd* parent, OmxDiagLayer* layer, FEPFibex*, OmxUnit* unit, UINT flags,
                         HBITMAP, HPALETTE, HBITMAP header)
    : CPellacorWizard(title, obj(layer), obj(unit), parent, flags, header) {}

CWizardDTC::CWizardDTC(LPCTSTR title, OmxDiagLayer* layer, OmxDopBase* dtcDop, CWnd* parent, UINT flags, HBITMAP,
                       HPALETTE, HBITMAP header)
    : CPellacorWizard(title, obj(layer), obj(dtcDop), parent, flags, header) {}

CWizardEnvDataDesc::CWizardEnvDataDesc(LPCTSTR title, OmxDiagLayer* layer, OmxDopBase* desc, CWnd* parent, UINT flags,
                                       HBITMAP, HPALETTE, HBITMAP header)
    : CPellacorWizard(title, obj(layer), obj(desc), parent, flags, header) {}

CWizardEnvData::CWizardEnvData(LPCTSTR title, OmxDiagLayer* layer, OmxDopBase* envData, CWnd* parent, UINT flags,
                               HBITMAP, HPALETTE, HBITMAP header)
    : CPellacorWizard(title, obj(layer), obj(envData), parent, flags, header) {}

CWizardParameter::CWizardParameter(LPCTSTR title, OmxDiagLayer* layer, OmxParam* param, CWnd* parent, UINT flags,
                                   HBITMAP, HPALETTE, HBITMAP header)
    : CPellacorWizard(title, obj(layer), obj(param), parent, flags, header) {}

// ---------------------------------------------------------------- the editors

CPellacorEditor::CPellacorEditor(LPCTSTR title, ODBObject* layer, ODBObject* element, CWnd* parent)
    : CPellacorWizard(IDD_PELLACOR_EDITOR, title, layer, element, parent) {}

// Replaces CDialog::OnOK() without calling it, because that would close the dialog with the page
// unchecked. A refused page stays open; an accepted one is written and committed before the dialog
// ends.
void CPellacorEditor::OnOK() {
    if (!pageAccepted()) return;
    applyPage();
    EndDialog(IDOK);
}

CTableRowEditor::CTableRowEditor(CWnd* parent, OmxDiagLayer* layer, OmxTableRow* row)
    : CPellacorEditor(u"Table Row", obj(layer), obj(row), parent) {}

namespace {
// The physical type of the KEY-DOP of the row's table; 0 when it has none.
int keyTypeOf(ODBObject* row) {
    // Walks from the row to its parent table, the table's KEY-DOP and that DOP's physical type.
    // Each pointer is tested before the next step, so a link missing anywhere gives 0 instead of a
    // null access.
    OmxTablePtr table(row ? row->getParent() : nullptr);
    OmxDataObjectPropPtr keyDop(table ? table->getKeyDopRefTarget() : ODBObjectPtr());
    OmxPhysicalTypePtr physical = keyDop ? keyDop->getPhysicalType() : OmxPhysicalTypePtr();
    return physical ? static_cast<int>(physical->getBaseDataType()) : 0;
}
}  // namespace

BOOL CTableRowEditor::OnInitDialog() {
    const BOOL result = CPellacorEditor::OnInitDialog();
    OmxTableRowPtr row(getElement());
    for (UINT id : {IDC_PELLACOR_KEY_LABEL, IDC_PELLACOR_KEY})
        if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->ShowWindow(row ? SW_SHOW : SW_HIDE);
    if (row) SetDlgItemText(IDC_PELLACOR_KEY, CString(row->getKey()));
    return result;
}

// Demands a key that is not empty and reads as a value of the KEY-DOP's type, which is looked up
// afresh at each check. Without a row there is no key to check.
bool CTableRowEditor::pageValid() {
    OmxTableRowPtr row(getElement());
    if (!row) return true;
    CString key;
    GetDlgItemText(IDC_PELLACOR_KEY, key);
    const int type = keyTypeOf(row.object());
    if (!key.IsEmpty() && orvadb::readsAsType(std::u16string_view(key.GetString()), type)) return true;
    CString message = u"Please enter the key of the table row";
    // The type is named only if known: with A_UINT32 the text ends in "the table row, a value of
    // A_UINT32.", with type 0 just in "the table row."
    if (type) message += CString(u", a value of ") + CString(getEnumStringByValue(static_cast<eOmxDataType>(type)));
    AfxMessageBox(message + u".", MB_OK | MB_ICONEXCLAMATION);
    if (CWnd* field = GetDlgItem(IDC_PELLACOR_KEY)) field->SetFocus();
    return false;
}

bool CTableRowEditor::writePage() {
    bool changed = CPellacorEditor::writePage();
    OmxTableRowPtr row(getElement());
    if (!row) return changed;
    CString key;
    GetDlgItemText(IDC_PELLACOR_KEY, key);
    // A row that has no key yet is written even if both texts compare as equal; otherwise only a
    // different text counts as a change.
    if (!row->hasKey() || MString(key.GetString()) != row->getKey()) {
        row->setKey(MString(key.GetString()));
        changed = true;
    }
    return changed;
}

CDTCEditor::CDTCEditor(CWnd* parent, OmxDtc* dtc) : CPellacorEditor(u"DTC", nullptr, obj(dtc), parent) {}

// Passes no element, so the inherited page code neither fills nor writes the names; OnInitDialog()
// and OnOK() work with the strings kept here and the layer.
CDiagnosticDataDialog::CDiagnosticDataDialog(CWnd* parent, OmxDiagLayer* layer, LPCTSTR shortName,
                                             LPCTSTR physicalKey, LPCTSTR groupName)
    : CPellacorEditor(u"Diagnostic Data", obj(layer), nullptr, parent),
      m_shortName(shortName), m_physicalKey(physicalKey), m_groupName(groupName) {}

// The long name field serves as the key field here: it starts with the physical key, and OnOK()
// passes its text to setKey().
BOOL CDiagnosticDataDialog::OnInitDialog() {
    const BOOL result = CPellacorEditor::OnInitDialog();
    SetDlgItemText(IDC_PELLACOR_SHORTNAME, m_shortName);
    SetDlgItemText(IDC_PELLACOR_LONGNAME, m_physicalKey);
    return result;
}

// Does not use applyPage(), which needs an element. It appends the rows itself and ends with IDOK
// even if no table matched; the caller can tell from getRowsMade().
void CDiagnosticDataDialog::OnOK() {
    // Every row gets the name: one the check refuses is said here.
    if (!shortNameOnPageValid()) return;
    CString shortName, key;
    GetDlgItemText(IDC_PELLACOR_SHORTNAME, shortName);
    GetDlgItemText(IDC_PELLACOR_LONGNAME, key);
    OmxDiagLayerPtr layer(getLayer());
    OmxDiagDataDictionarySpecPtr dictionary = layer ? layer->getDiagDataDictionarySpec() : OmxDiagDataDictionarySpecPtr();
    m_rowsMade = 0;
    const bool unassigned = m_groupName == u"<unassigned>";
    for (uint32_t i = 0; dictionary && !shortName.IsEmpty() && i < dictionary->getTablesCount(); ++i) {
        OmxTablePtr table = dictionary->getTables(i);
        if (!table) continue;
        const MString semantic = table->getSemantic();
        // For "<unassigned>" a table passes when its SEMANTIC is empty; for another group the
        // texts must be equal. With the group "A", tables of SEMANTIC "A" get a row, while those
        // with "B" or none are passed over.
        if (unassigned ? !semantic.empty() : semantic != MString(m_groupName.GetString())) continue;
        OmxTableRowPtr row = table->appendTableRows();
        if (!row) continue;
        row->setShortName(MString(shortName.GetString()));
        row->setKey(MString(key.GetString()));
        ++m_rowsMade;
    }
    // Committing after the loop rather than inside it keeps all the rows in a single undo step,
    // and no commit is made when there is no row.
    if (m_rowsMade && layer) {
        if (ODB* db = layer->getDatabase()) db->commit(true);
    }
    EndDialog(IDOK);
}

// ---------------------------------------------------------------- the variant wizards

namespace {
// The first container of the root holding a layer of the list `hasLayer` asks for.
template <class HasLayer>
OmxDiagLayerContainerPtr firstContainerWith(OmxKelmotDb* root, HasLayer hasLayer) {
    // Goes through the containers in order and skips null entries; a null root or no match gives a
    // null pointer, which the callers test.
    if (!root) return {};
    for (uint32_t i = 0; i < root->getDiagLayerContainersCount(); ++i) {
        OmxDiagLayerContainerPtr container = root->getDiagLayerContainers(i);
        if (container && hasLayer(*container)) return container;
    }
    return {};
}

// Tries the variant as a BASE-VARIANT, then as an ECU-VARIANT, since each has its own
// appendParentRefs(); an object of neither class gets no reference. refClass decides which kind of
// PARENT-REF is made.
void addParentRef(ODBObject* variant, ODBObject* parent, DbObjectClass refClass) {
    if (!variant || !parent) return;
    OmxParentRefPtr ref;
    if (OmxBaseVariantPtr base{variant}) ref = base->appendParentRefs(refClass);
    else if (OmxEcuVariantPtr ecu{variant}) ref = ecu->appendParentRefs(refClass);
    if (ref) ref->setTargetTarget(parent);
}
}

// The count above 0 is what allows CWizardBaseVariant to take getProtocols(0) from the result
// without testing the count again.
OmxDiagLayerContainerPtr firstContainerWithProtocol(OmxKelmotDb* root) {
    return firstContainerWith(root, [](OmxDiagLayerContainer& c) { return c.getProtocolsCount() > 0; });
}

OmxDiagLayerContainerPtr firstContainerWithBaseVariant(OmxKelmotDb* root) {
    return firstContainerWith(root, [](OmxDiagLayerContainer& c) { return c.getBaseVariantsCount() > 0; });
}

CWizardVariantBase::CWizardVariantBase(OmxKelmotDb* root, LPCTSTR title, CWnd* parent)
    : CPellacorWizard(IDD_PELLACOR_WIZARD, title, nullptr, nullptr, parent), m_root(root) {
    if (m_root) obj(m_root)->AddRef();
}

CWizardVariantBase::~CWizardVariantBase() {
    setContainer(nullptr);
    if (m_root) obj(m_root)->Release();
}

void CWizardVariantBase::setContainer(ODBObject* container) {
    if (container) container->AddRef();
    if (m_container) m_container->Release();
    m_container = container;
}

OmxDiagLayerContainerPtr CWizardVariantBase::GetDiagLayerContainer() const {
    return OmxDiagLayerContainerPtr(m_container);
}

// A variant given for editing brings its own container, the parent it stands in. Setting the
// element here also keeps OnInitDialog() from making a new one.
CWizardBaseVariant::CWizardBaseVariant(OmxKelmotDb* root, OmxBaseVariant* variant, HBITMAP, HPALETTE, HBITMAP,
                                       LPCTSTR title, CWnd* parent, UINT)
    : CWizardVariantBase(root, title, parent) {
    if (variant) {
        setElement(obj(variant));
        setContainer(obj(variant)->getParent());
    }
}

OmxBaseVariantPtr CWizardBaseVariant::GetBaseVariant() const { return OmxBaseVariantPtr(getElement()); }

// With no variant set, makes one, links it to the container's first protocol and only then lets
// the base class fill the page. If no container holds a protocol, no variant is made and the page
// opens without an element.
BOOL CWizardBaseVariant::OnInitDialog() {
    if (!getElement()) {
        OmxDiagLayerContainerPtr container = firstContainerWithProtocol(m_root);
        if (container) {
            setContainer(container.object());
            OmxBaseVariantPtr variant = container->appendBaseVariants();
            addParentRef(variant.object(), container->getProtocols(0).object(), eOmxClass_ProtocolParentRef);
            setElement(variant.object());
        }
    }
    return CPellacorWizard::OnInitDialog();
}

CWizardEcuVariant::CWizardEcuVariant(OmxKelmotDb* root, OmxBaseVariant* baseVariant, OmxEcuVariant* variant, HBITMAP,
                                     HPALETTE, HBITMAP, LPCTSTR title, CWnd* parent, UINT)
    : CWizardVariantBase(root, title, parent), m_baseVariant(obj(baseVariant)) {
    if (m_baseVariant) m_baseVariant->AddRef();
    if (variant) {
        setElement(obj(variant));
        setContainer(obj(variant)->getParent());
    }
}

CWizardEcuVariant::~CWizardEcuVariant() {
    if (m_baseVariant) m_baseVariant->Release();
}

OmxEcuVariantPtr CWizardEcuVariant::GetEcuVariant() const { return OmxEcuVariantPtr(getElement()); }

BOOL CWizardEcuVariant::OnInitDialog() {
    if (!getElement()) {
        // A given base variant decides the container; else the first container with one.
        OmxDiagLayerContainerPtr container(m_baseVariant ? m_baseVariant->getParent() : nullptr);
        if (!container)
            container = firstContainerWithBaseVariant(m_root);
        if (container) {
            setContainer(container.object());
            // A given base variant is the parent. Without one, the container came from
            // firstContainerWithBaseVariant(), so it holds at least one and index 0 exists.
            ODBObject* parent = m_baseVariant ? m_baseVariant : container->getBaseVariants(0).object();
            OmxEcuVariantPtr variant = container->appendEcuVariants();
            addParentRef(variant.object(), parent, eOmxClass_BaseVariantParentRef);
            setElement(variant.object());
        }
    }
    return CPellacorWizard::OnInitDialog();
}

CWizardEcuVariantFromExisting::CWizardEcuVariantFromExisting(OmxKelmotDb* root, OmxBaseVariant* baseVariant,
                                                             OmxEcuVariant* variant, OmxEcuVariant* existing,
                                                             HBITMAP watermark, HPALETTE palette, HBITMAP header,
                                                             LPCTSTR title, CWnd* parent, UINT flags)
    : CWizardEcuVariant(root, baseVariant, variant, watermark, palette, header, title, parent, flags),
      m_existing(obj(existing)) {
    if (m_existing) m_existing->AddRef();
}

CWizardEcuVariantFromExisting::~CWizardEcuVariantFromExisting() {
    if (m_existing) m_existing->Release();
}

// Takes over the existing variant's container and parents, not its names or other contents; the
// author names the new variant on the page.
BOOL CWizardEcuVariantFromExisting::OnInitDialog() {
    OmxEcuVariantPtr existing(m_existing);
    OmxDiagLayerContainerPtr container(existing ? existing->getParent() : nullptr);
    // Falls back to the plain ECU variant wizard when a variant is already set for editing, or
    // when the existing one is missing or stands in no container.
    if (getElement() || !container) return CWizardEcuVariant::OnInitDialog();
    setContainer(container.object());
    OmxEcuVariantPtr variant = container->appendEcuVariants();
    // Each reference is made anew with the class and target of the old one, so parents of
    // different kinds keep their kind. References without a target are skipped, and without a new
    // variant the loop does not run.
    for (uint32_t i = 0; variant && i < existing->getParentRefsCount(); ++i) {
        OmxParentRefPtr ref = existing->getParentRefs(i);
        if (ODBObjectPtr target = ref ? ref->getTargetTarget() : nullptr)
            addParentRef(variant.object(), target.get(), ref->getClassId());
    }
    setElement(variant.object());
    // Bypasses CWizardEcuVariant::OnInitDialog(): if no variant could be made, that would try to
    // make one again by its own rules.
    return CPellacorWizard::OnInitDialog();
}

// ---------------------------------------------------------------- vehicle information and PDX

CWizardVIS::CWizardVIS(OmxKelmotDb*, OmxVehicleInfoSpec* spec, HBITMAP, HPALETTE, HBITMAP header, LPCTSTR title,
                       CWnd* parent, UINT flags)
    : CPellacorWizard(title, nullptr, obj(spec), parent, flags, header) {}

BEGIN_MESSAGE_MAP(CWizardPDX, CPellacorWizard)
    ON_BN_CLICKED(IDC_PELLACOR_ADD_ABLOCK, OnAddAblock)
    ON_BN_CLICKED(IDC_PELLACOR_REMOVE_ABLOCK, OnRemoveAblock)
END_MESSAGE_MAP()

CWizardPDX::CWizardPDX(LPCTSTR caption, CWnd* parent, UINT, OmxCatalog* catalog, HBITMAP, HPALETTE, HBITMAP)
    : CPellacorWizard(IDD_PELLACOR_PDX_WIZARD, caption, nullptr, obj(catalog), parent) {}

BOOL CWizardPDX::OnInitDialog() {
    const BOOL result = CPellacorWizard::OnInitDialog();
    if (getTitle().IsEmpty()) SetWindowText(u"PDX Wizard");
    return result;
}

void CWizardPDX::OnAddAblock() {
    OmxCatalogPtr catalog(getElement());
    if (!catalog) return;
    OmxAblockPtr ablock = catalog->appendAblocks();
    if (!ablock) return;
    // The status is set before commitStep(), so the new A-block and its status belong to the same
    // undo step.
    ablock->setUpd(eOmxUpdStatus_Unchanged);
    commitStep();
}

void CWizardPDX::OnRemoveAblock() {
    OmxCatalogPtr catalog(getElement());
    const uint32_t count = catalog ? catalog->getAblocksCount() : 0;
    // The test for 0 must come before count - 1, which in unsigned arithmetic would wrap to
    // 4294967295. With three A-blocks, the one at index 2 is removed.
    if (count == 0) return;
    // The commit depends on the result of removeAblocks(), so a removal that did not happen leaves
    // no step in the history.
    if (catalog->removeAblocks(catalog->getAblocks(count - 1).object())) commitStep();
}
