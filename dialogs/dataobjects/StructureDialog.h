// The page of a STRUCTURE: its naming, visibility, optional byte size and its parameters.
#pragma once

#include "editors/DbCheckBox.h"
#include "editors/numeric/NumericFamilies.h"
#include "panels/ElementPage.h"

class CStructureDialog : public CElementPage {
    DECLARE_DYNAMIC(CStructureDialog)
public:
    explicit CStructureDialog(const PropertyPageArgs& args);

    CSubDlgFrame m_nameFrame, m_paramsFrame;
    CIsVisibleCheckBoxV<OmxStructure> m_visible;
    CByteSizeUnsignedEditV<OmxStructure> m_byteSize;

protected:
    void initPage() override;
};
