/*
 * Shows the values of a complex comparam or of a reference to one, and creates them in the
 * database when needed. Opening either collects the existing contents or fills the list's texts
 * with defaults and marks the structure as pending; createPendingStructure later makes it real.
 * The texts form a flat, depth-first sequence in which a complex value takes an empty entry. The
 * functions that read defaults, read values and create values must keep to the same order, because
 * rows find their text by position.
 */
#include "dialogs/layers/BaseValueDialog.h"

#include "dialogs/layers/ComparamFields.h"
#include "dialogs/layers/ValueAccess.h"
#include "dialogs/layers/resources/resource.h"
#include "hub/DbManager.h"

using namespace valueaccess;

namespace {
constexpr const char16_t* kTopic = u"Kelmot.chm::/Html/FA5AA49CE48C3947B35FABADFE646860.html";
}  // namespace

IMPLEMENT_DYNAMIC(CBaseValueDialog, CBaseValuePanel)

BEGIN_MESSAGE_MAP(CBaseValueDialog, CBaseValuePanel)
    ON_NOTIFY(UDN_DELTAPOS, IDC_BASE_VALUE_SPIN, OnSpinDeltaPos)
    ON_WM_SIZE()
    ON_WM_HELPINFO()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CBaseValueDialog::CBaseValueDialog(CArray<OmxBaseValuePtr, OmxBaseValuePtr>* hostValues, ODBObjectPtr element,
                                   DbManager* manager, bool readOnly)
    : CBaseValuePanel(hostValues, &element, manager, readOnly), m_valueManager(manager), m_element(std::move(element)) {
    linkLayerResources();
}

CBaseValueDialog::~CBaseValueDialog() {
    destroyView();
    m_element = nullptr;
}

void CBaseValueDialog::OnDestroy() {
    // An open value editor stores its text while its window still exists.
    if (m_list.GetSafeHwnd()) m_list.commitValueEditor();
    CSubDialog::OnDestroy();
}

void CBaseValueDialog::DoDataExchange(CDataExchange* dx) {
    CSubDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_BASE_VALUE_LIST, m_list);
    DDX_Control(dx, IDC_BASE_VALUE_SPIN, m_spin);
}

BOOL CBaseValueDialog::OnInitDialog() {
    // The base call runs the data exchange that attaches m_list and m_spin, so the controls can't
    // be used before it.
    CSubDialog::OnInitDialog();
    if (m_valueManager && getDbManager() != m_valueManager) setDbManager(m_valueManager);
    // The spin control keeps to the left edge over the full height, and the list takes the rest,
    // starting at the spin's right side.
    layout.AddItem(IDC_BASE_VALUE_SPIN, 0, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_BASE_VALUE_SPIN, 0, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_BASE_VALUE_SPIN, 0, AlignKind::BottomAtBottom, 0);
    layout.AddItem(IDC_BASE_VALUE_LIST, IDC_BASE_VALUE_SPIN, AlignKind::LeftAtRight, 0);
    layout.AddItem(IDC_BASE_VALUE_LIST, 0, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_BASE_VALUE_LIST, 0, AlignKind::RightAtRight, 0);
    layout.AddItem(IDC_BASE_VALUE_LIST, 0, AlignKind::BottomAtBottom, 0);
    m_list.SetExtendedStyle(0);
    m_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
    ensureValueStructure(true, false);
    m_list.setOwner(this);
    // In the pending case the texts already hold the defaults. Collecting would clear them and
    // find no values to replace them.
    if (!m_pendingStructure) collectValueTexts();
    m_list.setElement(m_element);
    layout.InitItems(this);
    layout.AlignItems(this);
    return TRUE;
}

bool CBaseValueDialog::isInputRefused() const {
    // The view's current manager takes precedence over the one given at construction; with
    // neither, the page's own read-only flag decides.
    DbManager* manager = getDbManager() ? getDbManager() : m_valueManager;
    return readOnly || (manager && (manager->isReadOnly() || manager->isEditBlocked()));
}

// Passes a running count through the recursion and doesn't count the outer complex comparam. For
// A, B with children C and D, then E, starting at 0: A makes 1, B 2, C 3, D 4 and E 5.
int CBaseValueDialog::countStructureRows(const OmxComplexComparamPtr& complex, int start) {
    if (!complex) return start;
    for (uint32_t i = 0; i < complex->getComparamsCount(); ++i) {
        ++start;
        if (OmxComplexComparamPtr nested{complex->getComparams(i).object()}) start = countStructureRows(nested, start);
    }
    return start;
}

void CBaseValueDialog::addSimpleDefaultValue(const OmxComparamPtr& comparam, const OmxComplexValuePtr& parent) {
    if (!parent || !comparam) return;
    if (OmxSimpleValuePtr value{parent->appendValues(kSimpleValue).object()})
        value->setContent(comparam->getPhysicalDefaultValue());
}

void CBaseValueDialog::addComplexDefaultValue(const OmxComplexComparamPtr& complex, const OmxComplexValuePtr& parent) {
    // An empty complex comparam gets no value at all. appendDefaultTexts skips it as well, which
    // keeps text positions and values in step.
    if (!parent || !complex || !complex->getComparamsCount()) return;
    OmxComplexValuePtr child{parent->appendValues(kComplexValue).object()};
    if (!child) return;
    for (uint32_t i = 0; i < complex->getComparamsCount(); ++i) {
        ODBObjectPtr sub(complex->getComparams(i));
        if (OmxComplexComparamPtr nested{sub})
            addComplexDefaultValue(nested, child);
        else if (OmxComparamPtr simple{sub})
            addSimpleDefaultValue(simple, child);
    }
}

// Needs a non-null complex comparam; the callers have checked it. For A = "1" and B holding C =
// "2", the texts become "1", "" and "2", the empty one standing for B.
void CBaseValueDialog::appendDefaultTexts(const OmxComplexComparamPtr& complex) {
    auto& texts = m_list.valueTexts();
    for (uint32_t i = 0; i < complex->getComparamsCount(); ++i) {
        ODBObjectPtr sub(complex->getComparams(i));
        if (OmxComplexComparamPtr nested{sub}) {
            if (!nested->getComparamsCount()) continue;
            texts.emplace_back();
            appendDefaultTexts(nested);
        } else if (OmxComparamPtr simple{sub}) {
            texts.emplace_back(simple->getPhysicalDefaultValue().c_str());
        }
    }
}

void CBaseValueDialog::ensureValueStructure(bool addToList, bool appendStructure) {
    // Both kinds of element are resolved to the complex comparam that gives the structure; without
    // one there is nothing to build.
    OmxComplexComparamPtr complex = CBaseValueTreeList::complexComparamOf(m_element.get());
    if (!complex) return;
    m_list.setRowMark(countStructureRows(complex, 0));
    // Appends one default value per child to the target and leaves values that are already there
    // in place.
    auto structureInto = [&](const OmxComplexValuePtr& target) {
        for (uint32_t i = 0; i < complex->getComparamsCount(); ++i) {
            ODBObjectPtr sub(complex->getComparams(i));
            if (OmxComplexComparamPtr nested{sub})
                addComplexDefaultValue(nested, target);
            else if (OmxComparamPtr simple{sub})
                addSimpleDefaultValue(simple, target);
        }
    };
    // A reference has a single value of its own, while a complex comparam keeps a set of complex
    // values. Each branch then has the same three outcomes: use what exists, show defaults as
    // pending, or append the structure.
    if (isReference(m_element.get())) {
        OmxBaseValuePtr value = referenceValue(m_element.get());
        if (value && !appendStructure) {
            if (addToList) m_values.push_back(value);
            return;
        }
        if (!appendStructure) {
            // Opening writes nothing: the default structure is shown and made on the first input.
            m_pendingStructure = true;
            m_list.valueTexts().clear();
            appendDefaultTexts(complex);
            return;
        }
        OmxComplexValuePtr target{value.object()};
        // A reference whose value is missing or isn't complex gets a new one to hold the
        // structure.
        if (!target) target = OmxComplexValuePtr{createReferenceValue(m_element.get()).object()};
        if (!target) return;
        if (addToList) m_values.push_back(OmxBaseValuePtr(target.object()));
        structureInto(target);
        return;
    }
    OmxComplexPhysicalDefaultValuePtr set = complex->getComplexPhysicalDefaultValue();
    if (set && !appendStructure) {
        for (uint32_t i = 0; addToList && i < set->getComplexValuesCount(); ++i)
            m_values.push_back(OmxBaseValuePtr(set->getComplexValues(i).object()));
        return;
    }
    if (!appendStructure) {
        // Without comparams there is nothing to show, so nothing becomes pending either.
        if (!complex->getComparamsCount()) return;
        m_pendingStructure = true;
        m_list.valueTexts().clear();
        appendDefaultTexts(complex);
        return;
    }
    set = complex->getOrCreateComplexPhysicalDefaultValue();
    if (!set || !complex->getComparamsCount()) return;
    // The structure goes into the first complex value, and a new one is appended only to an empty
    // set.
    OmxComplexValuePtr target = set->getComplexValuesCount() ? set->getComplexValues(0) : set->appendComplexValues();
    if (!target) return;
    if (addToList) m_values.push_back(OmxBaseValuePtr(target.object()));
    structureInto(target);
}

bool CBaseValueDialog::createPendingStructure() {
    // True means the values can be edited now, which also holds when nothing was pending.
    if (!m_pendingStructure) return true;
    // A refusal leaves the pending flag set, so the defaults stay on show and a later input can
    // try again.
    if (isInputRefused()) return false;
    m_pendingStructure = false;
    ensureValueStructure(false, true);
    // Success is judged by what the element now holds, as ensureValueStructure gives up without
    // reporting it.
    return !topValues(m_element.get()).empty();
}

OmxBaseValuePtr CBaseValueDialog::getReferenceValue() const {
    return isReference(m_element.get()) ? referenceValue(m_element.get()) : OmxBaseValuePtr();
}

void CBaseValueDialog::appendValueTexts(ODBObject* value) {
    auto& texts = m_list.valueTexts();
    if (auto* complex = omxCast<OmxComplexValue>(value)) {
        // The empty entry keeps the place of the complex value's own row. A complex value with "5"
        // and "6" yields "", "5", "6".
        texts.emplace_back();
        for (uint32_t i = 0; i < complex->getValuesCount(); ++i) appendValueTexts(complex->getValues(i).object());
    } else if (auto* simple = omxCast<OmxSimpleValue>(value)) {
        texts.emplace_back(simple->getContent().c_str());
    }
}

void CBaseValueDialog::collectValueTexts() {
    m_list.valueTexts().clear();
    // The top values themselves get no entry; the sequence starts with their contents.
    for (const OmxComplexValuePtr& top : topValues(m_element.get()))
        for (uint32_t i = 0; i < top->getValuesCount(); ++i) appendValueTexts(top->getValues(i).object());
}

void CBaseValueDialog::addDefaultStructure() {
    m_list.valueTexts().clear();
    // The flag is cleared because the structure is made right here; left set, the next input would
    // make it a second time.
    m_pendingStructure = false;
    ensureValueStructure(false, true);
    // The texts are read back from the database, so they also cover values that existed before.
    collectValueTexts();
}

// Changes only the texts in the list, not the database. A null object resets every row; otherwise
// the selected rows and their descendants are reset, and the object serves just as that switch.
void CBaseValueDialog::resetToDefaults(ODBObject* object) {
    auto& texts = m_list.valueTexts();
    auto reset = [&](CEditableTreeCtrl::CTreeItem* item) {
        ODBObject* o = item && item->record ? item->record->getObject() : nullptr;
        if (!o || o->getClassId() != kComparam) return;
        // Rows without a value position, or with one past the end of the texts, are left alone.
        const int p = m_list.valuePosition(item);
        if (p >= 0 && p < static_cast<int>(texts.size()))
            texts[p] = CString(omxCast<OmxComparam>(o)->getPhysicalDefaultValue().c_str());
    };
    auto resetBelow = [&](auto&& self, CEditableTreeCtrl::CTreeItem* item) -> void {
        reset(item);
        // GetNext moves p on to the next child before the recursion starts.
        for (POSITION p = item->children.GetHeadPosition(); p;)
            self(self, static_cast<CEditableTreeCtrl::CTreeItem*>(item->children.GetNext(p)));
    };
    m_resetPosition = 0;
    if (!object) {
        for (CEditableTreeCtrl::CTreeItem* row : m_list.rowsInOrder()) reset(row);
        return;
    }
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED)) {
        CEditableTreeCtrl::CTreeItem* item = m_list.getRowItem(row);
        // A selected root row is skipped, so it doesn't reset the whole tree.
        if (!item || item == m_list.rootRow()) continue;
        resetBelow(resetBelow, item);
    }
}

void CBaseValueDialog::onNewCommand() {
    if (readOnly) return;
    m_list.addNextValue();
}

void CBaseValueDialog::onDeleteCommand() {
    if (readOnly) return;
    m_list.deleteSelectedValues();
}

void CBaseValueDialog::OnSpinDeltaPos(NMHDR* header, LRESULT* result) {
    *result = 0;
    if (readOnly) return;
    // A delta of exactly 1 moves the value down, and every other delta moves it up.
    if (reinterpret_cast<NMUPDOWN*>(header)->iDelta == 1)
        m_list.moveValueDown();
    else
        m_list.moveValueUp();
}

void CBaseValueDialog::OnSize(UINT type, int cx, int cy) {
    Default();
    // Size messages can arrive before OnInitDialog has added the layout items.
    if (layout.GetItemCount()) {
        layout.AlignItems(this);
        layout.AlignItems(this);
    }
    if (m_list.GetSafeHwnd()) m_list.Invalidate();
}

BOOL CBaseValueDialog::OnHelpInfo(HELPINFO*) {
    showHelp(kTopic);
    return TRUE;
}
