// The unit and unit group pages over the real somersault data: its base variant's unit spec,
// lookups of units and groups by name, and the check list's rows as text.
#pragma once

#include <string>
#include <vector>

#include "dataobject_fixture.h"
#include "dialogs/dataobjects/UnitMembership.h"

namespace unitpagetest {

using doptest::u8;

// "name [x]" or "name [ ]" per row, in list order.
inline std::vector<std::string> checkRows(CMembershipCheckList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetItemCount(); ++i)
        out.push_back(u8(list.GetItemText(i, 0)) + (list.GetCheck(i) ? " [x]" : " [ ]"));
    return out;
}

inline int rowOf(CMembershipCheckList& list, const char* name) {
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (u8(list.GetItemText(i, 0)) == name) return i;
    return -1;
}

// The short names of the units a group refers to, in its order.
inline std::vector<std::string> unitRefs(const OmxUnitGroupPtr& group) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < group->getUnitRefsCount(); ++i) {
        OmxUnitPtr unit(group->getUnitRefsTarget(i));
        out.push_back(unit ? u8(CString(unit->getShortName())) : std::string("?"));
    }
    return out;
}

struct UnitPagesFixture : doptest::DataObjectPages {
    ODBObject* base = nullptr;
    OmxUnitSpecPtr unitSpec;

    // The somersault base variant and its unit unitSpec; false when the data is absent.
    bool loadSomersault() {
        if (!importSomersault()) return false;
        baseLayer = somersaultLayer(u"BaseVariant", u"somersault_base_variant");
        base = baseLayer.get();
        OmxDiagDataDictionarySpecPtr dd = base ? OmxDiagLayerPtr(base)->getDiagDataDictionarySpec() : OmxDiagDataDictionarySpecPtr();
        unitSpec = dd ? dd->getUnitSpec() : OmxUnitSpecPtr();
        if (!unitSpec) ADD_FAILURE() << "the somersault base variant and its UNIT-SPEC were not read";
        return bool(unitSpec);
    }
    OmxUnitPtr unit(const char16_t* name) { return unitSpec->findUnits(name); }
    // A comparam subset of the package by short name.
    OmxComparamSubsetPtr subsetNamed(const char16_t* name) { return root()->findComparamSubsets(name); }
    OmxUnitGroupPtr group(const char16_t* name) { return unitSpec->findUnitGroups(name); }
    void TearDown() override {
        unitSpec = OmxUnitSpecPtr();
        baseLayer = ODBObjectPtr();
        doptest::DataObjectPages::TearDown();
    }
    ODBObjectPtr baseLayer;
};

}  // namespace unitpagetest
