// How the comparam pages create the value panel of a complex comparam's default value or of a
// comparam reference's value.
#pragma once

#include "editors/DialogBases.h"
#include "platform/orvadb/omx.h"

class CBaseValueDialog;

// The value panel over the values of the complex comparam's COMPLEX-PHYSICAL-DEFAULT-VALUE (none:
// an empty list) in the frame; the list lives only while the panel is created.
void createComplexDefaultValuePanel(CSubDlgFrame& frame, const OmxComplexComparamPtr& complex, DbManager* manager,
                                    bool readOnly);
// A new value panel of a COMPARAM-REF or LINK-COMPARAM-REF: its value as the list's only entry,
// none while it has no value (the panel then shows the default structure).
CBaseValueDialog* newReferenceValuePanel(ODBObject* reference, DbManager* manager, bool readOnly);
