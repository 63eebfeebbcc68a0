// Type libraries in a text format of our own (".tlb" files written by writeTypeLib), loaded
// by path, registered by library id and version, and looked up again by both.
//
// Format, one item a line, '#' starts a comment, strings in double quotes with \" and \\:
//   kelmot-typelib 1
//   library {LIBID} 8.0 Name ["doc"]
//   type dispatch|interface|coclass|enum|module|record|alias {GUID} Name ["doc"]
//     func <id> method|get|put|putref Name <result VT> <optional count> [<VT>:<param>]...
//     const Name <VT> <value>           (enum and module constants; strings quoted)
//     implements {GUID}                 (coclass)
#pragma once
#include "platform/ole/typeinfo.h"

enum REGKIND { REGKIND_DEFAULT = 0, REGKIND_REGISTER = 1, REGKIND_NONE = 2 };

// TYPE_E_CANTLOADLIBRARY when the file cannot be read, TYPE_E_UNSUPFORMAT when it is not a type
// library of ours, TYPE_E_INVDATAREAD when it is damaged.
HRESULT LoadTypeLib(LPCOLESTR path, ITypeLib** lib);
HRESULT LoadTypeLibEx(LPCOLESTR path, REGKIND kind, ITypeLib** lib);
// Records the library under its id and version with the path it was loaded from.
HRESULT RegisterTypeLib(ITypeLib* lib, LPCOLESTR fullPath, LPCOLESTR helpDir);
HRESULT UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid);
// The registered library of that id with the same major version and at least that minor
// version (the highest such); TYPE_E_LIBNOTREGISTERED when there is none.
HRESULT LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, ITypeLib** lib);
HRESULT QueryPathOfRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, BSTR* path);

namespace ole {

std::string formatTypeLib(const TypeLibDesc& lib);
// error (optional) receives the line and what is wrong with it.
HRESULT parseTypeLib(std::string_view text, std::shared_ptr<TypeLibDesc>& out, std::string* error = nullptr);
HRESULT writeTypeLib(const TypeLibDesc& lib, std::u16string_view path);
HRESULT readTypeLib(std::u16string_view path, std::shared_ptr<TypeLibDesc>& out, std::string* error = nullptr);

// "I4" <-> VT_I4; false for an unknown name.
std::string varTypeName(VARTYPE vt);
bool varTypeOfName(std::string_view name, VARTYPE& vt);

}  // namespace ole
