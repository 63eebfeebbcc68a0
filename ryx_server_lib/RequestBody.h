// What the control routes read of a JSON body: one member of the top object, or that member of
// each object of the top array. The body is read through once, its nesting bounded as the JSON
// library bounds it, and nothing else of it is kept: a body of a megabyte of empty objects costs
// no tree of them. A member that is an object or an array is kept as an empty one of its kind,
// which is all that its truth value or its text needs.
#pragma once

#include <picojson.h>

#include <functional>
#include <string>
#include <vector>

namespace ryx_server {

enum class BodyRead { Read, NotJson, WrongKind };

// The member `key` of the body's top object into `member`. NotJson when the body is no JSON (a
// syntax error, nested deeper than 100 levels, a number out of range; text after the first
// value is not read); WrongKind when it is,
// but not an object or without such a member. Of a key given twice the last counts.
BodyRead bodyMember(const std::string& body, const std::string& key, picojson::value& member);

// Hands the member `key` of each element of the body's top array to `each`, in order, as the
// parse reaches it: nothing of the list is kept. NotJson when the body is no JSON; WrongKind
// when it is, but not an array, or an element is no object or has no such member (`each` is
// called for no element after that one).
BodyRead forEachBodyMember(const std::string& body, const std::string& key,
                           const std::function<void(const picojson::value&)>& each);

}  // namespace ryx_server
