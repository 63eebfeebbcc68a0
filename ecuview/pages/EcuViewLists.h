// The lists of the ECU-View's task pages: each keeps what it was filled from, so that a reload
// (after undo or redo) empties it and fills it again from the same parents.
#pragma once

#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "editors/DbControl.h"
#include "lists/EditListControl.h"
#include "platform/orvadb/classes.h"
#include "platform/pellacor/SdgInformation.h"

using SdAttribsArray = CArray<SdAttribs, const SdAttribs&>;

// Rows that belong to the page's layer are own (1); everything else a layer offers is inherited (2).
constexpr int kEcuRowOwn = 1, kEcuRowInherited = 2;

// Deletes every row from the last to the first without naming a new current row.
void deleteRowsLastToFirst(CEditListControl& list);
// The entries of the list of references member of owner, with state: each target, or, where a
// reference resolves to nothing, a row that shows that reference so that it can be chosen again
// or deleted.
void addReferenceRows(CEditListControl& list, ODBObject* owner, std::string_view member, int state);

// ---- service side

class CEcuViewDiagnosticServiceControl : public CEditListControl {
    DECLARE_DYNAMIC(CEcuViewDiagnosticServiceControl)
public:
    ~CEcuViewDiagnosticServiceControl() override;
    // The services of the layer (own and inherited) that reference the unit; state by the service's layer.
    virtual void fillFromParent(OmxFunctClassPtr unit, OmxDiagLayerPtr layer);
    ODBObjectPtr getCellObject(ODBObject* rowObject, int columnId) override;
    void onReload() override;
    OmxFunctClassPtr m_unit;
    OmxDiagLayerPtr m_layer;
};

class CEcuViewFunctionalUnitControl : public CEditListControl {
    DECLARE_DYNAMIC(CEcuViewFunctionalUnitControl)
public:
    ~CEcuViewFunctionalUnitControl() override;
    // The functional classes a base or ECU variant offers; own ones where their parent is the variant.
    virtual void fillFromParent(ODBObjectPtr variant);
    ODBObjectPtr getCellObject(ODBObject* rowObject, int columnId) override;
    void onReload() override;
    ODBObjectPtr m_variant;
};

class CEcuViewComParameterControl : public CEditListControl {
    DECLARE_DYNAMIC(CEcuViewComParameterControl)
public:
    ~CEcuViewComParameterControl() override;
    // The variant's own comparam references.
    virtual void fillFromParent(ODBObjectPtr variant);
    // "Name": the referenced comparam; "Unit": its DOP's unit; both the reference when unreachable.
    ODBObjectPtr getCellObject(ODBObject* rowObject, int columnId) override;
    void onReload() override;
    ODBObjectPtr m_variant;
};

// ---- error memory

// The SD check of an SDG and its result icons.
namespace sdcheck {
// An SDG's part of an SD path: its caption's short name, or "<SDG>", then a backslash.
CString captionPart(ODBObject* sdg);
// 1-4 by the first matching record (SI and path without case) and the value, -1 without SD.
int checkSdg(ODBObject* sdg, CString& path, const SdAttribsArray& records);
// Folds results by priority 1, 3, 2, 4; -1 when none.
int combine(const std::vector<int>& results);
// 358-361 for 1-4, 102 otherwise.
int iconForResult(int result);
// The records of "DTC" under Ravelle, else none: a fresh read replacing what records held.
void readDtcRecords(SdAttribsArray& records);
}  // namespace sdcheck

class CEcuViewDtcControl : public CEditListControl, public CVDlgCtrlParent {
    DECLARE_DYNAMIC(CEcuViewDtcControl)
public:
    ~CEcuViewDtcControl() override;
    virtual void fillFromParent(OmxDtcsPtr dtcs);
    ODBObjectPtr getCellObject(ODBObject* rowObject, int columnId) override;
    // The text cells of a DTC without TEXT: the first input makes it.
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl* control) override;
    HICON getStateIcon(const CLineItemData* line) override;
    int checkSdg(ODBObject* sdg, CString& path) const;
    // The result of the last SDG examined (stopping at 1); -1 without SDG.
    int dtcResult(ODBObject* dtc) const;
    void onReload() override;
    OmxDtcsPtr m_dtcs;
    SdAttribsArray m_sdInfo;
    // The columns of the DTC's TEXT ("DTC Text", "Text ID").
    int m_textColumnA = 2, m_textColumnB = 5;
};

class CEcuViewDtcRefControl : public CEcuViewDtcControl {
    DECLARE_DYNAMIC(CEcuViewDtcRefControl)
public:
    CEcuViewDtcRefControl() { m_textColumnA = 1; m_textColumnB = 4; }
    void fillFromParent(OmxDtcsPtr dtcs) override;
    HICON getStateIcon(const CLineItemData* line) override { return CEditListControl::getStateIcon(line); }
    void onReload() override;
};

// The environment data that carry the DTC's trouble code among their DTC values.
class CEcuViewEnvDataControl : public CEditListControl {
    DECLARE_DYNAMIC(CEcuViewEnvDataControl)
public:
    ~CEcuViewEnvDataControl() override;
    virtual void fillFromParent(ODBObjectPtr dictionary, OmxDtcPtr dtc);
    // "LongName" the long-name text, "Description" the description, else the row.
    ODBObjectPtr getCellObject(ODBObject* rowObject, int columnId) override;
    void onReload() override;
    ODBObjectPtr m_dictionary;
    OmxDtcPtr m_dtc;
};

class CEcuViewEnvDataDescControl : public CEditListControl {
    DECLARE_DYNAMIC(CEcuViewEnvDataDescControl)
public:
    ~CEcuViewEnvDataDescControl() override;
    virtual void fillFromParent(OmxEnvDataDescPtr description);
    ODBObjectPtr getCellObject(ODBObject* rowObject, int columnId) override;
    // A deleted ENV-DATAS takes the rows of its environment data; any deleted row object its row.
    void onObjectDeleted(ODBObject* object) override;
    void onReload() override;
    OmxEnvDataDescPtr m_description;
};

// The DTC-DOPs, descriptions or environment data (by the row class) a base or ECU variant offers.
class CEcuViewLayerDataControl : public CEditListControl {
    DECLARE_DYNAMIC(CEcuViewLayerDataControl)
public:
    ~CEcuViewLayerDataControl() override;
    virtual void fillFromParent(ODBObjectPtr variant);
    ODBObjectPtr getCellObject(ODBObject* rowObject, int) override { return ODBObjectPtr(rowObject); }
    void onReload() override;
    ODBObjectPtr m_variant;
};

class CEcuViewDtcSetControl : public CEcuViewLayerDataControl {
    DECLARE_DYNAMIC(CEcuViewDtcSetControl)
public:
    ~CEcuViewDtcSetControl() override;
    // Reads the SD records afresh (replacing the last ones), then the variant's DTC-DOPs.
    void fillFromParent(ODBObjectPtr variant) override;
    HICON getStateIcon(const CLineItemData* line) override;
    int checkSdg(ODBObject* sdg, CString& path) const;
    // Over every SDG of every own DTC of the DTC-DOP, stopping at 1; priority 1, 3, 2, 4.
    int checkDtcDop(ODBObject* dtcDop) const;
    SdAttribsArray m_sdInfo;
};

class CEcuViewEnvDataDescSetControl : public CEcuViewLayerDataControl {
    DECLARE_DYNAMIC(CEcuViewEnvDataDescSetControl)
};

class CEcuViewEnvDataObjectsControl : public CEcuViewLayerDataControl {
    DECLARE_DYNAMIC(CEcuViewEnvDataObjectsControl)
};

class CEcuViewEnvDataParamControl : public CEditListControl, public CVDlgCtrlParent {
    DECLARE_DYNAMIC(CEcuViewEnvDataParamControl)
public:
    ~CEcuViewEnvDataParamControl() override;
    virtual void fillFromParent(ODBObjectPtr envData);
    // "Name": the parameter (newEnvDataParamNameEdit); "Text ID": the parameter's long-name text.
    ODBObjectPtr getCellObject(ODBObject* rowObject, int columnId) override;
    // The "Text ID" of a parameter without long name: the first input makes it.
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl* control) override;
    // Only a parameter of the shown environment data becomes a row.
    void onObjectInserted(ODBObject* object) override;
    void onReload() override;
    ODBObjectPtr m_envData;
};

// The editor of a parameter list's "Name": the long name, else the short name marked as the
// service page's parameters show it; the first name typed makes the long name.
CWnd* newEnvDataParamNameEdit();

// ---- table rows

// A row's identity: KEY, SHORT-NAME and long-name text, compared part by part.
struct TableRowIdentity {
    MString key, shortName, longName;
    bool operator==(const TableRowIdentity&) const = default;
    static TableRowIdentity of(ODBObject* row);
};
struct TableRowIdentityHash {
    size_t operator()(const TableRowIdentity& id) const;
};
// The rows of a table: its TABLE-ROWs, then the rows its TABLE-ROW-REFs lead to (nulls skipped).
std::vector<OmxTableRowPtr> tableRowsWithReferences(OmxTable* table);

class CEcuViewSimpleTableRowControl : public CEditListControl {
    DECLARE_DYNAMIC(CEcuViewSimpleTableRowControl)
public:
    ~CEcuViewSimpleTableRowControl() override;
    virtual void fillFromParent(OmxTablePtr table);
    ODBObjectPtr getCellObject(ODBObject* rowObject, int columnId) override;
    // Only a new row of the shown table becomes a row.
    void onObjectInserted(ODBObject* object) override;
    void onReload() override;
    OmxTablePtr table;
    // The table a table column stands for, by column id.
    std::map<int, OmxTablePtr> columnTables;
};

class CEcuViewTableRowControl : public CEditListControl {
    DECLARE_DYNAMIC(CEcuViewTableRowControl)
public:
    ~CEcuViewTableRowControl() override;
    virtual void fillFromParent(std::vector<OmxTablePtr>* tableList);
    ODBObjectPtr getCellObject(ODBObject* rowObject, int columnId) override;
    void onReload() override;
    void onObjectChanged(ODBObject* object) override;
    // A renamed row takes another identity, as a changed KEY or long name does.
    void onObjectRelabelled(ODBObject* object) override { onObjectChanged(object); }
    // The page's list; the page owns it and outlives the list.
    std::vector<OmxTablePtr>* tables = nullptr;
    std::map<int, OmxTablePtr> columnTables;

private:
    // Per table column, its rows by identity (the first met), built at fill.
    std::vector<std::unordered_map<TableRowIdentity, OmxTableRowPtr, TableRowIdentityHash>> m_index;
    bool m_indexStale = false;
    void buildIndex();
};
