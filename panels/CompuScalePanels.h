// The panels of the compu methods whose scales carry rational coefficients: the single scale of
// a LINEAR method, the rational function of a RAT-FUNC method and the scale list of a
// SCALE-RAT-FUNC method. Opening reads only; the author's first input creates what it needs.
#pragma once

#include "editors/DialogBases.h"
#include "editors/numeric/NumericFamilies.h"
#include "lists/GridInstances.h"

class CLimitDialog;

// The coefficient lists: "X-Exponent" (the row index) and "Coefficient".
class CNumeratorList : public NumeratorList {};
class CDenumeratorList : public DenumeratorList {};

// The scales of a SCALE-RAT-FUNC method: label, description, limits and inverse value per row.
class CScaleRatFuncList : public ScaleRatFuncList {
public:
    ODBObjectPtr getCellObject(ODBObject* rowObject, int column) override;
};

// The empty-scale rule: a scale holding nothing at all leaves its method.
bool isEmptyScale(OmxCompuScale* scale);

// The coefficient lists' set-up, fill (coeffs may be null) and index texts.
void setupCoefficientList(CEditListControl& list, DbManager* manager, const char16_t* name, bool readOnly);
void writeExponentTexts(CEditListControl& list);
// The New and Delete of one coefficient list over the scale: New appends a coefficient (the
// coefficients created when absent) and makes it current; Delete removes a selected coefficient
// that is the last one at that moment and sets any other to 0.
void appendCoefficient(CEditListControl& numerators, CEditListControl& denominators, OmxCompuScale* scale, bool numerator);
void deleteCoefficients(CEditListControl& list, OmxCompuScale* scale, bool numerator);

class CCompuMethodScaleDialog : public CSubDialog, public CVDlgCtrlParent {
public:
    // scale may be null; method is the host's compu method.
    CCompuMethodScaleDialog(OmxCompuScalePtr scale, DbManager* manager, OmxCompuMethodPtr method, bool readOnly);
    ~CCompuMethodScaleDialog() override;

    BOOL OnInitDialog() override;
    void enableControls(int) override {}
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl* control) override;
    bool onControlCleared(CDbControl* control) override;

    OmxCompuScale* scale() const { return m_scale.get(); }

    CContentDoubleEditV<OmxV> m_offset, m_factor, m_denominator;
    CVDoubleEditV<OmxCompuInverseValue> m_inverse;
    CSubDlgFrame m_upperFrame, m_lowerFrame;
    CLimitDialog* m_upper = nullptr;
    CLimitDialog* m_lower = nullptr;

private:
    bool ensureScale();
    void forgetScale();

    OmxCompuScalePtr m_scale;
    OmxCompuMethodPtr m_method;
    DbManager* m_dbManager;
};

class CCompuMethodRatFuncDialog : public CSubDialog, public CVDlgCtrlParent {
public:
    CCompuMethodRatFuncDialog(OmxCompuMethodPtr method, OmxCompuScalePtr scale, DbManager* manager, bool readOnly);
    ~CCompuMethodRatFuncDialog() override;

    BOOL OnInitDialog() override;
    void enableControls(int) override {}
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl* control) override;
    bool onControlCleared(CDbControl* control) override;

    void onObjectChanged(ODBObject* object) override;
    void onNewCommand() override;
    void onDeleteCommand() override;

    OmxCompuScale* scale() const { return m_scale.get(); }

    CNumeratorList m_numerators;
    CDenumeratorList m_denominators;
    CVDoubleEditV<OmxCompuInverseValue> m_inverse;
    CSubDlgFrame m_upperFrame, m_lowerFrame;
    CLimitDialog* m_upper = nullptr;
    CLimitDialog* m_lower = nullptr;

private:
    bool ensureScale();

    OmxCompuScalePtr m_scale;
    OmxCompuMethodPtr m_method;
    DbManager* m_dbManager;
};

class CCompuMethodScaleRatFuncDialog : public CSubDialog {
public:
    CCompuMethodScaleRatFuncDialog(OmxCompuMethodPtr method, DbManager* manager, bool readOnly);
    ~CCompuMethodScaleRatFuncDialog() override;

    BOOL OnInitDialog() override;
    void enableControls(int) override {}

    // Fills the scale list once (when the method first shows as SCALE-RAT-FUNC) and shows the
    // first scale's coefficients.
    void fillScales();
    // Both coefficient lists show the coefficients of the scale list's current row.
    void showCoefficientsOfSelectedScale(ODBObject* object);
    void clearNumeratorList();
    void clearDenominatorList();

    void onListSelection(ODBObject* object) override { showCoefficientsOfSelectedScale(object); }
    void onObjectChanged(ODBObject* object) override;
    void onNewCommand() override;
    void onDeleteCommand() override;

    CNumeratorList m_numerators;
    CDenumeratorList m_denominators;
    CScaleRatFuncList m_scales;

private:
    OmxCompuScalePtr currentScale();

    OmxCompuMethodPtr m_method;
    bool m_filled = false;
    DbManager* m_dbManager;
};
