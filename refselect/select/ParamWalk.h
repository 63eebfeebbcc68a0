// Steps the parameter selections share: the preset and write-back of a short-name or path
// reference, and the walk over one message's parameters that offers each text once.
#pragma once

#include <vector>

#include "platform/orvadb/orvadb.h"
#include "refselect/collect/ParameterPaths.h"
#include "refselect/select/SelectionRun.h"

namespace paramwalk {

CString nameOf(const ODBObjectPtr& o);
CString lastPart(const CString& text);
std::vector<ODBObjectPtr> params(const ODBObjectPtr& holder, const char* member = "Params");
OmxDiagLayerPtr layerOf(const ODBObjectPtr& o);

// SNREF text first, else the SNPATHREF text as it came, else SNREF with no text.
void presetSnRefOrPath(SelectReferenceDlg& dlg, const CString& snRef, const CString& snPathRef);

// Runs the dialog; on OK a null target and the texts the mode and kind give.
template <class TargetPtr>
bool runParamSelection(SelectReferenceDlg& dlg, TargetPtr& target, CString& snRef, CString& snPathRef) {
    SelectionOutcome outcome;
    if (!runSelection(dlg, outcome)) return false;
    target = TargetPtr();
    if (outcome.writesRefText) snRef = outcome.refText;
    if (outcome.writesPathText) snPathRef = outcome.pathText;
    return true;
}

// fn for each positive response of the service, with the response on folders and its short name
// on path meanwhile.
template <class Fn>
void eachPosResponse(const ODBObjectPtr& service, std::vector<ODBObjectPtr>& folders, CString& path, Fn fn) {
    OmxDiagServicePtr s(service);
    for (uint32_t i = 0, n = s ? s->getPosResponseRefsCount() : 0; i < n; ++i) {
        ODBObjectPtr response = s->getPosResponseRefsTarget(i);
        if (!response) continue;
        folders.push_back(response);
        path += CString(u".") + nameOf(response);
        fn(response);
        folders.pop_back();
        path = path.Left(path.ReverseFind(u'.'));
    }
}

// One walk over the parameters of messages: texts offered so far, the items of the current
// folder and the parameter the current texts name.
struct Walk {
    const CString& snRef;
    const CString& snPathRef;
    WideStringMap seen;
    SelectTreeItemArray items;
    ODBObjectPtr match;

    Walk(const CString& ref, const CString& pathRef) : snRef(ref), snPathRef(pathRef) {}
    ~Walk() { seen.clear(); }
    // The parameters of a request, job, response or structure as text items with their nested
    // paths. path: the running dotted text (null: none is kept, the SNPATHREF's last part is
    // compared instead). lastPartOnly: the SNPATHREF's last part against the short name even
    // with a running path.
    void stateStyle(const std::vector<ODBObjectPtr>& list, CString* path, bool lastPartOnly,
                    const OmxDiagLayerPtr& layer);
    // As stateStyle, with the comparison of responses and suppressable references: gated
    // decides whether the name checks wait for a text not offered yet.
    void paramStyle(const std::vector<ODBObjectPtr>& list, CString& path, bool gated, const OmxDiagLayerPtr& layer);
};

}  // namespace paramwalk
