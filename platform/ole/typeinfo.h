// Descriptions of types and type libraries, and ITypeInfo/ITypeLib objects built from them.
#pragma once
#include "platform/ole/olevariant.h"
#include <memory>
#include <vector>

namespace ole {

struct FuncInfo {
    std::u16string name;
    MEMBERID id = MEMBERID_NIL;
    INVOKEKIND kind = INVOKE_FUNC;
    std::vector<std::u16string> params;
    std::vector<VARTYPE> paramTypes;  // VT_VARIANT where not given
    SHORT optional = 0;               // trailing optional parameters; -1: the last takes any number
    VARTYPE result = VT_EMPTY;        // VT_EMPTY: no result
    std::u16string doc;
};

struct ConstInfo {
    std::u16string name;
    COleVariant value;
};

struct TypeDesc {
    std::u16string name;
    GUID guid;
    TYPEKIND kind = TKIND_DISPATCH;
    std::vector<FuncInfo> funcs;
    std::vector<ConstInfo> consts;  // enumerations and modules
    std::vector<GUID> interfaces;   // the interfaces a coclass implements, the default first
    std::u16string doc;
};

struct TypeLibDesc {
    GUID libid;
    WORD major = 1;
    WORD minor = 0;
    LCID lcid = 0;
    std::u16string name;
    std::u16string doc;
    std::vector<std::shared_ptr<const TypeDesc>> types;
};

// The objects answer their descriptions; the library's types answer the library as their container.
ComPtr<ITypeInfo> makeTypeInfo(std::shared_ptr<const TypeDesc> type);
ComPtr<ITypeLib> makeTypeLib(std::shared_ptr<const TypeLibDesc> lib);
// The description behind an ITypeLib made here; null for any other.
std::shared_ptr<const TypeLibDesc> typeLibDescOf(ITypeLib* lib);

// Every constant of the library's enumerations and modules, for scripts that use them by name.
std::vector<ConstInfo> typeLibConstants(ITypeLib* lib);

}  // namespace ole
