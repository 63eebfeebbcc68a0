#include "platform/bramkit/Version.h"

namespace Bramkit {

// Raised together with the interfaces of the wrapper: a changed interface needs a new number.
uint16_t Version::getUUIDVersion() { return 1; }
uint16_t Version::getUUIDRevision() { return 0; }
std::u16string Version::getJqvVersionString() { return u"9.8.0"; }

}  // namespace Bramkit
