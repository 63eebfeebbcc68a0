// The lists of the error memory: DTC-DOPs, DTCs, environment data and their parameters.
#include <algorithm>

#include "appconfig/settings.h"
#include "ecuview/pages/EcuViewLists.h"
#include "editors/text/NameFamilies.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/omx.h"
#include "platform/pavlet/jqvicons.h"

// The second name is the base that IsKindOf climbs to, so it has to match the C++ base class. The
// three layer lists hang below CEcuViewLayerDataControl, and the reference list counts as a DTC
// list.
IMPLEMENT_DYNAMIC(CEcuViewLayerDataControl, CEditListControl)
IMPLEMENT_DYNAMIC(CEcuViewDtcSetControl, CEcuViewLayerDataControl)
IMPLEMENT_DYNAMIC(CEcuViewEnvDataDescSetControl, CEcuViewLayerDataControl)
IMPLEMENT_DYNAMIC(CEcuViewEnvDataObjectsControl, CEcuViewLayerDataControl)
IMPLEMENT_DYNAMIC(CEcuViewDtcControl, CEditListControl)
IMPLEMENT_DYNAMIC(CEcuViewDtcRefControl, CEcuViewDtcControl)
IMPLEMENT_DYNAMIC(CEcuViewEnvDataControl, CEditListControl)
IMPLEMENT_DYNAMIC(CEcuViewEnvDataDescControl, CEditListControl)
IMPLEMENT_DYNAMIC(CEcuViewEnvDataParamControl, CEditListControl)

namespace errormemorylists {
constexpr DbObjectClass kDtcDop = eOmxClass_DtcDop, kEnvDataDesc = eOmxClass_EnvDataDesc, kEnvData = eOmxClass_EnvData, kDtc = eOmxClass_Dtc, kEnvDatas = eOmxClass_EnvDatas,
                        kSdg = eOmxClass_Sdg, kSd = eOmxClass_Sd;

// Gives the element kind that getAvailableElements is asked for. A row class without a kind yields
// null, and CEcuViewLayerDataControl::fillFromParent then leaves the list without rows.
const char* kindOfRowClass(DbObjectClass cls) {
    switch (cls) {
    case kDtcDop: return "DTC-DOPS";
    case kEnvDataDesc: return "ENV-DATA-DESCS";
    case kEnvData: return "ENV-DATAS";
    default: return nullptr;
    }
}

// The environment data a description holds itself.
std::vector<ODBObjectPtr> ownEnvDataOf(OmxEnvDataDesc* description) {
    // A null description or one without a collection gives a null pointer in the condition below,
    // so the loop is skipped and the result is empty.
    std::vector<ODBObjectPtr> out;
    if (OmxEnvDatasPtr own = description ? description->getEnvDatas() : OmxEnvDatasPtr())
        for (uint32_t i = 0; i < own->getEnvDatasCount(); ++i)
            if (auto e = own->getEnvDatas(i)) out.emplace_back(e.object());
    return out;
}

// The environment data of a description: its own, then those it references.
std::vector<ODBObjectPtr> envDataOf(OmxEnvDataDesc* description) {
    // The order matters to callers that walk the result: own data come first. References without a
    // target are skipped, and data that is both held and referenced appears twice.
    std::vector<ODBObjectPtr> out = ownEnvDataOf(description);
    if (!description) return out;
    for (uint32_t i = 0; i < description->getEnvDataRefsCount(); ++i)
        if (ODBObjectPtr e = description->getEnvDataRefsTarget(i)) out.push_back(e);
    return out;
}

// "LongName" (0) and "Description" (3) of an environment data row; the row otherwise.
ODBObjectPtr envDataCell(ODBObject* rowObject, int columnId) {
    // The cast gives null for a row of another class, which then falls through to the row itself.
    // Environment data without a long name or description gives null for that column, not the row.
    OmxEnvDataPtr data{ODBObjectPtr(rowObject)};
    if (data && columnId == 0) return ODBObjectPtr(data->getLongName());
    if (data && columnId == 3) return ODBObjectPtr(data->getDescription());
    return ODBObjectPtr(rowObject);
}

// The TEXT of a DTC row for the text columns, the row otherwise.
ODBObjectPtr dtcCell(ODBObject* rowObject, int columnId, int textA, int textB) {
    // Both text columns resolve to the same TEXT element, so its content and its text ID are
    // edited on one object. A DTC without TEXT gives null there.
    OmxDtcPtr dtc{ODBObjectPtr(rowObject)};
    if (dtc && (columnId == textA || columnId == textB)) return ODBObjectPtr(dtc->getText());
    return ODBObjectPtr(rowObject);
}

// The sub-element an editor of the list's current cell writes into, made by make(row object)
// when the cell's column is one of those given; nothing in a read-only list.
template <class Make>
ODBObjectPtr& currentCellElement(CEditListControl& list, ODBObjectPtr& out, std::initializer_list<int> columns,
                                 const Make& make) {
    // Cleared first, so that each early return below hands back null and not an object left over
    // from an earlier cell.
    out = ODBObjectPtr();
    const int row = list.getCurrentRow();
    const CColumnItemData* column = list.getColumnData(list.getCurrentColumn());
    if (list.isReadOnly() || row < 0 || !column) return out;
    if (std::find(columns.begin(), columns.end(), column->columnId) == columns.end()) return out;
    // Runs after all the checks because make may create the sub-element: merely standing in
    // another column or in a read-only list must not add an empty element to the data.
    if (ODBObjectPtr rowObject = list.getRowObject(row)) out = make(rowObject);
    return out;
}

// The SD results of every SDG of a DTC, each SDG starting its own path; stops after a 1.
template <class Check>
void dtcSdgResults(OmxDtc* dtc, std::vector<int>& results, const Check& check) {
    // Appends to results without clearing it, so a caller can gather several DTCs in one vector.
    // The stop after a 1 is visible to the caller only as the last entry being 1.
    for (uint32_t g = 0; g < dtc->getSdgsCount(); ++g) {
        OmxSdgPtr sdg = dtc->getSdgs(g);
        if (!sdg) continue;
        CString path = sdcheck::captionPart(sdg.object());
        results.push_back(check(sdg.object(), path));
        if (results.back() == 1) return;
    }
}
}  // namespace errormemorylists

using namespace errormemorylists;

// ---- SD check

namespace sdcheck {
// Builds one step of an SDG path from the caption's short name, taking the SDG's own caption
// before a referenced one. A caption named Limits gives "Limits\"; with no caption or an empty
// name the step is "<SDG>\". The closing backslash lets a nested step be appended directly.
CString captionPart(ODBObject* sdg) {
    OmxSdgPtr g{ODBObjectPtr(sdg)};
    ODBObjectPtr caption;
    if (g) caption = g->hasSdgCaption() ? ODBObjectPtr(g->getSdgCaption()) : g->getSdgCaptionRefTarget();
    const MString name = caption ? caption->getShortName() : MString();
    return CString(name.empty() ? MString(u"<SDG>") : name) + u"\\";
}

// Picks the result that ranks highest in the order 1, 3, 2, 4, not the smallest number: {4, 2, 3}
// gives 3 and {4, 2} gives 2. An empty vector, or one holding only -1, gives -1.
int combine(const std::vector<int>& results) {
    for (int wanted : {1, 3, 2, 4})
        for (int r : results)
            if (r == wanted) return wanted;
    return -1;
}

// Rates the SDs of an SDG and, by recursion, of the SDGs inside it. For an SD whose record has the
// flag set, empty content gives 1 and filled content 2; without the flag it is 3 and 4. The path
// must already end with this SDG's own step. Returns -1 for an object that is not an SDG or when
// nothing in it was rated.
int checkSdg(ODBObject* sdg, CString& path, const SdAttribsArray& records) {
    OmxSdgPtr g{ODBObjectPtr(sdg)};
    if (!g) return -1;
    std::vector<int> results;
    for (uint32_t i = 0; i < g->getSpecialDatasCount(); ++i) {
        ODBObjectPtr entry(g->getSpecialDatas(i));
        if (!entry) continue;
        if (OmxSdPtr sd{entry}) {
            const CString si(sd->getSi()), value(sd->getContent());
            // The result for an SD that no record describes; it is the same as for a record whose
            // flag is not set.
            int result = value.IsEmpty() ? 3 : 4;
            for (INT_PTR r = 0; r < records.GetSize(); ++r) {
                const SdAttribs& record = records[r];
                // A record applies only if both its SI and its full path match, ignoring case. The
                // first such record decides, since the loop ends there.
                if (record.si.CompareNoCase(si) != 0 || record.path.CompareNoCase(path) != 0) continue;
                result = record.flag ? (value.IsEmpty() ? 1 : 2) : (value.IsEmpty() ? 3 : 4);
                break;
            }
            results.push_back(result);
        } else if (entry->getClassId() == kSdg) {
            // The path is shared with the recursion, so its length is kept to cut the nested step
            // off again: "A\" grows to "A\B\" and returns to "A\". Without the cut, later SDs
            // would be compared against the wrong path.
            const int length = path.GetLength();
            path += captionPart(entry.get());
            results.push_back(checkSdg(entry.get(), path, records));
            path = path.Left(length);
        }
        // 1 ranks first in combine, so no later entry could change the outcome.
        if (!results.empty() && results.back() == 1) break;
    }
    return combine(results);
}

// Maps 1 to 4 onto icons 358 to 361. Anything else, such as the -1 for nothing rated, gets icon
// 102, which the lists also show when the check does not apply.
int iconForResult(int result) { return result >= 1 && result <= 4 ? 357 + result : 102; }

// Empties the array before the rule set is tested, so records read earlier do not survive. Without
// the Ravelle rule set it stays empty, and checkSdg then finds no matching record.
void readDtcRecords(SdAttribsArray& records) {
    records.RemoveAll();
    if (!isRavelleRuleSet()) return;
    CSdgInformation information;
    information.GetSDsInfo(u"DTC", records);
}
}  // namespace sdcheck

// ---- the data objects of a variant

CEcuViewLayerDataControl::~CEcuViewLayerDataControl() { m_variant = ODBObjectPtr(); }

// Keeps the variant before any test, so onReload can repeat the fill. It only adds rows; clearing
// the old ones is up to the caller. Other layer classes than the two variants leave the list as it
// is.
void CEcuViewLayerDataControl::fillFromParent(ODBObjectPtr variant) {
    m_variant = variant;
    const char* kind = kindOfRowClass(getRowClassId());
    if (!kind || !m_variant || (m_variant->getClassId() != eOmxClass_BaseVariant && m_variant->getClassId() != eOmxClass_EcuVariant)) return;
    for (ODBObjectPtr& element : orvadb::getAvailableElements(m_variant.get(), kind)) {
        // Elements without a parent must be dropped here, because the next line goes through the
        // parent to find the holder.
        if (!element || element->getClassId() != getRowClassId() || !element->getParent()) continue;
        // A DTC-DOP or description sits in a data dictionary, which sits in a layer, so the layer
        // is two steps up. If that is this variant the row is its own; otherwise it is marked
        // inherited.
        const bool own = element->getParent()->getParent() == m_variant.get();
        setRowForObject(element.get(), own ? kEcuRowOwn : kEcuRowInherited);
    }
}

void CEcuViewLayerDataControl::onReload() {
    // The fill removes nothing itself, so the old rows have to go before it runs.
    deleteRowsLastToFirst(*this);
    fillFromParent(m_variant);
}

CEcuViewDtcSetControl::~CEcuViewDtcSetControl() = default;

void CEcuViewDtcSetControl::fillFromParent(ODBObjectPtr variant) {
    // The records are read before the rows are added, because the state icon of a row is worked
    // out from them.
    sdcheck::readDtcRecords(m_sdInfo);
    CEcuViewLayerDataControl::fillFromParent(variant);
}

int CEcuViewDtcSetControl::checkSdg(ODBObject* sdg, CString& path) const { return sdcheck::checkSdg(sdg, path, m_sdInfo); }

// Gathers the results of all DTCs of the DTC-DOP and reduces them to one: a DTC giving 4 and
// another giving 2 make 2. A 1 ends the search at once. Without DTCs or SDGs the result is -1.
int CEcuViewDtcSetControl::checkDtcDop(ODBObject* dtcDop) const {
    OmxDtcDopPtr dop{ODBObjectPtr(dtcDop)};
    OmxDtcsPtr dtcs = dop ? dop->getDtcs() : OmxDtcsPtr();
    std::vector<int> results;
    for (uint32_t d = 0; dtcs && d < dtcs->getDtcsCount(); ++d) {
        OmxDtcPtr dtc = dtcs->getDtcs(d);
        if (!dtc) continue;
        dtcSdgResults(dtc.get(), results, [this](ODBObject* g, CString& p) { return checkSdg(g, p); });
        if (!results.empty() && results.back() == 1) return 1;
    }
    return sdcheck::combine(results);
}

// Runs the check anew on each call and stores nothing, so the icon follows the data, at the price
// of a walk through all DTCs of the row until a 1 turns up.
HICON CEcuViewDtcSetControl::getStateIcon(const CLineItemData* line) {
    if (!isRavelleRuleSet() || !line || !line->object || line->object->getClassId() != kDtcDop) return LoadJqvIcon(102);
    return LoadJqvIcon(sdcheck::iconForResult(checkDtcDop(line->object.get())));
}

// ---- DTCs of a DTC-DOP

CEcuViewDtcControl::~CEcuViewDtcControl() { m_dtcs = OmxDtcsPtr(); }

// The collection may be null, as for a DTC-DOP without DTCs; the records are still read, but no
// rows are added.
void CEcuViewDtcControl::fillFromParent(OmxDtcsPtr dtcs) {
    m_dtcs = dtcs;
    sdcheck::readDtcRecords(m_sdInfo);
    if (!m_dtcs) return;
    const uint32_t count = m_dtcs->getDtcsCount();
    // Sorted once, after the last row.
    for (uint32_t i = 0; i < count; ++i)
        if (OmxDtcPtr dtc = m_dtcs->getDtcs(i)) setRowForObject(dtc.object(), kEcuRowOwn, nullptr, i + 1 < count);
}

ODBObjectPtr CEcuViewDtcControl::getCellObject(ODBObject* rowObject, int columnId) {
    return dtcCell(rowObject, columnId, m_textColumnA, m_textColumnB);
}

// Makes the DTC's TEXT when an editor needs it in one of the two text columns. In other columns or
// in a read-only list the caller gets null.
ODBObjectPtr& CEcuViewDtcControl::getOrCreateObject(ODBObjectPtr& out, CDbControl*) {
    return currentCellElement(*this, out, {m_textColumnA, m_textColumnB}, [](const ODBObjectPtr& row) {
        OmxDtcPtr dtc{row};
        return dtc ? ODBObjectPtr(dtc->getOrCreateText()) : ODBObjectPtr();
    });
}

int CEcuViewDtcControl::checkSdg(ODBObject* sdg, CString& path) const { return sdcheck::checkSdg(sdg, path, m_sdInfo); }

int CEcuViewDtcControl::dtcResult(ODBObject* dtc) const {
    OmxDtcPtr d{ODBObjectPtr(dtc)};
    if (!d) return -1;
    std::vector<int> results;
    dtcSdgResults(d.get(), results, [this](ODBObject* g, CString& p) { return checkSdg(g, p); });
    return results.empty() ? -1 : results.back();
}

HICON CEcuViewDtcControl::getStateIcon(const CLineItemData* line) {
    if (!isRavelleRuleSet() || !line || !line->object || line->object->getClassId() != kDtc) return LoadJqvIcon(102);
    return LoadJqvIcon(sdcheck::iconForResult(dtcResult(line->object.get())));
}

void CEcuViewDtcControl::onReload() {
    deleteRowsLastToFirst(*this);
    fillFromParent(m_dtcs);
}

// Takes rows from the references of the collection and not from the DTCs it holds. Unlike the base
// list, it reads no SD records.
void CEcuViewDtcRefControl::fillFromParent(OmxDtcsPtr dtcs) {
    m_dtcs = dtcs;
    addReferenceRows(*this, m_dtcs.object(), "DtcRefs", kEcuRowOwn);
}

void CEcuViewDtcRefControl::onReload() {
    deleteRowsLastToFirst(*this);
    fillFromParent(m_dtcs);
}

// ---- environment data of a DTC

CEcuViewEnvDataControl::~CEcuViewEnvDataControl() {
    m_dictionary = ODBObjectPtr();
    m_dtc = OmxDtcPtr();
}

// Finds the environment data that belong to a DTC. It goes through each description of the
// dictionary, with the data it holds and references, and compares each DTC value with the trouble
// code. For code 0x1234, data with the values 0x1000 and 0x1234 gets its row at the second value.
void CEcuViewEnvDataControl::fillFromParent(ODBObjectPtr dictionary, OmxDtcPtr dtc) {
    m_dictionary = dictionary;
    m_dtc = dtc;
    OmxDiagDataDictionarySpecPtr dd{m_dictionary};
    // A DTC without its code, or a DTC value without one, carries none that could match.
    if (!dd || !m_dtc || !m_dtc->hasTroubleCode()) return;
    const uint32_t code = m_dtc->getTroubleCode();
    for (uint32_t i = 0; i < dd->getEnvDataDescsCount(); ++i) {
        OmxEnvDataDescPtr description = dd->getEnvDataDescs(i);
        for (ODBObjectPtr& element : envDataOf(description.get())) {
            OmxEnvDataPtr data{element};
            if (!data) continue;
            for (uint32_t k = 0; k < data->getDtcValuesCount(); ++k) {
                OmxDtcValuePtr value = data->getDtcValues(k);
                if (!value || !value->hasContent() || value->getContent() != code) continue;
                setRowForObject(data.object(), kEcuRowOwn);
                // One matching value is enough; further values of the same environment data would
                // only ask for the same row again.
                break;
            }
        }
    }
}

ODBObjectPtr CEcuViewEnvDataControl::getCellObject(ODBObject* rowObject, int columnId) {
    return envDataCell(rowObject, columnId);
}

void CEcuViewEnvDataControl::onReload() {
    deleteRowsLastToFirst(*this);
    fillFromParent(m_dictionary, m_dtc);
}

// ---- environment data of a description

CEcuViewEnvDataDescControl::~CEcuViewEnvDataDescControl() { m_description = OmxEnvDataDescPtr(); }

void CEcuViewEnvDataDescControl::fillFromParent(OmxEnvDataDescPtr description) {
    m_description = description;
    // Only the held data are taken from the helper, because the references are added by relation
    // name in the next step. Using envDataOf here would bring them in twice.
    for (ODBObjectPtr& data : ownEnvDataOf(m_description.get())) setRowForObject(data.get(), kEcuRowOwn);
    addReferenceRows(*this, m_description.object(), "EnvDataRefs", kEcuRowOwn);
}

ODBObjectPtr CEcuViewEnvDataDescControl::getCellObject(ODBObject* rowObject, int columnId) {
    return envDataCell(rowObject, columnId);
}

// Deleting the whole ENV-DATAS collection is handled here, since the rows show its children and
// not the collection itself. Rows are matched by the id of their parent, so referenced data from
// other collections stay.
void CEcuViewEnvDataDescControl::onObjectDeleted(ODBObject* object) {
    if (!object) return;
    if (object->getClassId() == kEnvDatas) {
        // Ended before any row goes, since the cell being edited may lie in one of them.
        endEdit(false);
        const uint32_t id = object->getId();
        for (int r = 0; r < GetItemCount();) {
            CLineItemData* line = getLineData(r);
            ODBObject* parent = line && line->object ? line->object->getParent() : nullptr;
            if (parent && parent->getId() == id)
                deleteRow(r, true);   // the row moving up is looked at next
            else
                ++r;
        }
        return;
    }
    // A deleted environment data, own or referenced, leaves no row behind.
    CEditListControl::onObjectDeleted(object);
}

void CEcuViewEnvDataDescControl::onReload() {
    deleteRowsLastToFirst(*this);
    fillFromParent(m_description);
}

// ---- parameters of an environment data

CEcuViewEnvDataParamControl::~CEcuViewEnvDataParamControl() { m_envData = ODBObjectPtr(); }

// Null, or an object that is not environment data, adds no rows but still replaces the remembered
// object. The DTC page uses this when there is no environment data to show.
void CEcuViewEnvDataParamControl::fillFromParent(ODBObjectPtr envData) {
    m_envData = envData;
    OmxEnvDataPtr data{m_envData};
    for (uint32_t i = 0; data && i < data->getParamsCount(); ++i)
        if (auto param = data->getParams(i)) setRowForObject(param.object(), kEcuRowOwn);
}

// The name column shows the parameter itself (its long name, else its short name); the Text ID
// column its long name.
ODBObjectPtr CEcuViewEnvDataParamControl::getCellObject(ODBObject* rowObject, int columnId) {
    OmxParamPtr param{ODBObjectPtr(rowObject)};
    if (param && columnId == 5) return ODBObjectPtr(param->getLongName());
    return ODBObjectPtr(rowObject);
}

// Only the Text ID column makes a long name this way. In the name column, which shows the
// parameter itself, CEnvDataParamNameEdit::commit does it.
ODBObjectPtr& CEcuViewEnvDataParamControl::getOrCreateObject(ODBObjectPtr& out, CDbControl*) {
    return currentCellElement(*this, out, {5}, [](const ODBObjectPtr& row) {
        OmxParamPtr param{row};
        return param ? ODBObjectPtr(param->getOrCreateLongName()) : ODBObjectPtr();
    });
}

namespace {
// A parameter's long name, else its short name marked; a name typed over a parameter without
// long name makes it.
class CEnvDataParamNameEdit : public CSnLnStringEdit<OmxParam> {
public:
    void commit() override {
        // Covers a parameter that has no long name yet. The committing flag keeps a nested commit
        // out of this branch.
        if (boundObject && !committing && !boundObject->getLongName()) {
            CString text;
            GetWindowText(text);
            // Text that still ends in the marker is the displayed short name, not a typed name, so
            // nothing is written. The test takes the last six characters and thus relies on the
            // marker being exactly six long.
            if (text.IsEmpty() || text.Right(6) == kShortNameMarker) return;
            // The long name has to exist before the base class commits, so that the typed text
            // goes into it.
            boundObject->getOrCreateLongName();
        }
        CSnLnStringEdit<OmxParam>::commit();
    }
};
}  // namespace

// The edit class is local to this file, so pages in other files get it through this function. The
// object is newly allocated and passes to the caller.
CWnd* newEnvDataParamNameEdit() { return new CEnvDataParamNameEdit; }

void CEcuViewEnvDataParamControl::onObjectInserted(ODBObject* object) {
    // Only direct parameters of the environment data on show get a row; a parameter with another
    // parent is ignored, as is everything while no environment data is set.
    if (object && m_envData && object->isA(eOmxClass_Param) && object->getParent() == m_envData.get()) addInsertedRow(object);
}

void CEcuViewEnvDataParamControl::onReload() {
    deleteRowsLastToFirst(*this);
    fillFromParent(m_envData);
}
