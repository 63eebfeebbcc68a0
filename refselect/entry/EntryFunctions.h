// The "..." actions of the reference fields: each reads the current reference, runs the
// selection of its target kind and, on OK, writes the choice into the reference holder. All take
// (context, unused, holder, DbManager, element name) and return true on OK.
#pragma once

#include <vector>

#include "platform/orvadb/types.h"

class DbManager;

#define KELMOT_REF_ENTRY(Name) \
    bool Name(ODBObjectPtr context, void* unused, ODBReference* holder, DbManager* manager, const char16_t* element);
KELMOT_REF_ENTRY(editBaseVariantRef)
KELMOT_REF_ENTRY(editCompanyDataRef)
KELMOT_REF_ENTRY(editDtcDopRef)
KELMOT_REF_ENTRY(editDtcRef)
KELMOT_REF_ENTRY(editEnvDataDescRef)
KELMOT_REF_ENTRY(editEnvDataRef)
KELMOT_REF_ENTRY(editFlashDataRef)
KELMOT_REF_ENTRY(editFunctionalGroupRef)
KELMOT_REF_ENTRY(editLogicalLinkRef)
KELMOT_REF_ENTRY(editParamRef)
KELMOT_REF_ENTRY(editPhysicalDimensionRef)
KELMOT_REF_ENTRY(editPhysicalVehicleLinkRef)
KELMOT_REF_ENTRY(editProtStackRef)
KELMOT_REF_ENTRY(editProtocolRef)
KELMOT_REF_ENTRY(editSessionRef)
KELMOT_REF_ENTRY(editStateRef)
KELMOT_REF_ENTRY(editStateTransitionRef)
KELMOT_REF_ENTRY(editStructureRef)
KELMOT_REF_ENTRY(editTableRef)
KELMOT_REF_ENTRY(editTableRowRef)
KELMOT_REF_ENTRY(editTeamMemberRef)
KELMOT_REF_ENTRY(editUnitRef)
KELMOT_REF_ENTRY(editVariableGroupRef)
// Data objects, diag comms, flash and configuration references.
KELMOT_REF_ENTRY(editBasicStructureOrEnvDataDescRef)
KELMOT_REF_ENTRY(editDataObjectPropRef)
KELMOT_REF_ENTRY(editDataRecordRef)
KELMOT_REF_ENTRY(editDiagCommRef)
KELMOT_REF_ENTRY(editDynDefMessageRef)
KELMOT_REF_ENTRY(editDopBaseRef)
KELMOT_REF_ENTRY(editEcuMemRef)
KELMOT_REF_ENTRY(editIdentRef)
#undef KELMOT_REF_ENTRY

// The protocol's PROT-STACK, offered from the given COMPARAM-SPECs.
bool editProtStackRefHandMade(ODBObjectPtr context, void* unused, ODBReference* holder, DbManager* manager,
                              const char16_t* element, const std::vector<ODBObjectPtr>& comparamSpecs);

// The entry function of that name; false (nothing written) for a name without one.
bool editReferenceByName(const char16_t* entry, ODBObjectPtr context, ODBReference* holder, DbManager* manager,
                         const char16_t* element);
