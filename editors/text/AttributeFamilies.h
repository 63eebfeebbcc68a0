// The plain attribute-text families of administrative data, files, code and technical strings,
// and every instance of their tables.
#pragma once

#include <tuple>

#include "editors/Attributes.h"
#include "editors/TextEdit.h"

// Each alias in this group fixes the accessor argument of CStringEditT and leaves the element
// class open, so one family can serve several classes: CStateStringEdit<OmxXdoc> is the very type
// CStringEditT<OmxXdoc, AttrState>. The accessor decides which attribute is read and written.
// Being aliases, these names cannot be specialised or forward declared as classes; behaviour of
// its own needs a derived class, as CDynIdStringEdit below shows.
template <class T> using CCategoryStringEdit = CStringEditT<T, AttrCategory>;
template <class T> using CMimeTypeStringEdit = CStringEditT<T, AttrMimeType>;
template <class T> using CCreatorStringEdit = CStringEditT<T, AttrCreator>;
// Dates take the same plain text path as the other attributes here: the alias adds no parsing and
// no format check. The same holds for CDateStringEdit.
template <class T> using CCreationDateStringEdit = CStringEditT<T, AttrCreationDate>;
template <class T> using CLanguageStringEdit = CStringEditT<T, AttrLanguage>;
// Not interchangeable with CRevisionStringEdit further down: this one goes through
// AttrRevisionLabel and is listed for the two revision elements, the other through AttrRevision
// and is listed for OmxLibrary and OmxProgCode.
template <class T> using CRevisionLabelStringEdit = CStringEditT<T, AttrRevisionLabel>;
template <class T> using CStateStringEdit = CStringEditT<T, AttrState>;
template <class T> using CDateStringEdit = CStringEditT<T, AttrDate>;
template <class T> using CToolStringEdit = CStringEditT<T, AttrTool>;
template <class T> using CChangeStringEdit = CStringEditT<T, AttrChange>;
template <class T> using CReasonStringEdit = CStringEditT<T, AttrReason>;
template <class T> using CDocLabelStringEdit = CStringEditT<T, AttrDocLabel>;
// The number is edited as text, so the alias brings no numeric conversion and no choice of
// hexadecimal or binary display.
template <class T> using CNumberStringEdit = CStringEditT<T, AttrNumber>;
template <class T> using CPositionStringEdit = CStringEditT<T, AttrPosition>;
template <class T> using CPublisherStringEdit = CStringEditT<T, AttrPublisher>;
template <class T> using CUrlStringEdit = CStringEditT<T, AttrUrl>;
// The eight aliases from here to CHomepageStringEdit are listed in the table for OmxTeamMember
// alone. Editors of all eight can be bound to one and the same element; they differ just in the
// accessor, so a mixed-up alias still compiles and edits the wrong attribute.
template <class T> using CDepartmentStringEdit = CStringEditT<T, AttrDepartment>;
template <class T> using CAddressStringEdit = CStringEditT<T, AttrAddress>;
// Zip, phone and fax stay text as well; no number conversion is added here that could drop a
// leading zero.
template <class T> using CZipStringEdit = CStringEditT<T, AttrZip>;
template <class T> using CCityStringEdit = CStringEditT<T, AttrCity>;
template <class T> using CPhoneStringEdit = CStringEditT<T, AttrPhone>;
template <class T> using CFaxStringEdit = CStringEditT<T, AttrFax>;
template <class T> using CEmailStringEdit = CStringEditT<T, AttrEmail>;
template <class T> using CHomepageStringEdit = CStringEditT<T, AttrHomepage>;
// Code file, encryption, syntax, revision and entry point form a set that the table lists for both
// OmxLibrary and OmxProgCode. A further class that is to use the set needs the members behind all
// five accessors.
template <class T> using CCodeFileStringEdit = CStringEditT<T, AttrCodeFile>;
template <class T> using CEncryptionStringEdit = CStringEditT<T, AttrEncryption>;
template <class T> using CSyntaxStringEdit = CStringEditT<T, AttrSyntax>;
template <class T> using CRevisionStringEdit = CStringEditT<T, AttrRevision>;
template <class T> using CEntrypointStringEdit = CStringEditT<T, AttrEntrypoint>;
// The family with the largest number of element classes in the table, twelve in all. They need no
// common base for it: the accessor is a compile-time argument and the class is the template's
// parameter.
template <class T> using CSemanticStringEdit = CStringEditT<T, AttrSemantic>;
template <class T> using CSysparamStringEdit = CStringEditT<T, AttrSysparam>;
// A value edited as bare text, without a DOP or coded type to choose a control by; values that
// depend on a type are handled by the typed value editors instead.
template <class T> using CValueStringEdit = CStringEditT<T, AttrValue>;
template <class T> using CExpectedValueStringEdit = CStringEditT<T, AttrExpectedValue>;
template <class T> using CParamClassStringEdit = CStringEditT<T, AttrParamClass>;
template <class T> using CDefModeStringEdit = CStringEditT<T, AttrDefMode>;
template <class T> using CPartnumberStringEdit = CStringEditT<T, AttrPartnumber>;
template <class T> using CRelationTypeStringEdit = CStringEditT<T, AttrRelationType>;
template <class T> using CRuleStringEdit = CStringEditT<T, AttrRule>;
template <class T> using CUserSelectionStringEdit = CStringEditT<T, AttrUserSelection>;
// Key label and structure label are both listed for OmxTable, so two editors on the same table
// element differ in the accessor alone.
template <class T> using CKeyLabelStringEdit = CStringEditT<T, AttrKeyLabel>;
template <class T> using CStructLabelStringEdit = CStringEditT<T, AttrStructLabel>;
template <class T> using CDisplayNameStringEdit = CStringEditT<T, AttrDisplayName>;
template <class T> using CMethodStringEdit = CStringEditT<T, AttrMethod>;
template <class T> using COriginStringEdit = CStringEditT<T, AttrOrigin>;
template <class T> using CTypeStringEdit = CStringEditT<T, AttrType>;
template <class T> using CChecksumAlgStringEdit = CStringEditT<T, AttrChecksumAlg>;

// The SUPPORTED-DYN-ID's own text: given by value, cleared with no text, not refreshed on a relabel.
class CDynIdStringEdit : public CStringEditT<OmxSupportedDynId, AttrDynId> {
public:
    // The cast makes the null a text pointer, which settles the setter overload and passes no text
    // instead of an empty string. An unbound editor stores nothing.
    void clear() override {
        if (boundObject) guardedWrite([&] { boundObject->setDynId(static_cast<const char16_t*>(nullptr)); });
    }
    // The empty body replaces the inherited reaction, so after a relabel the shown text stays
    // until some other path refreshes it.
    void onObjectRelabelled(ODBObject*) override {}
};

using AttributeStringInstanceTable = std::tuple<
    CCategoryStringEdit<OmxAblock>,
    CMimeTypeStringEdit<OmxFile>,
    CCreatorStringEdit<OmxFile>,
    CCreationDateStringEdit<OmxFile>,
    CLanguageStringEdit<OmxAdminData>,
    CRevisionLabelStringEdit<OmxDocRevision>,
    CRevisionLabelStringEdit<OmxCompanyRevisionInfo>,
    CStateStringEdit<OmxDocRevision>,
    CStateStringEdit<OmxCompanyRevisionInfo>,
    CStateStringEdit<OmxXdoc>,
    CDateStringEdit<OmxDocRevision>,
    CDateStringEdit<OmxXdoc>,
    CToolStringEdit<OmxDocRevision>,
    CChangeStringEdit<OmxModification>,
    CReasonStringEdit<OmxModification>,
    CDocLabelStringEdit<OmxCompanyDocInfo>,
    CNumberStringEdit<OmxXdoc>,
    CPositionStringEdit<OmxXdoc>,
    CPublisherStringEdit<OmxXdoc>,
    CUrlStringEdit<OmxXdoc>,
    CDepartmentStringEdit<OmxTeamMember>,
    CAddressStringEdit<OmxTeamMember>,
    CZipStringEdit<OmxTeamMember>,
    CCityStringEdit<OmxTeamMember>,
    CPhoneStringEdit<OmxTeamMember>,
    CFaxStringEdit<OmxTeamMember>,
    CEmailStringEdit<OmxTeamMember>,
    CHomepageStringEdit<OmxTeamMember>,
    CCodeFileStringEdit<OmxLibrary>,
    CCodeFileStringEdit<OmxProgCode>,
    CEncryptionStringEdit<OmxLibrary>,
    CEncryptionStringEdit<OmxProgCode>,
    CSyntaxStringEdit<OmxLibrary>,
    CSyntaxStringEdit<OmxProgCode>,
    CRevisionStringEdit<OmxLibrary>,
    CRevisionStringEdit<OmxProgCode>,
    CEntrypointStringEdit<OmxLibrary>,
    CEntrypointStringEdit<OmxProgCode>,
    CSemanticStringEdit<OmxConfigIdItem>,
    CSemanticStringEdit<OmxDataIdItem>,
    CSemanticStringEdit<OmxOptionItem>,
    CSemanticStringEdit<OmxSystemItem>,
    CSemanticStringEdit<OmxLogicalLink>,
    CSemanticStringEdit<OmxMultipleEcuJob>,
    CSemanticStringEdit<OmxReadParamValue>,
    CSemanticStringEdit<OmxWriteParamValue>,
    CSemanticStringEdit<OmxStateChart>,
    CSemanticStringEdit<OmxSubComponent>,
    CSemanticStringEdit<OmxTableDiagCommConnector>,
    CSemanticStringEdit<OmxTableRow>,
    CSysparamStringEdit<OmxSystemItem>,
    CValueStringEdit<OmxPreConditionStateRef>,
    CValueStringEdit<OmxStateTransitionRef>,
    CExpectedValueStringEdit<OmxMatchingParameter>,
    CExpectedValueStringEdit<OmxMatchingBaseVariantParameter>,
    CExpectedValueStringEdit<OmxMatchingComponent>,
    CParamClassStringEdit<OmxComparam>,
    CParamClassStringEdit<OmxComplexComparam>,
    CDefModeStringEdit<OmxDynIdDefModeInfo>,
    CPartnumberStringEdit<OmxSessionDesc>,
    CRelationTypeStringEdit<OmxCommRelation>,
    CRelationTypeStringEdit<OmxRelatedDiagCommRef>,
    CRuleStringEdit<OmxDataRecord>,
    CRuleStringEdit<OmxItemValue>,
    CUserSelectionStringEdit<OmxDataformat>,
    CKeyLabelStringEdit<OmxTable>,
    CStructLabelStringEdit<OmxTable>,
    CDisplayNameStringEdit<OmxUnit>,
    CMethodStringEdit<OmxExternalAccessMethod>,
    COriginStringEdit<OmxSwVariable>,
    CTypeStringEdit<OmxDatablock>,
    CChecksumAlgStringEdit<OmxChecksum>,
    CDynIdStringEdit>;
