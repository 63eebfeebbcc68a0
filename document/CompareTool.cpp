#include "document/CompareTool.h"

#include <unistd.h>

#include "hub/DbManager.h"
#include "platform/bramkit/Bramkit.h"
#include "platform/mfc/afxwin.h"
#include "platform/orvadb/odb.h"
#include "platform/win32/process.h"

namespace {
std::string u8(const CString& s) { return s.ToUtf8(); }
}  // namespace

std::string compareToolPath() {
    const Bramkit::PathString folder(Bramkit::SystemInformation::getBinaryPath());
    std::string program = folder.combine("Vistrup.exe").str();
    if (::access(program.c_str(), X_OK) != 0) program = folder.combine("Vistrup").str();
    return program;
}

bool startCompareTool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{compareToolPath()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return win32::startDetachedProcess(argv);
}

void compareObjectsExternally(DbManager* manager, const CString& leftPath, const CString& rightPath) {
    ODB* db = manager ? manager->getDatabase() : nullptr;
    if (!db) return;
    // A path text with blanks stays one argument.
    if (!startCompareTool({"/d", u8(CString(db->getFilePath())), u8(leftPath), u8(rightPath)}))
        AfxMessageBox(u"Failed to compare the two objects!", MB_OK);
}
