// The utility library's version numbers that other libraries take over: the type library of
// the database wrapper carries getUUIDVersion() as its major and getUUIDRevision() as its minor
// version, so a script host finds it by the numbers of the library it was built with.
#pragma once

#include <cstdint>
#include <string>

namespace Bramkit {

class Version {
public:
    static uint16_t getUUIDVersion();
    static uint16_t getUUIDRevision();
    // The program's version and build as "major.minor.build", the text a new document revision
    // names as its tool's version.
    static std::u16string getJqvVersionString();
};

}  // namespace Bramkit
