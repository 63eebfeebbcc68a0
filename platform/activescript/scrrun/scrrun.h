// The scripting runtime objects macros create by ProgID: "Scripting.Dictionary" and
// "Scripting.FileSystemObject" (with its File, Folder, collection and TextStream objects).
#pragma once
#include "platform/ole/interfaces.h"

// Registers both ProgIDs with the class registry; further calls do nothing.
void registerScriptingRuntime();

namespace scrrun {

// New instances, one reference held by the caller.
IDispatch* createDictionary();
IDispatch* createFileSystemObject();

}  // namespace scrrun
