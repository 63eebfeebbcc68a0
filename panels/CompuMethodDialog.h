// The COMPU-METHOD of a DOP or DTC-DOP: its category (shown, never edited here), the default
// value and its inverse, and the editing area the category calls for, which follows the
// category when it changes.
#pragma once

#include "editors/DialogBases.h"
#include "editors/special/ModelHelpers.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/text/NameFamilies.h"
#include "lists/GridInstances.h"

class CCompuMethodDialog;
class CCompuMethodScaleDialog;
class CCompuMethodCompucodeDialog;
class CCompuMethodRatFuncDialog;
class CCompuMethodScaleRatFuncDialog;

// The lists of the method's scales, with the cells of each row's own elements. Each is the
// creator of its cells: the first input into a cell makes the element it edits in the row's scale.
class CTextTableList : public TextTableList, public CVDlgCtrlParent {
public:
    ODBObjectPtr getCellObject(ODBObject* rowObject, int column) override;
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl* control) override;
};
class CScaleList : public ScaleList {
public:
    ODBObjectPtr getCellObject(ODBObject* rowObject, int column) override;
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl* control) override;
};
class CTabInterList : public TabInterList, public CVDlgCtrlParent {
public:
    ODBObjectPtr getCellObject(ODBObject* rowObject, int column) override;
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl* control) override;
};

// A default-value field that tells the panel after every input, so that the input emptying the
// default value removes it.
template <class Base>
class CDefaultValueField : public Base {
public:
    CCompuMethodDialog* owner = nullptr;
    void commit() override;
};

class CCompuMethodDialog : public CSubDialog, public CVDlgCtrlParent {
public:
    // creator: the host's, not used.
    CCompuMethodDialog(OmxCompuMethodPtr method, DbManager* manager, CVDlgCtrlParent* creator, bool readOnly);
    ~CCompuMethodDialog() override;

    BOOL OnInitDialog() override;
    void enableControls(int) override {}

    // Shows the area of the method's current category, creating or binding what it needs.
    void updateCategoryState();
    void createComputationPanels();
    void placeItems();
    int shownCategory() const { return m_shownCategory; }

    // The default value fields' creator: the computation, the default value and its parts.
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl* control) override;
    // After an input into a default-value field: an emptied default value goes.
    void defaultValueEdited();

    void onObjectChanged(ODBObject* object) override;
    void onNewCommand() override;
    void onDeleteCommand() override;

    OmxCompuMethod* method() const { return m_method.get(); }
    bool textFieldsBound() const { return m_textBound; }
    bool numberFieldsBound() const { return m_numberBound; }

    COmxCompuCategoryCategoryCombo<OmxCompuMethod> m_category;
    CDefaultValueField<CContentStringEdit<OmxVt>> m_textDefault, m_textInverse;
    CDefaultValueField<CVDoubleEditV<OmxCompuDefaultValue>> m_numberDefault;
    CDefaultValueField<CVDoubleEditV<OmxCompuInverseValue>> m_numberInverse;
    CSubDlgFrame m_scaleFrame, m_codeFrame, m_ratFuncFrame, m_scaleRatFuncFrame;
    CTextTableList m_textTable;
    CScaleList m_scales;
    CTabInterList m_points;
    CCompuMethodScaleDialog* m_scalePanel = nullptr;
    CCompuMethodCompucodeDialog* m_codePanel = nullptr;
    CCompuMethodRatFuncDialog* m_ratFuncPanel = nullptr;
    CCompuMethodScaleRatFuncDialog* m_scaleRatFuncPanel = nullptr;

private:
    void setupTextTableList();
    void setupScaleList();
    void setupInterpolationList();
    void bindTextFields();
    void bindNumberFields();
    void bindFieldPair(bool text);
    void bindDefaultFields();
    // The scales' parent, created on demand; the lists follow a new one.
    OmxCompuInternalToPhysPtr internalToPhys(bool createIt);
    OmxCompuScalePtr firstScale() const;
    void fillOnFirstShow(CDbGridCtrl<OmxCompuInternalToPhysPtr, OmxCompuScalePtr>& list);
    bool writable() const;

    OmxCompuMethodPtr m_method;
    DbManager* m_dbManager;
    bool m_textBound = false;
    bool m_numberBound = false;
    int m_shownCategory = -1;
};
