/*
 * Deletes the owned path on destruction, as a folder or as a file; an empty path deletes nothing.
 */
#include "document/TemporaryPath.h"

#include "platform/bramkit/Bramkit.h"

TemporaryPath::~TemporaryPath() {
    if (m_path.IsEmpty()) return;
    const std::string path = m_path.ToUtf8();
    if (Bramkit::FileTool::isDirectoryPathValid(path))
        Bramkit::FileTool::removeDir(path);
    else
        Bramkit::FileTool::removeFile(path);
}
