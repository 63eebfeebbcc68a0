// Every named grid class of the element dialogs, one line each in GridClasses.def.
#pragma once

#include "editors/DbControl.h"
#include "lists/DbGridCtrl.h"
#include "platform/orvadb/omx.h"

// Each has a run-time class of its name: the commands and the document tell the lists apart by it.
#define GRID_CLASS(Name, Parent, Child, ...)                                   \
    class Name : public CDbGridCtrl<Omx##Parent##Ptr, Omx##Child##Ptr> {       \
        DECLARE_DYNAMIC(Name)                                                  \
    public:                                                                    \
        const grid::Spec& gridSpec() const override {                          \
            static constexpr grid::Spec spec{__VA_ARGS__};                     \
            return spec;                                                       \
        }                                                                      \
    };
#include "lists/GridClasses.def"
#undef GRID_CLASS

// The scale grid also hands its cell editors the scale of the current row, so that a field
// of a sub-element the scale lacks can create it there.
class ScaleList : public CDbGridCtrl<OmxCompuInternalToPhysPtr, OmxCompuScalePtr>, public CVDlgCtrlParent {
    DECLARE_DYNAMIC(ScaleList)
public:
    const grid::Spec& gridSpec() const override {
        static constexpr grid::Spec spec{.holdNotifications = true};
        return spec;
    }
    // Columns 7 to 9: the offset, factor or denominator coefficient (with the coefficients before
    // it); 10: the inverse value; other columns: the scale itself.
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl*) override {
        const int row = getCurrentRow();
        out = row >= 0 ? getRowObject(row) : ODBObjectPtr();
        OmxCompuScalePtr scale(out);
        const CColumnItemData* column = getColumnData(getCurrentColumn());
        if (!scale || !column || column->columnId < 7 || column->columnId > 10) return out;
        if (column->columnId == 10) {
            out = scale->getOrCreateCompuInverseValue();
            return out;
        }
        OmxCompuRationalCoeffsPtr coeffs = scale->getOrCreateCompuRationalCoeffs();
        out = ODBObjectPtr();
        if (!coeffs) return out;
        if (column->columnId == 9) {
            if (coeffs->getDenominatorsCount() == 0) coeffs->appendDenominators();
            out = coeffs->getDenominators(0);
            return out;
        }
        const uint32_t index = column->columnId == 7 ? 0 : 1;
        while (coeffs->getNumeratorsCount() <= index) coeffs->appendNumerators();
        out = coeffs->getNumerators(index);
        return out;
    }
};
