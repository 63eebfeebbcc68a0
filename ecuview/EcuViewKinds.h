// Record kinds of the ECU view's tree items (CItemInfo::kind); its own kinds lie from the base variant
// root to the table group.
#pragma once

#include <cstdint>

#include "navigators/NodeKinds.h"

namespace ecukind {
constexpr uint32_t Element = 1, SidGroup = 312, Unassigned = 315, Summary = 316, BaseVariantRoot = 344,
                   EcuVariant = 345, FunctionalUnits = 346, ErrorMemory = 347, DtcSets = 348,
                   EnvDataDescs = 350, EnvDataObjects = 351, DiagnosticData = 352, Variants = 356,
                   TableGroup = 366;
// The Data Navigator's "Diagnostic services" kind: no ECU-view item has it, yet the view announces it
// like its own kinds.
constexpr uint32_t DiagServices = navkind::DiagServices;
// A single set of DTCs: only its help topic names it, no item of the kind is made.
constexpr uint32_t DtcSet = 349;
}  // namespace ecukind
