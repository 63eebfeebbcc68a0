// Creatable classes: ProgID and CLSID entries and the class objects that make instances
// (what CreateObject and CoCreateInstance reach). Entries live for the process.
#pragma once
#include "platform/ole/interfaces.h"
#include <cstddef>
#include <functional>

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL = CLSCTX_SERVER | CLSCTX_INPROC_HANDLER;

// Every instance is made in this process; the flags are kept for the callers' sake only.
constexpr DWORD REGCLS_SINGLEUSE = 0;
constexpr DWORD REGCLS_MULTIPLEUSE = 1;
constexpr DWORD REGCLS_MULTI_SEPARATE = 2;

HRESULT CoInitialize(void* reserved);
void CoUninitialize();
HRESULT OleInitialize(void* reserved);
void OleUninitialize();
void* CoTaskMemAlloc(size_t bytes);
void CoTaskMemFree(void* p);

// Unknown ProgIDs answer CO_E_CLASSSTRING; ProgIDs compare without case.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
// The ProgID in memory from CoTaskMemAlloc; REGDB_E_CLASSNOTREG when the class has none.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD flags, DWORD* cookie);
HRESULT CoRevokeClassObject(DWORD cookie);
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID riid, void** object);
// REGDB_E_CLASSNOTREG when no class object is registered; aggregation is not offered.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object);
// Objects here are always running.
HRESULT OleRun(IUnknown* object);

namespace ole {

// The registry entries of a class: its ProgID and, optionally, a version-independent one
// that names the same class.
HRESULT registerProgID(std::u16string_view progId, REFCLSID clsid, std::u16string_view versionIndependent = {});
HRESULT unregisterProgID(std::u16string_view progId);

// Makes a new instance and answers the asked interface of it.
using ClassCreator = std::function<HRESULT(REFIID riid, void** object)>;
// A class object over a creator function, for CoRegisterClassObject.
ComPtr<IClassFactory> makeClassFactory(ClassCreator create);
// Both entries and a class object at once; answers the class object's cookie (0 on failure).
DWORD registerClass(REFCLSID clsid, std::u16string_view progId, ClassCreator create);

// What the script language's CreateObject does: ProgID to class, instance, IDispatch.
HRESULT createObject(std::u16string_view progId, IDispatch** object);

}  // namespace ole
