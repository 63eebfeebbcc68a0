// The dotted short-name paths of parameters: the parameters reachable below a parameter through
// structures, multiplexers, fields and tables, and the parameters of a service's request or
// responses (or a job's parameters) as text items of the selection dialog. Also the protocols of
// a layer's parent hierarchy and the function nodes of a list.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "hub/LayerWalks.h"
#include "refselect/dialog/SelectReferenceDlg.h"

// The texts offered so far in one walk, compared exactly.
using WideStringMap = std::unordered_set<std::u16string>;
bool lookupWideStringMap(const WideStringMap& map, const CString& text);
void wideStringMapAt(WideStringMap& map, const CString& text);

// Text items (parameter, path) for the parameters below the object, whose own path is path.
// Data objects, tables and rows named by short name are looked up in the layer.
void CollectParameterPaths(ODBObjectPtr object, SelectTreeItemArray& items, WideStringMap& seen, const CString& path,
                           OmxDiagLayerPtr layer);
// The parameters of a service's request (below the folders path, service, request) or a job's
// input parameters (below path, job). Returns the candidate the current SNREF or SNPATHREF text
// (or, for a job, the job name) names; the folder path is as it was on return.
ODBObjectPtr addRequestParamItems(OmxDiagLayerPtr layer, ODBObjectPtr diagComm, CString path, CString snRef,
                                  CString snPathRef, CString jobName, SelectReferenceDlg& dlg,
                                  std::vector<ODBObjectPtr>& folderPath, WideStringMap& seen);
// The parameters of the positive responses of the service named diagCommName (or of that job's
// output parameters); nothing for another name.
ODBObjectPtr addResponseParamItems(ODBObjectPtr diagComm, CString path, CString snRef, CString snPathRef,
                                   CString diagCommName, SelectReferenceDlg& dlg,
                                   std::vector<ODBObjectPtr>& folderPath, WideStringMap& seen);

using ProtocolList = CArray<OmxProtocolPtr, OmxProtocolPtr&>;
// The layer itself when it is a protocol, else the protocols among its parents, recursively;
// a protocol reached along several paths is listed each time.
void collectParentProtocols(OmxDiagLayerPtr layer, ProtocolList& protocols);
// The function nodes of the holder's list and, recursively, their own sub-nodes.
void collectFunctionNodes(ODBObjectPtr holder, std::vector<ODBObjectPtr>& nodes);
