// The generic yes/no query of an object: whether it holds anything.
#pragma once

class ODBObject;

namespace orvadb {

// Whether the object holds any attribute, reference or child; recursive: a child counts only
// when it holds something itself.
bool hasContent(const ODBObject* o, bool recursive);

}  // namespace orvadb
