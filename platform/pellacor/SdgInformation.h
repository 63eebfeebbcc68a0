// The SD attributes an authoring rule set expects of an element kind: read from the file
// "SdAttributes.txt" of the active rule set's folder, one record a line:
// kind;flag;path;SI (UTF-8, "#" starts a comment line). The program names the folder once, at start.
#pragma once

#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxstr.h"

struct SdAttribs {
    uint32_t flag = 0;
    CString path;   // the SDG path ("Caption\" per level)
    CString si;
};

class CSdgInformation {
public:
    // The active rule set's folder, or empty when no rule set is active.
    using RuleSetFolder = CString (*)();
    static void setRuleSetFolder(RuleSetFolder folder);

    // Appends the records of the kind (compared case-insensitively); false when the folder or
    // its file is missing or unreadable, true otherwise (also with no record of the kind).
    bool GetSDsInfo(LPCTSTR elementKind, CArray<SdAttribs, const SdAttribs&>& records);
};
