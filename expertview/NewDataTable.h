// What the new-data command makes for each element class: where the element goes (the owners
// tried in order, the first present one decides), whether it gets the default name, and what
// overwriting an inherited element of the class makes. One table; the frame runs its rows.
#pragma once

#include <array>

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/omx.h"

class CExpertViewFrame;
class DbManager;

namespace expertview::newdata {

// What an owner is found from.
enum class Base : uint8_t {
    None, Layer, MultipleEcuJobSpec, ComparamSubset, EcuConfig, ComparamSpec, Flash, FunctionDictionary,
    VehicleInfoSpec, Pdx, AncestorVehicleInformation, AncestorEcuMem, AncestorConfigData, AncestorFunctionNode,
    // The element shown in the property pane, of class 382 (its dictionary holds the new one) or 383.
    CurrentFunctionNode, CurrentFunctionNodeGroup,
};

// An owner: its base, the single children below it that hold the list ("A/B", each made when
// missing), and the list (or single child) the element is made in.
struct Place {
    Base base = Base::None;
    const char* children = "";
    const char* member = "";
};

enum class Overwrite : uint8_t {
    No,                  // nothing is made
    LocalCopy,           // the current layer's local copy
    LocalCopyInDictionary,   // the same, only when the layer has its data dictionary
    DtcDop,              // local copy whose DTCs are then set to the source's, in order
};

// Classes whose row is more than a creation.
enum class Step : uint8_t {
    Create,
    DiagComm,            // new or a reference, asked first in plain creation
    DiagVariable,        // the same for diagnostic variables
    ComparamRef,         // made, then bound to a chosen comparam (also when overwriting)
    FunctionNodeChoice,  // a function node or a group, asked first
    EditContainer,       // the properties of the current location
    Silent,              // nothing, no message
};

struct Row {
    DbObjectClass cls;
    Step step;
    std::array<Place, 5> owners;
    bool named;
    Overwrite overwrite;
};

// The row of a class; null for a class the command cannot make.
const Row* rowOf(DbObjectClass cls);

// What the owners are found from when a row runs.
struct Facts {
    DbManager* manager = nullptr;
    OmxDiagLayerPtr layer;   // read at the start of the command
    const CExpertViewFrame* frame = nullptr;
};

// The element of class cls in the first present owner of the row; when named and the row says
// so, with the numbered default name of its list ("Table_1"). Null when no owner is present or
// the present one cannot make it.
ODBObjectPtr createByRow(const Row& row, const Facts& facts, DbObjectClass cls, bool named);
// The current layer's local copy of an inherited element by the row's overwrite entry; null
// for "no", without a current layer, or when the copy is refused. The copy has IDs of its own.
ODBObjectPtr overwriteByRow(const Row& row, const Facts& facts, ODBObject* source);

}  // namespace expertview::newdata
