#include "panels/PanelSelectors.h"

PanelSelectors& panelSelectors() {
    static PanelSelectors selectors;
    return selectors;
}

namespace {
template <class F, class... A>
bool callInstalled(const F& f, A&&... args) {
    return f ? f(std::forward<A>(args)...) : false;
}
}  // namespace

bool callSelectRequest(ODBObject* context, OmxRequestPtr& target, DbManager* manager) {
    return callInstalled(panelSelectors().selectRequest, context, target, manager);
}
bool callSelectPosResponse(ODBObject* context, OmxPosResponsePtr& target, DbManager* manager) {
    return callInstalled(panelSelectors().selectPosResponse, context, target, manager);
}
bool callSelectNegResponse(ODBObject* context, OmxNegResponsePtr& target, DbManager* manager) {
    return callInstalled(panelSelectors().selectNegResponse, context, target, manager);
}
bool callSelectDtc(ODBObject* context, OmxDtcPtr& target, CString& shortName, DbManager* manager) {
    return callInstalled(panelSelectors().selectDtc, context, target, shortName, manager);
}
bool callSelectLibrary(ODBObject* owner, OmxLibraryPtr& library, const CString& current, DbManager* manager) {
    return callInstalled(panelSelectors().selectLibrary, owner, library, current, manager);
}
bool callSelectDatablock(ODBObject* session, ODBObjectPtr& datablock, DbManager* manager) {
    return callInstalled(panelSelectors().selectDatablock, session, datablock, manager);
}
