// Names from outside (REST bodies, the diagnostic port) that must stay inside a folder.
#pragma once

#include <string>

namespace ryx_server {

// `folder`/`name` when the name is a relative one without ".." and NUL and, with every
// symbolic link in it followed (dangling ones too), lies inside `folder`; otherwise the
// empty text.
std::string containedPath(const std::string& folder, const std::string& name);

}  // namespace ryx_server
