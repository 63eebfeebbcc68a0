// When the Expert-View frame offers its commands: one table of (command, rule), every fact read
// at the moment of the test.
#pragma once

#include "platform/win32/windef.h"

class CCmdUI;
class CKelEdiXDoc;
class CWnd;
class CLocationTree;

namespace expertview {

enum class Rule {
    Copy, Cut, Paste, New, Delete, AddComplexValueStructure, SetComplexDefaultValue, DiagLayerContainer,
    EditLayer, RemoveLayer, EcuConfig, Flash, FunctionDictionary, MultipleEcuJobSpec, VehicleInfoSpec, Pdx,
    LayerWizard, NewUnit, CopyDop, CopyRequest, CopyResponse, CopyService, CopyUnit, VariantWizard, NewContainer,
    Disabled,
};

// The rule of a command of the frame's table; false for a command the table does not hold.
bool ruleOf(UINT id, Rule& rule);

// What a rule reads: the frame's document and Category Navigator, the focus window.
struct CommandFacts {
    CKelEdiXDoc* document = nullptr;
    CLocationTree* locations = nullptr;
    CWnd* focus = nullptr;
};
bool isEnabled(Rule rule, const CommandFacts& facts);

// Not read-only and no import or export of the document running.
bool isEditable(const CKelEdiXDoc* document);
// The focus tests of New and Delete.
bool focusAllowsNew(CWnd* focus);
bool focusAllowsDelete(CWnd* focus);

}  // namespace expertview
