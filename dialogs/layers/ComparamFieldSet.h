// The classification fields that a COMPARAM and a COMPLEX-COMPARAM page bind alike.
#pragma once

#include "dialogs/layers/resources/resource.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/text/AttributeFamilies.h"

// Subclassed and bound in this order: parameter class, standardisation level, display level, usage.
template <class T>
void bindClassificationFields(CWnd* page, T* element, bool readOnly, CParamClassStringEdit<T>& paramClass,
                              COmxStandardisationLevelCptypeCombo<T>& standardisation,
                              CDisplayLevelUnsignedEditV<T>& displayLevel, COmxUsageCpusageCombo<T>& usage) {
    paramClass.SubclassDlgItem(IDC_COMPARAM_PARAM_CLASS, page);
    paramClass.bindTyped(element, nullptr, readOnly);
    standardisation.SubclassDlgItem(IDC_COMPARAM_STANDARDISATION, page);
    standardisation.bindTyped(element, nullptr, readOnly);
    displayLevel.SubclassDlgItem(IDC_COMPARAM_DISPLAY_LEVEL, page);
    displayLevel.bindTyped(element, nullptr, readOnly);
    usage.SubclassDlgItem(IDC_COMPARAM_USAGE, page);
    usage.bindTyped(element, nullptr, readOnly);
}
