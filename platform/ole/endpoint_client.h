// The client side of the local automation endpoint (protocol: endpoint_wire.h): creates an
// object in another program and hands out proxy dispatch objects whose calls travel there.
// What CreateObject reaches for a class that is registered with a "LocalServer32" program and
// not served in this process.
//
// A proxy answers IUnknown and IDispatch (no type information); arguments passed by reference
// reach the server as values. Calls wait for their answer. Once the connection is gone every
// call answers RPC_E_DISCONNECTED. When the last proxy of a connection is released the server
// is told, the connection closes and the server program ends.
#pragma once

#include <string>
#include <vector>

#include "platform/ole/interfaces.h"

namespace ole {

// Starts command (the program and its own arguments) with "-Embedding" added and a fresh socket
// path in a private folder under the user's runtime folder, waits until it serves (startMs at
// most), and creates the class there (a ProgID or "{CLSID}"). CO_E_SERVER_EXEC_FAILURE when the
// program cannot be started or ends or does not serve in time.
HRESULT createLocalServerObject(const std::vector<std::string>& command, std::u16string_view classText,
                                IDispatch** object, int startMs = 30000);
// Creates the class at a server that already listens at socketPath.
HRESULT connectLocalServerObject(const std::string& socketPath, std::u16string_view classText, IDispatch** object);

// The class object of a class registered with "LocalServer32" (HKEY_CLASSES_ROOT\CLSID\{...}):
// each instance it makes starts the program once. REGDB_E_CLASSNOTREG when there is no such entry.
HRESULT getLocalServerClassObject(REFCLSID clsid, REFIID riid, void** object);

// The class a ProgID names in the registry store (HKEY_CLASSES_ROOT\<ProgID>\CLSID); false when
// it names none.
bool registeredClassOfProgID(std::u16string_view progId, CLSID* clsid);

// The process id of the program behind a proxy that createLocalServerObject made; 0 for any other.
int localServerProcessId(IDispatch* proxy);

}  // namespace ole
