/*
 * Registers a creation callback for each of the two scripting objects with the class registry,
 * once per process. A callback makes a fresh object and lets answer() hand out the requested
 * interface.
 */
#include "platform/activescript/scrrun/scrrun.h"

#include "platform/ole/classreg.h"

#include <mutex>

namespace {

const CLSID kDictionaryClsid = ole::guidOf("{3C9E5D10-6A2F-4B7E-8C41-2F0D9B6A1E01}");
const CLSID kFileSystemClsid = ole::guidOf("{3C9E5D10-6A2F-4B7E-8C41-2F0D9B6A1E02}");

// Consumes the creation reference: after Release the caller's interface holds the only one, or the
// object is gone if QueryInterface refused.
HRESULT answer(IDispatch* made, REFIID riid, void** object)
{
    if (!made) return E_OUTOFMEMORY;
    HRESULT hr = made->QueryInterface(riid, object);
    made->Release();
    return hr;
}

}  // namespace

void registerScriptingRuntime()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ole::registerClass(kDictionaryClsid, u"Scripting.Dictionary",
                           [](REFIID riid, void** object) { return answer(scrrun::createDictionary(), riid, object); });
        ole::registerClass(kFileSystemClsid, u"Scripting.FileSystemObject",
                           [](REFIID riid, void** object) { return answer(scrrun::createFileSystemObject(), riid, object); });
    });
}
