/*
 * Gathers the values an element already has and builds the value panel over them, once for a
 * complex comparam's defaults and once for a reference.
 */
#include "dialogs/layers/BaseValueHost.h"

#include "dialogs/layers/BaseValueDialog.h"
#include "dialogs/layers/ValueAccess.h"
#include "dialogs/layers/resources/resource.h"

void createComplexDefaultValuePanel(CSubDlgFrame& frame, const OmxComplexComparamPtr& complex, DbManager* manager,
                                    bool readOnly) {
    CArray<OmxBaseValuePtr, OmxBaseValuePtr> values;
    // A null complex comparam or a missing default value leaves the list empty.
    if (complex)
        if (OmxComplexPhysicalDefaultValuePtr set = complex->getComplexPhysicalDefaultValue())
            for (uint32_t i = 0; i < set->getComplexValuesCount(); ++i)
                values.Add(OmxBaseValuePtr(set->getComplexValues(i).object()));
    frame.createSubDialog(new CBaseValueDialog(&values, ODBObjectPtr(complex.object()), manager, readOnly),
                          IDD_BASE_VALUE, readOnly);
}

CBaseValueDialog* newReferenceValuePanel(ODBObject* reference, DbManager* manager, bool readOnly) {
    CArray<OmxBaseValuePtr, OmxBaseValuePtr> values;
    if (OmxBaseValuePtr value = valueaccess::referenceValue(reference)) values.Add(value);
    // The panel isn't attached to a frame here; that is left to the caller.
    return new CBaseValueDialog(&values, ODBObjectPtr(reference), manager, readOnly);
}
