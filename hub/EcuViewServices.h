// What the ECU view asks of the application shell, and the build of its tree that the document
// runs when it refreshes the ECU view; the shell installs them (unset: the answer in brackets).
#pragma once

#include <functional>

#include "platform/win32/windef.h"

class CECUViewTree;
class ODBObject;

struct EcuViewShellServices {
    // Takes the main frame's switch-ECU request: true once after a request [false].
    std::function<bool()> takeSwitchEcuRequest;
    // The active authoring rule set's 160 x 40 image, a new bitmap the caller deletes [none].
    std::function<HBITMAP()> loadRuleSetImage;
    // Fills the categories of the base variant and its ECU variants after the tree's root items,
    // selecting the item of the ECU-view path [nothing].
    std::function<void(CECUViewTree*, ODBObject* baseVariant)> buildTree;
};
EcuViewShellServices& ecuViewShellServices();
