// The page of a PHYSICAL-DIMENSION: its names, the seven exponents of the SI base quantities and
// a preview that writes the dimension as a fraction of the base units' symbols.
#pragma once

#include "editors/numeric/NumericFamilies.h"
#include "panels/ElementPage.h"

// The preview's two texts: numerator and denominator ("1" over a lone denominator).
struct DimensionFraction {
    CString numerator, denominator;
};
// Exponents in the preview's order: mass, length, time, temperature, current, luminous intensity,
// molar amount.
DimensionFraction dimensionFraction(const int32_t (&exponents)[7]);

class CPhysicalDimensionDialog : public CElementPage {
    DECLARE_DYNAMIC(CPhysicalDimensionDialog)
public:
    explicit CPhysicalDimensionDialog(const PropertyPageArgs& args);

    BOOL OnInitDialog() override;
    // Any change may be one of this dimension's exponents: the preview is built again.
    void onObjectChanged(ODBObject* object) override;
    // Sets the preview's texts from the exponents and lays the fraction out.
    void updateDimensionPreview();

    CStatic m_label, m_numerator, m_line, m_denominator;
    CSubDlgFrame m_nameFrame;
    CMassExpIntEditV<OmxPhysicalDimension> m_mass;
    CLengthExpIntEditV<OmxPhysicalDimension> m_length;
    CTimeExpIntEditV<OmxPhysicalDimension> m_time;
    CCurrentExpIntEditV<OmxPhysicalDimension> m_current;
    CTemperatureExpIntEditV<OmxPhysicalDimension> m_temperature;
    CMolarAmountExpIntEditV<OmxPhysicalDimension> m_molar;
    CLuminousIntensityExpIntEditV<OmxPhysicalDimension> m_luminous;

protected:
    void initPage() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Places numerator, line and denominator right of the label, centring the narrower text.
    void layoutFraction(bool noDenominator);
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};
