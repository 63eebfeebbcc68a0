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

// The columns a list of scales begins with: label, its TI, description, the limits and their
// interval types.
void addScaleColumns(CEditListControl& list, bool readOnly, DbManager* manager);

// The coefficient lists' set-up, fill (coeffs may be null) and index texts.
void setupCoefficientList(CEditListControl& list, DbManager* manager, const char16_t* name, bool readOnly);
void writeExponentTexts(CEditListControl& list);
// The New and Delete of one coefficient list over the scale: New appends a coefficient (the
// coefficients created when absent) and makes it current; Delete removes a selected coefficient
// that is the last one at that moment and sets any other to 0.
void appendCoefficient(CEditListControl& numerators, CEditListControl& denominators, OmxCompuScale* scale, bool numerator);
void deleteCoefficients(CEditListControl& list, OmxCompuScale* scale, bool numerator);

// What the single-scale and rational-function panels share: one scale of the method with its
// two limit panels; the scale is made on the first input and goes when it holds nothing.
class CScaleWithLimitsPanel : public CSubDialog, public CVDlgCtrlParent {
public:
    void enableControls(int) override {}
    // The emptied value leaves a scale that holds nothing: the scale goes, and the fields let go.
    bool onControlCleared(CDbControl* control) override;

    OmxCompuScale* scale() const { return m_scale.get(); }

    CSubDlgFrame m_upperFrame, m_lowerFrame;
    CLimitDialog* m_upper = nullptr;
    CLimitDialog* m_lower = nullptr;

protected:
    CScaleWithLimitsPanel(OmxCompuScalePtr scale, OmxCompuMethodPtr method, DbManager* manager, bool readOnly);
    // The limit panels in the frames 1382 and 1380, over the scale's limits.
    void createLimitPanels();
    bool ensureScale();
    bool writable() const;
    // The limit a limit panel's field asks for (the scale made first); false for other fields.
    bool limitFor(CDbControl* control, ODBObjectPtr& out);
    virtual void releaseFields() = 0;

    OmxCompuScalePtr m_scale;
    OmxCompuMethodPtr m_method;
    DbManager* m_dbManager;
};

class CCompuMethodScaleDialog : public CScaleWithLimitsPanel {
public:
    // scale may be null; method is the host's compu method.
    CCompuMethodScaleDialog(OmxCompuScalePtr scale, DbManager* manager, OmxCompuMethodPtr method, bool readOnly);
    ~CCompuMethodScaleDialog() override;

    BOOL OnInitDialog() override;
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl* control) override;

    CContentDoubleEditV<OmxV> m_offset, m_factor, m_denominator;
    CVDoubleEditV<OmxCompuInverseValue> m_inverse;

protected:
    void releaseFields() override;

private:
    void layOut();
};

class CCompuMethodRatFuncDialog : public CScaleWithLimitsPanel {
public:
    CCompuMethodRatFuncDialog(OmxCompuMethodPtr method, OmxCompuScalePtr scale, DbManager* manager, bool readOnly);
    ~CCompuMethodRatFuncDialog() override;

    BOOL OnInitDialog() override;
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl* control) override;

    void onObjectChanged(ODBObject* object) override;
    void onNewCommand() override;
    void onDeleteCommand() override;

    CNumeratorList m_numerators;
    CDenumeratorList m_denominators;
    CVDoubleEditV<OmxCompuInverseValue> m_inverse;

protected:
    void releaseFields() override { m_inverse.store(nullptr); }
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
