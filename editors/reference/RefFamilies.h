// The ordinary reference families: one line per family (attribute, key text, entry function,
// target class) and one line per instance in the table below.
#pragma once

#include <tuple>

#include "editors/reference/RefEdit.h"
#include "editors/reference/RefSelection.h"
#include "platform/orvadb/orvadb.h"

// One use makes a traits struct and a field template that plugs it into CRefEditT. Member is
// pasted into the accessor names: DopRef with OmxParam calls getDopRef, getDopRefTarget and
// setDopRefTarget. The accessors are templates, so a missing one shows up as a compile error only
// when the family is instantiated for that element type. Key and Entry are plain text for the
// selection hook and are not checked by the compiler. Families may share an entry and class:
// KeyDopRef uses those of DataObjectPropRef. Each line but the last must end in a backslash, with
// nothing after it.
#define KELMOT_REF_FAMILY(Family, Member, Key, Entry, TargetClass)                              \
    struct Family##Traits {                                                                     \
        static constexpr const char16_t* kKey = Key;                                           \
        static constexpr const char16_t* kEntry = Entry;                                       \
        static constexpr DbObjectClass kTargetClass = TargetClass;                             \
        template <class T> static ODBReferencePtr holder(T& e) { return e.get##Member(); }     \
        template <class T> static ODBObjectPtr target(T& e) { return e.get##Member##Target(); } \
        template <class T> static void setTarget(T& e, ODBObject* o) { e.set##Member##Target(o); } \
    };                                                                                          \
    template <class T> class Family : public CRefEditT<T, Family##Traits> {};

// Data objects, structures, layers, protocols, vehicle and admin data.
KELMOT_REF_FAMILY(CBaseVariantRefRefCtrl, BaseVariantRef, u"BaseVariantRef", u"editBaseVariantRef", 47)
KELMOT_REF_FAMILY(CCompanyDataRefRefCtrl, CompanyDataRef, u"CompanyDataRef", u"editCompanyDataRef", 68)
KELMOT_REF_FAMILY(CDataObjectPropRefRefCtrl, DataObjectPropRef, u"DataObjectPropRef", u"editDataObjectPropRef", 44)
KELMOT_REF_FAMILY(CDefaultDataRecordRefRefCtrl, DefaultDataRecordRef, u"DefaultDataRecordRef", u"editDataRecordRef", 374)
KELMOT_REF_FAMILY(CDopBaseRefRefCtrl, DopBaseRef, u"DopBaseRef", u"editDopBaseRef", 20)
KELMOT_REF_FAMILY(CDopRefRefCtrl, DopRef, u"DopRef", u"editDopBaseRef", 20)
KELMOT_REF_FAMILY(CDtcDopRefRefCtrl, DtcDopRef, u"DtcDopRef", u"editDtcDopRef", 21)
KELMOT_REF_FAMILY(CDtcRefRefCtrl, DtcRef, u"DtcRef", u"editDtcRef", 100)
KELMOT_REF_FAMILY(CEnvDataDescRefRefCtrl, EnvDataDescRef, u"EnvDataDescRef", u"editEnvDataDescRef", 61)
KELMOT_REF_FAMILY(CEnvDataRefRefCtrl, EnvDataRef, u"EnvDataRef", u"editEnvDataRef", 85)
KELMOT_REF_FAMILY(CFunctResolutionLinkRefRefCtrl, FunctResolutionLinkRef, u"FunctResolutionLinkRef", u"editLogicalLinkRef", 40)
KELMOT_REF_FAMILY(CFunctionalGroupRefRefCtrl, FunctionalGroupRef, u"FunctionalGroupRef", u"editFunctionalGroupRef", 48)
KELMOT_REF_FAMILY(CKeyDopRefRefCtrl, KeyDopRef, u"KeyDopRef", u"editDataObjectPropRef", 44)
KELMOT_REF_FAMILY(CLogicalLinkRefRefCtrl, LogicalLinkRef, u"LogicalLinkRef", u"editLogicalLinkRef", 40)
KELMOT_REF_FAMILY(CParamRefRefCtrl, ParamRef, u"ParamRef", u"editParamRef", 16)
KELMOT_REF_FAMILY(CPhysResolutionLinkRefRefCtrl, PhysResolutionLinkRef, u"PhysResolutionLinkRef", u"editLogicalLinkRef", 40)
KELMOT_REF_FAMILY(CPhysicalDimensionRefRefCtrl, PhysicalDimensionRef, u"PhysicalDimensionRef", u"editPhysicalDimensionRef", 41)
KELMOT_REF_FAMILY(CPhysicalVehicleLinkRefRefCtrl, PhysicalVehicleLinkRef, u"PhysicalVehicleLinkRef", u"editPhysicalVehicleLinkRef", 39)
KELMOT_REF_FAMILY(CProtStackRefRefCtrl, ProtStackRef, u"ProtStackRef", u"editProtStackRef", 328)
KELMOT_REF_FAMILY(CProtocolRefRefCtrl, ProtocolRef, u"ProtocolRef", u"editProtocolRef", 45)
KELMOT_REF_FAMILY(CStructureRefRefCtrl, StructureRef, u"StructureRef", u"editStructureRef", 67)
KELMOT_REF_FAMILY(CTableRefRefCtrl, TableRef, u"TableRef", u"editTableRef", 160)
KELMOT_REF_FAMILY(CTableRowRefRefCtrl, TableRowRef, u"TableRowRef", u"editTableRowRef", 161)
KELMOT_REF_FAMILY(CTeamMemberRefRefCtrl, TeamMemberRef, u"TeamMemberRef", u"editTeamMemberRef", 118)
KELMOT_REF_FAMILY(CUnitRefRefCtrl, UnitRef, u"UnitRef", u"editUnitRef", 18)
// Communication objects, states, sessions and flash.
KELMOT_REF_FAMILY(CDiagCommRefRefCtrl, DiagCommRef, u"DiagCommRef", u"editDiagCommRef", 9)
KELMOT_REF_FAMILY(CReadDiagCommRefRefCtrl, ReadDiagCommRef, u"ReadDiagCommRef", u"editDiagCommRef", 9)
KELMOT_REF_FAMILY(CWriteDiagCommRefRefCtrl, WriteDiagCommRef, u"WriteDiagCommRef", u"editDiagCommRef", 9)
KELMOT_REF_FAMILY(CInParamIfRefRefCtrl, InParamIfRef, u"InParamIfRef", u"editParamRef", 16)
KELMOT_REF_FAMILY(CWriteDataRefRefCtrl, WriteDataRef, u"WriteDataRef", u"editParamRef", 16)
KELMOT_REF_FAMILY(COutParamIfRefRefCtrl, OutParamIfRef, u"OutParamIfRef", u"editParamRef", 16)
KELMOT_REF_FAMILY(CReadDataRefRefCtrl, ReadDataRef, u"ReadDataRef", u"editParamRef", 16)
KELMOT_REF_FAMILY(CIdentIfRefRefCtrl, IdentIfRef, u"IdentIfRef", u"editIdentRef", 128)
KELMOT_REF_FAMILY(CStateRefRefCtrl, StateRef, u"StateRef", u"editStateRef", 343)
KELMOT_REF_FAMILY(CSourceRefRefCtrl, SourceRef, u"SourceRef", u"editStateRef", 343)
KELMOT_REF_FAMILY(CTargetRefRefCtrl, TargetRef, u"TargetRef", u"editStateRef", 343)
KELMOT_REF_FAMILY(CStartStateRefRefCtrl, StartStateRef, u"StartStateRef", u"editStateRef", 343)
KELMOT_REF_FAMILY(CStateTransitionRefRefCtrl, StateTransitionRef, u"StateTransitionRef", u"editStateTransitionRef", 344)
KELMOT_REF_FAMILY(CDynDefMessageRefRefCtrl, DynDefMessageRef, u"DynDefMessageRef", u"editDynDefMessageRef", 14)
KELMOT_REF_FAMILY(CClearDynDefMessageRefRefCtrl, ClearDynDefMessageRef, u"ClearDynDefMessageRef", u"editDynDefMessageRef", 14)
KELMOT_REF_FAMILY(CReadDynDefMessageRefRefCtrl, ReadDynDefMessageRef, u"ReadDynDefMessageRef", u"editDynDefMessageRef", 14)
KELMOT_REF_FAMILY(CVariableGroupRefRefCtrl, VariableGroupRef, u"VariableGroupRef", u"editVariableGroupRef", 165)
KELMOT_REF_FAMILY(CSessionRefRefCtrl, SessionRef, u"SessionRef", u"editSessionRef", 111)
KELMOT_REF_FAMILY(CEcuMemRefRefCtrl, EcuMemRef, u"EcuMemRef", u"editEcuMemRef", 109)
KELMOT_REF_FAMILY(CFlashdataRefRefCtrl, FlashdataRef, u"FlashdataRef", u"editFlashDataRef", 113)

// The four alternative parameter references of a POS-RESPONSE-SUPPRESSABLE; the field works on
// the one in use (the first SNREF or SNPATHREF in the order first, fourth, second, third).
struct SuppressableParamRefTraits {
    // The inherited runSelection passes this one key for whichever of the four references is in
    // use. What tells them apart for the selection hook is the holder passed along with it, not
    // the key.
    static constexpr const char16_t* kKey = u"SuppressableParamRef";
    // The same entry serves the ParamRef, InParamIfRef, OutParamIfRef, ReadDataRef and
    // WriteDataRef families. It travels to the installed hook as text, so a changed spelling still
    // compiles and has to match what the hook knows.
    static constexpr const char16_t* kEntry = u"editParamRef";
    // Needed only by goToReference, and there only when the reference has no resolved target: the
    // manager then gets the short name text together with this class to search for. With a
    // resolved target the element is selected directly and the class plays no part.
    static constexpr DbObjectClass kTargetClass = eOmxClass_Param;
    // 1 first (CODED-CONST), 2 second (VALUE), 4 third (PHYS-CONST), 8 fourth (TABLE-KEY); 0 none.
    static int inUse(OmxPosResponseSuppressable& e);
    // Null when none of the four is given by name; the field then shows an empty text, since
    // fieldText accepts a null holder. The inherited bind keeps the result in referenceHolder for
    // selection and clearing, while showing and following the reference ask again each time.
    static ODBReferencePtr holder(OmxPosResponseSuppressable& e);
    // Reads the target of the reference in use, for example getValueRefTarget when inUse gives 2.
    // A null result makes the inherited go-to methods fall back on the holder, so an unresolved
    // name can still be handed to the manager.
    static ODBObjectPtr target(OmxPosResponseSuppressable& e);
    // Writes to one reference only and leaves the other three as they are. With the table key and
    // the value both given by name, inUse gives 8, so clearing sets the table key's target to null
    // and does not touch the value. The choice is made once, before the write, so a kind that
    // changes through the write cannot redirect it. With none in use the call has no effect: it
    // does not pick a reference by itself.
    static void setTarget(OmxPosResponseSuppressable& e, ODBObject* o);
};
// Written out by hand because the traits choose among four attributes, which the one-attribute
// macro cannot express. T has to be usable as an OmxPosResponseSuppressable, since the traits take
// that type and not a template parameter. Binding, clearing, showing and following are inherited
// unchanged.
template <class T>
class CParamSuppressableRefRefCtrl : public CRefEditT<T, SuppressableParamRefTraits> {
public:
    // The ordinary selection sets the committing flag, so change notices during its write are
    // ignored and the text is fetched once afterwards. Here the flag stays unset: a notice for the
    // bound element refreshes the field while the write is still running, and one more refresh
    // follows at the end. Clearing keeps the guard. The "this->" is required, because names from a
    // base class that depends on T are not found without it.
    void selectReference() override { this->selectUnguarded(); }
};

using ReferenceInstanceTable = std::tuple<
    CBaseVariantRefRefCtrl<OmxComponentConnector>, CBaseVariantRefRefCtrl<OmxGroupMember>,
    CBaseVariantRefRefCtrl<OmxLogicalLink>, CBaseVariantRefRefCtrl<OmxValidBaseVariant>,
    CCompanyDataRefRefCtrl<OmxCompanyDocInfo>, CCompanyDataRefRefCtrl<OmxCompanyRevisionInfo>,
    CDataObjectPropRefRefCtrl<OmxComparam>, CDataObjectPropRefRefCtrl<OmxConfigIdItem>,
    CDataObjectPropRefRefCtrl<OmxDataIdItem>, CDataObjectPropRefRefCtrl<OmxDetermineNumberOfItems>,
    CDataObjectPropRefRefCtrl<OmxDynEndDopRef>, CDataObjectPropRefRefCtrl<OmxOptionItem>,
    CDataObjectPropRefRefCtrl<OmxSwitchKey>, CDataObjectPropRefRefCtrl<OmxSystemItem>,
    CDefaultDataRecordRefRefCtrl<OmxConfigRecord>,
    CDopBaseRefRefCtrl<OmxInputParam>, CDopBaseRefRefCtrl<OmxOutputParam>, CDopBaseRefRefCtrl<OmxNegOutputParam>,
    CDopRefRefCtrl<OmxParam>,
    CDtcDopRefRefCtrl<OmxDtcConnector>, CDtcRefRefCtrl<OmxDtcConnector>,
    CEnvDataDescRefRefCtrl<OmxEnvDataConnector>, CEnvDataRefRefCtrl<OmxEnvDataConnector>,
    CFunctResolutionLinkRefRefCtrl<OmxGroupMember>, CFunctionalGroupRefRefCtrl<OmxLogicalLink>,
    CKeyDopRefRefCtrl<OmxTable>, CLogicalLinkRefRefCtrl<OmxFunctionDiagCommConnector>,
    CParamRefRefCtrl<OmxEnvDataDesc>, CParamSuppressableRefRefCtrl<OmxPosResponseSuppressable>,
    CPhysResolutionLinkRefRefCtrl<OmxGroupMember>, CPhysicalDimensionRefRefCtrl<OmxUnit>,
    CPhysicalVehicleLinkRefRefCtrl<OmxLogicalLink>,
    CProtStackRefRefCtrl<OmxComparamRef>, CProtStackRefRefCtrl<OmxLogicalLink>, CProtocolRefRefCtrl<OmxComparamRef>,
    CStructureRefRefCtrl<OmxCase>, CStructureRefRefCtrl<OmxDefaultCase>,
    CTableRefRefCtrl<OmxParam>, CTableRefRefCtrl<OmxTableRowConnector>,
    CTableRowRefRefCtrl<OmxParam>, CTableRowRefRefCtrl<OmxTableRowConnector>,
    CTeamMemberRefRefCtrl<OmxCompanyDocInfo>, CTeamMemberRefRefCtrl<OmxDocRevision>,
    CUnitRefRefCtrl<OmxDataObjectProp>, CUnitRefRefCtrl<OmxFunctionInParam>, CUnitRefRefCtrl<OmxFunctionOutParam>,
    CDiagCommRefRefCtrl<OmxCommRelation>, CDiagCommRefRefCtrl<OmxFunctionDiagCommConnector>,
    CDiagCommRefRefCtrl<OmxIdentDesc>, CDiagCommRefRefCtrl<OmxMatchingBaseVariantParameter>,
    CDiagCommRefRefCtrl<OmxMatchingParameter>, CDiagCommRefRefCtrl<OmxSessionDesc>,
    CDiagCommRefRefCtrl<OmxSubComponentParamConnector>, CDiagCommRefRefCtrl<OmxTableDiagCommConnector>,
    CReadDiagCommRefRefCtrl<OmxReadDiagCommConnector>, CWriteDiagCommRefRefCtrl<OmxWriteDiagCommConnector>,
    CInParamIfRefRefCtrl<OmxFunctionInParam>, CInParamIfRefRefCtrl<OmxPreConditionStateRef>,
    CInParamIfRefRefCtrl<OmxReadParamValue>, CInParamIfRefRefCtrl<OmxStateTransitionRef>,
    CInParamIfRefRefCtrl<OmxWriteParamValue>, CWriteDataRefRefCtrl<OmxWriteDiagCommConnector>,
    COutParamIfRefRefCtrl<OmxFunctionOutParam>, COutParamIfRefRefCtrl<OmxIdentDesc>,
    COutParamIfRefRefCtrl<OmxMatchingBaseVariantParameter>, COutParamIfRefRefCtrl<OmxMatchingComponent>,
    COutParamIfRefRefCtrl<OmxMatchingParameter>, CReadDataRefRefCtrl<OmxReadDiagCommConnector>,
    CIdentIfRefRefCtrl<OmxIdentDesc>, CStateRefRefCtrl<OmxPreConditionStateRef>,
    CSourceRefRefCtrl<OmxStateTransition>, CTargetRefRefCtrl<OmxStateTransition>,
    CStartStateRefRefCtrl<OmxStateChart>, CStateTransitionRefRefCtrl<OmxStateTransitionRef>,
    CDynDefMessageRefRefCtrl<OmxDynIdDefModeInfo>, CClearDynDefMessageRefRefCtrl<OmxDynIdDefModeInfo>,
    CReadDynDefMessageRefRefCtrl<OmxDynIdDefModeInfo>, CVariableGroupRefRefCtrl<OmxDiagVariable>,
    CSessionRefRefCtrl<OmxSessionDesc>, CEcuMemRefRefCtrl<OmxEcuMemConnector>, CFlashdataRefRefCtrl<OmxDatablock>>;
