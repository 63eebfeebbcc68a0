/*
 * Turns database elements into the one-line texts that list fields show, and sends clicks and
 * typed characters on such a field to editList instead of the edit control. The text functions
 * wrap the raw element in a typed pointer, collect names or values from it and mostly join them
 * with joinTexts. The busses line builds on collectRelatedLayers, which walks the vehicle
 * information of the whole database to find the links of one layer.
 */
#include "editors/list/ListEdit.h"

#include <unordered_set>

#include "editors/EditorServices.h"
#include "hub/LayerWalks.h"

IMPLEMENT_DYNAMIC(CListEdit, CEdit)

BEGIN_MESSAGE_MAP(CListEdit, CEdit)
    ON_WM_LBUTTONDOWN()
    ON_WM_CHAR()
    ON_WM_RBUTTONDOWN()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CListEdit::~CListEdit() { destroyView(); }

void CListEdit::OnLButtonDown(UINT, CPoint) { editList(); }
void CListEdit::OnChar(UINT, UINT, UINT) { editList(); }
void CListEdit::OnRButtonDown(UINT, CPoint) {}
// Swallowed so that keys the edit handles here, such as Delete, cannot alter the text; characters
// still arrive through OnChar.
void CListEdit::OnKeyDown(UINT, UINT, UINT) {}

// The window test comes before GetStyle, which needs an existing window.
bool CListEdit::isFieldReadOnly() const {
    return readOnly || isManagerBlocked() || (GetSafeHwnd() && (GetStyle() & ES_READONLY));
}

// The role dialog is an optional service: without one the result is false, which the caller takes
// as nothing changed.
bool editRolesList(ODBObject* element, DbManager* manager, bool readOnly) {
    return editorServices().editRolesList && editorServices().editRolesList(element, manager, readOnly);
}

CString joinTexts(const std::vector<CString>& texts, const char16_t* separator) {
    CString line;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i) line += separator;
        line += texts[i];
    }
    return line;
}

CString rolesText(ODBObject* element) {
    CString line;
    // Each role is quoted and followed by two blanks, the last one too, so the line ends in
    // blanks.
    auto add = [&](const auto& owner) {
        for (uint32_t i = 0; i < owner->getRolesCount(); ++i)
            line += CString(u"\"") + CString(owner->getRoles(i)->getContent()) + u"\"  ";
    };
    if (OmxTeamMemberPtr m{ODBObjectPtr(element)}) add(m);
    else if (OmxCompanyDataPtr c{ODBObjectPtr(element)}) add(c);
    return line;
}

CString ecuProtocolsText(ODBObject* layer) {
    std::vector<CString> names;
    LayerList protocols;
    collectInheritedProtocols(OmxDiagLayerPtr(layer), protocols);
    for (INT_PTR i = 0; i < protocols.GetSize(); ++i) names.emplace_back(protocols[i].object()->getShortName());
    return joinTexts(names, u"; ");
}

std::vector<ODBObjectPtr> collectRelatedLayers(ODBObject* layer, ODBObject* databaseRoot) {
    std::vector<ODBObjectPtr> links;
    OmxKelmotDbPtr root{ODBObjectPtr(databaseRoot)};
    if (!layer || !root) return links;
    // Links name the ECU by its base variant: an ECU variant stands for the first base variant it inherits.
    ODBObjectPtr base;
    // The loop stops at the first parent that is a base variant; parents of other kinds are passed
    // over.
    if (OmxBaseVariantPtr bv{ODBObjectPtr(layer)}) base = bv.object();
    else if (OmxEcuVariantPtr ev{ODBObjectPtr(layer)})
        for (uint32_t p = 0; p < ev->getParentRefsCount() && !base; ++p)
            if (OmxBaseVariantPtr parent{ev->getParentRefs(p)->getTargetTarget()}) base = parent.object();
    if (!base) return links;
    std::unordered_set<uint32_t> seen;
    for (uint32_t s = 0; s < root->getVehicleInfoSpecsCount(); ++s) {
        OmxVehicleInfoSpecPtr vehicles = root->getVehicleInfoSpecs(s);
        for (uint32_t v = 0; v < vehicles->getVehicleInformationsCount(); ++v) {
            OmxVehicleInformationPtr info = vehicles->getVehicleInformations(v);
            for (uint32_t i = 0; i < info->getLogicalLinksCount(); ++i) {
                OmxLogicalLinkPtr link = info->getLogicalLinks(i);
                // The id goes into the set only after the target matches, so a link met twice is
                // added once.
                if (link->getBaseVariantRefTarget().get() == base.get() && seen.insert(link.object()->getId()).second)
                    links.emplace_back(link.object());
            }
        }
    }
    return links;
}

CString bussesText(ODBObject* layer, ODBObject* databaseRoot) {
    std::vector<CString> names;
    for (ODBObjectPtr& l : collectRelatedLayers(layer, databaseRoot)) {
        OmxLogicalLinkPtr link{l};
        // A link without a resolved bus adds nothing, while two links on one bus name it twice,
        // since only links are made unique.
        if (ODBObjectPtr bus = link->getPhysicalVehicleLinkRefTarget()) names.emplace_back(bus->getShortName());
    }
    return joinTexts(names, u"; ");
}

CString ecuVariantPatternText(ODBObject* ecuVariant) {
    std::vector<CString> values;
    OmxEcuVariantPtr ev{ODBObjectPtr(ecuVariant)};
    if (!ev) return CString();
    for (uint32_t p = 0; p < ev->getEcuVariantPatternsCount(); ++p) {
        OmxEcuVariantPatternPtr pattern = ev->getEcuVariantPatterns(p);
        // Patterns are flattened: one expecting 1 and 2 and another expecting 3 give "1; 2; 3".
        for (uint32_t m = 0; m < pattern->getMatchingParametersCount(); ++m)
            values.emplace_back(pattern->getMatchingParameters(m)->getExpectedValue());
    }
    return joinTexts(values, u"; ");
}

CString protocolRefText(ODBObject* comparamRef) {
    OmxComparamRefPtr r{ODBObjectPtr(comparamRef)};
    return r ? CString(r->getProtocolRef()->getSnRef()) : CString();
}
