// The selections of the remaining reference kinds, one callable per selection, in the argument
// order the entry functions call them with. They are filled in where those selections are
// built; until then each answers false and writes nothing (tests set doubles).
#pragma once

#include <functional>
#include <vector>

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/classes.h"

class DbManager;

struct RefSelectors {
    std::function<bool(ODBObjectPtr context, OmxFlashdataPtr& target, DbManager*)> selectFlashData;
    std::function<bool(ODBObjectPtr context, OmxFunctionalGroupPtr& target, DbManager*)> selectFunctionalGroup;
    std::function<bool(ODBObjectPtr context, OmxInputParamPtr& target, CString& snRef, CString& snPathRef, DbManager*)>
        selectInParamIf;
    std::function<bool(ODBObjectPtr context, OmxOutputParamPtr& target, CString& snRef, CString& snPathRef, DbManager*)>
        selectOutParamIf;
    std::function<bool(ODBObjectPtr context, OmxParamPtr& target, CString& snRef, CString& snPathRef, DbManager*)> selectParam;
    std::function<bool(ODBObjectPtr context, OmxLogicalLinkPtr& target, DbManager*)> selectLogicalLink;
    std::function<bool(ODBObjectPtr context, OmxOdxCategoryPtr& target, CString& file, DbManager*)> selectOdxFileRef;
    std::function<bool(ODBObjectPtr context, OmxPhysicalDimensionPtr& target, DbManager*)> selectPhysicalDimension;
    std::function<bool(ODBObjectPtr context, OmxPhysicalVehicleLinkPtr& target, DbManager*)> selectPhysicalVehicleLink;
    std::function<bool(ODBObjectPtr context, OmxProtocolPtr& target, DbManager*, CString& snRef)> selectProtocol;
    std::function<bool(ODBObjectPtr context, OmxProtStackPtr& target, CString& snRef, DbManager*)> selectProtStack;
    // The protocol's stack offered from the COMPARAM-SPECs ticked in the page of the field.
    std::function<bool(ODBObjectPtr context, OmxProtStackPtr& target, CString& snRef, DbManager*, const char16_t* element,
                       const std::vector<ODBObjectPtr>& comparamSpecs)>
        selectProtStackOfProtocol;
    std::function<bool(ODBObjectPtr context, OmxSessionPtr& target, CString& snRef, DbManager*)> selectSession;
    std::function<bool(ODBObjectPtr context, OmxStatePtr& target, CString& snRef, DbManager*)> selectState;
    std::function<bool(ODBObjectPtr context, OmxStateTransitionPtr& target, DbManager*)> selectStateTransition;
    std::function<bool(ODBObjectPtr context, OmxStructurePtr& target, CString& snRef, DbManager*)> selectStructure;
    std::function<bool(ODBObjectPtr context, OmxTablePtr& target, CString& snRef, DbManager*)> selectTable;
    std::function<bool(ODBObjectPtr context, OmxTableRowPtr& target, CString& snRef, DbManager*)> selectTableRow;
    std::function<bool(ODBObjectPtr context, OmxTeamMemberPtr& target, DbManager*)> selectTeamMember;
    std::function<bool(ODBObjectPtr context, OmxUnitPtr& target, DbManager*)> selectUnit;
    std::function<bool(ODBObjectPtr context, OmxVariableGroupPtr& target, DbManager*)> selectVariableGroup;
};
RefSelectors& refSelectors();
