// The object clipboard as the Data Navigator uses it: Ctrl+C copies the current element,
// Ctrl+V pastes into the current target. The clipboard installs its operations at start-up;
// unset, copy and paste do nothing.
#pragma once

#include <functional>

class DbManager;
class ODBObject;

struct NavigatorClipboard {
    // add: append to the clipboard's entries instead of replacing them.
    std::function<void(DbManager*, ODBObject* element, bool add)> copy;
    std::function<void(DbManager*)> paste;
};
NavigatorClipboard& navigatorClipboard();
