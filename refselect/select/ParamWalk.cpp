/*
 * Finds which parameter the current reference texts name while collecting the texts to offer. The
 * caller sets up a Walk with both texts and calls stateStyle or paramStyle for a list; each adds
 * new names to items, collects nested paths and updates match. seen, items and match live on
 * between calls, so the caller decides when to empty them. The running path is extended for each
 * parameter and cut back before the next.
 */
#include "refselect/select/ParamWalk.h"

#include "platform/orvadb/layers.h"
#include "platform/orvadb/orvadb.h"
#include "refselect/collect/ContainerCollectors.h"
#include "refselect/select/ParamSelections.h"

void clearWideStringMap(WideStringMap& map) { WideStringMap().swap(map); }

namespace paramwalk {

CString nameOf(const ODBObjectPtr& o) { return o ? CString(o->getShortName()) : CString(); }

// After the last "."; the whole text when it has none or its only one leads.
CString lastPart(const CString& text) {
    const int dot = text.ReverseFind(u'.');
    return dot <= 0 ? text : text.Mid(dot + 1);
}

std::vector<ODBObjectPtr> params(const ODBObjectPtr& holder, const char* member) {
    std::vector<ODBObjectPtr> out;
    if (!holder) return out;
    for (ODBObjectPtr& p : listItems(holder.get(), member))
        if (p) out.push_back(std::move(p));
    return out;
}

OmxDiagLayerPtr layerOf(const ODBObjectPtr& o) { return OmxDiagLayerPtr(o ? orvadb::owningLayer(o.get()) : nullptr); }

void presetSnRefOrPath(SelectReferenceDlg& dlg, const CString& snRef, const CString& snPathRef) {
    SelectionPreset preset;
    preset.refText = snRef;
    preset.pathText = snPathRef;
    preset.kind = snRef.IsEmpty() && !snPathRef.IsEmpty() ? SelectReferenceDlg::kSnPathRef : SelectReferenceDlg::kSnRef;
    presetSelection(dlg, preset);
}

namespace {

// Keeps the trailing dot, so an item text can be appended directly: L.C.P gives L.C., and a text
// without a dot gives an empty string.
CString front(const CString& path) { return path.Left(path.ReverseFind(u'.') + 1); }

}  // namespace

void Walk::stateStyle(const std::vector<ODBObjectPtr>& list, CString* path, bool lastPartOnly,
                      const OmxDiagLayerPtr& layer) {
    for (const ODBObjectPtr& q : list) {
        const CString name = nameOf(q);
        if (path) *path += CString(u".") + name;
        if (!lookupWideStringMap(seen, name)) {
            // An equal short name replaces an earlier match, while a full path fills match only if
            // it is still null.
            if (!snRef.IsEmpty() && snRef == name) match = q;
            if (!snPathRef.IsEmpty()) {
                if (!path || lastPartOnly) {
                    if (lastPart(snPathRef) == name) match = q;
                } else if (snPathRef == *path && !match) {
                    match = q;
                }
            }
            SelectTreeItem item{q, name};
            items.Add(item);
            wideStringMapAt(seen, name);
        }
        if (layer) CollectParameterPaths(q, items, seen, name, layer);
        if (path) {
            if (!match) {
                // Item texts are relative to the folder, so the head is put in front: path L.C.P
                // and item P.X give L.C.P.X. The loop runs to its end, so that a full path found
                // later replaces a match by last part.
                const CString head = front(*path);
                for (INT_PTR i = 0; i < items.GetSize(); ++i) {
                    const CString candidate = head + items[i].text;
                    if (candidate == snPathRef) match = items[i].object;
                    if (!match && lastPart(candidate) == snRef) match = items[i].object;
                }
            }
            *path = path->Left(path->ReverseFind(u'.'));
        }
    }
}

void Walk::paramStyle(const std::vector<ODBObjectPtr>& list, CString& path, bool gated, const OmxDiagLayerPtr& layer) {
    for (const ODBObjectPtr& q : list) {
        const CString name = nameOf(q);
        path += CString(u".") + name;
        const bool fresh = !lookupWideStringMap(seen, name);
        if (gated) {
            if (fresh) {
                if (!snRef.IsEmpty() && snRef == name) match = q;
                else if (!snPathRef.IsEmpty() && snPathRef == path && !match) match = q;
            }
        } else {
            // Ungated, a name offered before is compared too: if response R1 gave P, the path
            // L.C.R2.P still finds the P of R2. The full path replaces an earlier match, the short
            // name does not.
            if (snPathRef == path) match = q;
            if (!match && snRef == name) match = q;
        }
        if (fresh) {
            SelectTreeItem item{q, name};
            items.Add(item);
            wideStringMapAt(seen, name);
        }
        if (layer) CollectParameterPaths(q, items, seen, name, layer);
        if (!match) {
            const CString head = front(path);
            // Unlike in stateStyle, the first item that fits by path or by last part ends the
            // search.
            for (INT_PTR i = 0; i < items.GetSize() && !match; ++i)
                if (head + items[i].text == snPathRef || lastPart(items[i].text) == snRef) match = items[i].object;
        }
        path = path.Left(path.ReverseFind(u'.'));
    }
}

}  // namespace paramwalk
