// How the comparam pages create the value panel of a complex comparam's default value.
#pragma once

#include "editors/DialogBases.h"
#include "platform/orvadb/omx.h"

// The value panel over the values of the complex comparam's COMPLEX-PHYSICAL-DEFAULT-VALUE (none:
// an empty list) in the frame; the list lives only while the panel is created.
void createComplexDefaultValuePanel(CSubDlgFrame& frame, const OmxComplexComparamPtr& complex, DbManager* manager,
                                    bool readOnly);
