// Registry calls over the layer's own store: one file per hive in the folder named by
// KELMOT_REGISTRY_DIR, else "$XDG_CONFIG_HOME/kelmot/registry" (XDG_CONFIG_HOME defaults to
// ~/.config). A hive is read once into memory; every change is written through at once, to a
// temporary file that then replaces the hive file, so a crash never leaves half a file.
// Key and value names are case-insensitive and keep the case they were created with.
#pragma once

#include <string>

#include "platform/win32/windef.h"

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000003u)))
#define HKEY_CURRENT_CONFIG (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000005u)))

typedef DWORD REGSAM;
typedef struct SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

constexpr DWORD REG_NONE = 0, REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4,
    REG_DWORD_LITTLE_ENDIAN = 4, REG_DWORD_BIG_ENDIAN = 5, REG_LINK = 6, REG_MULTI_SZ = 7,
    REG_QWORD = 11, REG_QWORD_LITTLE_ENDIAN = 11;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0, REG_OPTION_VOLATILE = 1;
constexpr DWORD REG_CREATED_NEW_KEY = 1, REG_OPENED_EXISTING_KEY = 2;
constexpr REGSAM KEY_QUERY_VALUE = 0x0001, KEY_SET_VALUE = 0x0002, KEY_CREATE_SUB_KEY = 0x0004,
    KEY_ENUMERATE_SUB_KEYS = 0x0008, KEY_NOTIFY = 0x0010, KEY_CREATE_LINK = 0x0020,
    KEY_WOW64_64KEY = 0x0100, KEY_WOW64_32KEY = 0x0200, KEY_READ = 0x20019, KEY_WRITE = 0x20006,
    KEY_EXECUTE = 0x20019, KEY_ALL_ACCESS = 0xF003F;

// Subkey paths use "\" between levels; a null or empty subkey opens the key itself.
LONG RegOpenKeyEx(HKEY key, LPCTSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegCreateKeyEx(HKEY key, LPCTSTR subKey, DWORD reserved, LPTSTR keyClass, DWORD options,
                    REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                    LPDWORD disposition);
// Windows' rules: a null data pointer asks for the size; a buffer too small gives
// ERROR_MORE_DATA with the needed size; an absent value gives ERROR_FILE_NOT_FOUND.
LONG RegQueryValueEx(HKEY key, LPCTSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                     LPDWORD dataSize);
// Strings are stored as UTF-16 bytes with their terminating zero, as the caller passes them.
LONG RegSetValueEx(HKEY key, LPCTSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                   DWORD dataSize);
LONG RegDeleteValue(HKEY key, LPCTSTR valueName);
// Deletes a key that has no subkeys.
LONG RegDeleteKey(HKEY key, LPCTSTR subKey);
LONG RegCloseKey(HKEY key);

namespace kelmot::registry {
// The folder the hive files are in now (the environment is read at every call).
std::string storeFolder();
// Forgets what was read, so that the next call reads the files again (as a new process would).
void reloadStore();
}  // namespace kelmot::registry
