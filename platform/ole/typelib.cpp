/*
 * Writes type descriptions as lines of text, reads them back, and keeps a table of the libraries
 * registered in this process. Writer and parser share the name tables and quoting rules at the
 * top, so a change of syntax has to be made on both sides. Loading goes from file to text to words
 * to a TypeLibDesc, which makeTypeLib then wraps in an ITypeLib. The registry is a map in memory
 * behind one mutex and starts out empty, so a library must be registered in the running process
 * before it can be looked up by id.
 */
#include "platform/ole/typelib.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <filesystem>

namespace ole {

namespace {

// Searched in both directions, by varTypeName for writing and by varTypeOfName for reading. The
// names end up in files, so renaming one makes existing files unreadable.
const struct {
    VARTYPE vt;
    const char* name;
} kVarTypes[] = {
    {VT_EMPTY, "EMPTY"}, {VT_NULL, "NULL"}, {VT_I2, "I2"}, {VT_I4, "I4"}, {VT_R4, "R4"},
    {VT_R8, "R8"}, {VT_CY, "CY"}, {VT_DATE, "DATE"}, {VT_BSTR, "BSTR"}, {VT_DISPATCH, "DISPATCH"},
    {VT_ERROR, "ERROR"}, {VT_BOOL, "BOOL"}, {VT_VARIANT, "VARIANT"}, {VT_UNKNOWN, "UNKNOWN"},
    {VT_I1, "I1"}, {VT_UI1, "UI1"}, {VT_UI2, "UI2"}, {VT_UI4, "UI4"}, {VT_I8, "I8"},
    {VT_UI8, "UI8"}, {VT_INT, "INT"}, {VT_UINT, "UINT"}, {VT_VOID, "VOID"}, {VT_HRESULT, "HRESULT"},
};

// The words of this table and the next are written by formatTypeLib and compared exactly by
// parseTypeLib, case included.
const struct {
    TYPEKIND kind;
    const char* name;
} kKinds[] = {
    {TKIND_ENUM, "enum"}, {TKIND_RECORD, "record"}, {TKIND_MODULE, "module"},
    {TKIND_INTERFACE, "interface"}, {TKIND_DISPATCH, "dispatch"}, {TKIND_COCLASS, "coclass"},
    {TKIND_ALIAS, "alias"}, {TKIND_UNION, "union"},
};

const struct {
    INVOKEKIND kind;
    const char* name;
} kInvokeKinds[] = {
    {INVOKE_FUNC, "method"}, {INVOKE_PROPERTYGET, "get"}, {INVOKE_PROPERTYPUT, "put"},
    {INVOKE_PROPERTYPUTREF, "putref"},
};

std::string quote(std::u16string_view s)
{
    std::string u = toUtf8(s), out = "\"";
    for (char c : u) {
        if (c == '"' || c == '\\') out.push_back('\\');
        // A raw newline would end the item, because parseTypeLib cuts the text at newlines before
        // tokenize looks for quotes. It is therefore written as a backslash and an n.
        if (c == '\n') { out += "\\n"; continue; }
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// Splits a line into words; quoted strings are one word (kept with a leading '"' marker).
bool tokenize(std::string_view line, std::vector<std::string>& out)
{
    // out is reused from line to line by the parser, so words of the previous line must go first.
    // It stays empty for a blank or comment line.
    out.clear();
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') { ++i; continue; }
        // A comment starts only where a word could start. In A#1 the # belongs to the word, since
        // the loop for plain words does not stop at it.
        if (c == '#') break;
        if (c == '"') {
            // The opening quote stays as a marker and the closing one is dropped: "a b" becomes
            // the word "a b without its last character. This lets the parser tell the string "5"
            // from the number 5, and an empty string still counts as a word.
            std::string w = "\"";
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') { closed = true; break; }
                if (d == '\\' && i < line.size()) {
                    char e = line[i++];
                    // Undoes quote: \n becomes a newline, and any other escaped character stands
                    // for itself, which covers \" and \\.
                    w.push_back(e == 'n' ? '\n' : e);
                } else {
                    w.push_back(d);
                }
            }
            if (!closed) return false;
            out.push_back(std::move(w));
            continue;
        }
        // A plain word also ends at a quote, so ab"cd" yields two words, ab and a quoted cd.
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"') ++i;
        out.emplace_back(line.substr(start, i - start));
    }
    return true;
}

bool isQuoted(const std::string& w) { return !w.empty() && w[0] == '"'; }
std::u16string unquoted(const std::string& w) { return fromUtf8(std::string_view(w).substr(1)); }
// A name as read: plain or quoted.
std::u16string nameOf(const std::string& w) { return isQuoted(w) ? unquoted(w) : fromUtf8(w); }

// Parameter names only ever are identifiers; anything else is written by its position.
std::string paramToken(std::u16string_view n, size_t index)
{
    bool ok = !n.empty();
    for (char16_t c : n)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) ok = false;
    // A parameter is written as type:name in one unquoted word, so a space or quote in the name
    // would split it. A second parameter called "my arg" has index 1 and is written as arg2.
    return ok ? toUtf8(n) : "arg" + std::to_string(index + 1);
}

// Names are written plain when they are identifiers, quoted otherwise, so any name reads back.
std::string nameToken(std::u16string_view n)
{
    // An empty name must be quoted, or its word would vanish and the ones after it would move up
    // by one. Dots and hyphens can stay plain because tokenize does not split at them.
    bool plain = !n.empty() && n[0] != '"' && n[0] != '#';
    for (char16_t c : n)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-'))
            plain = false;
    return plain ? toUtf8(n) : quote(n);
}

// The whole word must be a number: 8x fails because end stops at the x. strtoll clamps a value
// that is too large, and the range checks in parseTypeLib then refuse it.
bool parseInt(const std::string& w, long long& v)
{
    if (w.empty()) return false;
    char* end = nullptr;
    v = std::strtoll(w.c_str(), &end, 10);
    return end && *end == 0;
}

std::string formatValue(const COleVariant& v)
{
    if (v.vt == VT_BSTR) return quote(bstrView(v.bstrVal));
    if (v.vt == VT_R4 || v.vt == VT_R8 || v.vt == VT_DATE) {
        char buf[40];
        // 17 significant digits are enough to read the same double back; 0.1 is written as
        // 0.10000000000000001. A date is stored as a double and written like one.
        std::snprintf(buf, sizeof buf, "%.17g", v.vt == VT_R4 ? double(v.fltVal) : v.dblVal);
        return buf;
    }
    // Any nonzero value is written as -1, the number that stands for true in a VARIANT.
    if (v.vt == VT_BOOL) return v.boolVal ? "-1" : "0";
    COleVariant t;
    if (FAILED(VariantChangeType(&t, &v, 0, VT_BSTR))) return "0";
    return toUtf8(bstrView(t.bstrVal));
}

std::filesystem::path fsPath(std::u16string_view p) { return std::filesystem::path(toUtf8(p)); }

}  // namespace

std::string varTypeName(VARTYPE vt)
{
    for (const auto& e : kVarTypes)
        if (e.vt == vt) return e.name;
    return std::to_string(vt);
}

bool varTypeOfName(std::string_view name, VARTYPE& vt)
{
    for (const auto& e : kVarTypes)
        if (name == e.name) { vt = e.vt; return true; }
    return false;
}

std::string formatTypeLib(const TypeLibDesc& lib)
{
    std::ostringstream out;
    out << "kelmot-typelib 1\n";
    out << "library " << formatGuidA(lib.libid) << ' ' << lib.major << '.' << lib.minor << ' '
        << nameToken(lib.name);
    // The text is left out when empty; the parser tells the two forms apart by counting four or
    // five words. The type line works the same way.
    if (!lib.doc.empty()) out << ' ' << quote(lib.doc);
    out << '\n';
    for (const auto& t : lib.types) {
        const char* kind = "dispatch";
        for (const auto& k : kKinds)
            if (k.kind == t->kind) kind = k.name;
        out << "type " << kind << ' ' << formatGuidA(t->guid) << ' ' << nameToken(t->name);
        if (!t->doc.empty()) out << ' ' << quote(t->doc);
        out << '\n';
        for (const FuncInfo& f : t->funcs) {
            const char* ik = "method";
            for (const auto& k : kInvokeKinds)
                if (k.kind == f.kind) ik = k.name;
            out << "  func " << f.id << ' ' << ik << ' ' << nameToken(f.name) << ' ' << varTypeName(f.result) << ' '
                << f.optional;
            // A parameter without a type is written as VARIANT, which agrees with what GetFuncDesc
            // reports for it.
            for (size_t p = 0; p < f.params.size(); ++p)
                out << ' ' << varTypeName(p < f.paramTypes.size() ? f.paramTypes[p] : VARTYPE(VT_VARIANT)) << ':'
                    << paramToken(f.params[p], p);
            out << '\n';
        }
        for (const ConstInfo& c : t->consts)
            out << "  const " << nameToken(c.name) << ' ' << varTypeName(c.value.vt) << ' ' << formatValue(c.value) << '\n';
        for (const GUID& g : t->interfaces) out << "  implements " << formatGuidA(g) << '\n';
    }
    return out.str();
}

// Reads one item per line into a private TypeLibDesc. result is assigned at the very end, so it
// keeps its old value when parsing fails, and nothing half read gets out.
HRESULT parseTypeLib(std::string_view text, std::shared_ptr<TypeLibDesc>& result, std::string* error)
{
    auto lib = std::make_shared<TypeLibDesc>();
    std::shared_ptr<TypeDesc> type;
    std::vector<std::string> w;
    size_t lineNo = 0, pos = 0;
    bool header = false, haveLib = false;
    // Captures by reference, so it sees the current line number and header state. Before the
    // header has been accepted an error means the file is of another kind; after it, that the file
    // is damaged.
    auto bad = [&](const char* what) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + what;
        return header ? TYPE_E_INVDATAREAD : TYPE_E_UNSUPFORMAT;
    };
    // The <= gives the text after the last newline a pass of its own. For "a\n" the first pass
    // moves pos to 2, the second sees an empty line and sets pos to 3, which ends the loop. Empty
    // text gets one pass too.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Blank and comment lines count as well, so the number in an error matches what an editor
        // shows.
        ++lineNo;
        if (!tokenize(line, w)) return bad("unterminated string");
        if (w.empty()) continue;
        // The first line with any words must be the header; comments and blank lines may come
        // before it.
        if (!header) {
            if (w.size() != 2 || w[0] != "kelmot-typelib") return bad("not a type library");
            if (w[1] != "1") return bad("unsupported format version");
            header = true;
            continue;
        }
        const std::string& key = w[0];
        if (key == "library") {
            if (haveLib || w.size() < 4 || w.size() > 5) return bad("malformed library line");
            if (!parseGuid(w[1], lib->libid)) return bad("malformed library id");
            // Split at the first dot: 8.0 gives major 8 and minor 0. A version without a dot is
            // refused, and so is 1.2.3, because 2.3 is not a whole number.
            size_t dot = w[2].find('.');
            long long major, minor;
            if (dot == std::string::npos || !parseInt(w[2].substr(0, dot), major) || !parseInt(w[2].substr(dot + 1), minor) ||
                major < 0 || major > 0xFFFF || minor < 0 || minor > 0xFFFF)
                return bad("malformed version");
            lib->major = static_cast<WORD>(major);
            lib->minor = static_cast<WORD>(minor);
            lib->name = nameOf(w[3]);
            if (w.size() == 5) {
                if (!isQuoted(w[4])) return bad("documentation must be quoted");
                lib->doc = unquoted(w[4]);
            }
            haveLib = true;
        } else if (key == "type") {
            if (!haveLib) return bad("type before library");
            if (w.size() < 4 || w.size() > 5) return bad("malformed type line");
            // A type is added to the library when the next type line shows that it is complete.
            // The last one has no successor and is added after the loop.
            if (type) lib->types.push_back(type);
            type = std::make_shared<TypeDesc>();
            bool known = false;
            for (const auto& k : kKinds)
                if (w[1] == k.name) { type->kind = k.kind; known = true; }
            if (!known) return bad("unknown type kind");
            if (!parseGuid(w[2], type->guid)) return bad("malformed type id");
            type->name = nameOf(w[3]);
            if (w.size() == 5) {
                if (!isQuoted(w[4])) return bad("documentation must be quoted");
                type->doc = unquoted(w[4]);
            }
        } else if (key == "func") {
            if (!type) return bad("func outside a type");
            if (w.size() < 6) return bad("malformed func line");
            FuncInfo f;
            long long id, opt;
            // Negative ids are accepted, as COM reserves some of them for standard members such as
            // -4 for the enumerator.
            if (!parseInt(w[1], id) || id < INT32_MIN || id > INT32_MAX) return bad("malformed member id");
            f.id = static_cast<MEMBERID>(id);
            bool known = false;
            for (const auto& k : kInvokeKinds)
                if (w[2] == k.name) { f.kind = k.kind; known = true; }
            if (!known) return bad("unknown func kind");
            f.name = nameOf(w[3]);
            if (!varTypeOfName(w[4], f.result)) return bad("unknown result type");
            // -1 is allowed and means that the last parameter takes any number of arguments.
            if (!parseInt(w[5], opt) || opt < -1 || opt > 255) return bad("malformed optional count");
            f.optional = static_cast<SHORT>(opt);
            for (size_t k = 6; k < w.size(); ++k) {
                // I4:count is cut at the first colon into VT_I4 and the name count.
                size_t colon = w[k].find(':');
                VARTYPE vt;
                if (colon == std::string::npos || !varTypeOfName(std::string_view(w[k]).substr(0, colon), vt))
                    return bad("malformed parameter");
                f.paramTypes.push_back(vt);
                f.params.push_back(fromUtf8(std::string_view(w[k]).substr(colon + 1)));
            }
            // Can be checked only now that the parameters have been read. -1 passes, even with
            // none.
            if (f.optional > static_cast<SHORT>(f.params.size())) return bad("more optional than parameters");
            type->funcs.push_back(std::move(f));
        } else if (key == "const") {
            if (!type) return bad("const outside a type");
            if (w.size() != 4) return bad("malformed const line");
            VARTYPE vt;
            if (!varTypeOfName(w[2], vt)) return bad("unknown constant type");
            // The value starts as a string in either case and is converted to the declared type
            // below. Quotes are optional for types other than BSTR, so I4 5 and I4 "5" give the
            // same constant.
            COleVariant text = isQuoted(w[3]) ? COleVariant(unquoted(w[3])) : COleVariant(fromUtf8(w[3]));
            COleVariant value;
            if (vt == VT_BSTR) {
                if (!isQuoted(w[3])) return bad("string constant must be quoted");
                value = text;
            } else {
                // Numbers are written with '.', as the conversions read them.
                if (FAILED(VariantChangeType(&value, &text, 0, vt))) return bad("malformed constant value");
            }
            type->consts.push_back({nameOf(w[1]), std::move(value)});
        } else if (key == "implements") {
            if (!type) return bad("implements outside a type");
            GUID g;
            if (w.size() != 2 || !parseGuid(w[1], g)) return bad("malformed implements line");
            type->interfaces.push_back(g);
        } else {
            return bad("unknown item");
        }
    }
    // Text made up of blank lines and comments gets through the loop without an error, so a
    // missing header has to be caught here.
    if (!header) return bad("empty file");
    if (!haveLib) return bad("no library line");
    if (type) lib->types.push_back(type);
    result = std::move(lib);
    return S_OK;
}

HRESULT writeTypeLib(const TypeLibDesc& lib, std::u16string_view path)
{
    // Binary mode keeps line ends as plain \n on Windows too. An existing file is emptied before
    // the new text is written.
    std::ofstream f(fsPath(path), std::ios::binary | std::ios::trunc);
    if (!f) return TYPE_E_IOERROR;
    f << formatTypeLib(lib);
    // Closing flushes the buffer, so a failure such as a full disk may show only now. Testing the
    // stream before this would miss it.
    f.close();
    return f ? S_OK : TYPE_E_IOERROR;
}

HRESULT readTypeLib(std::u16string_view path, std::shared_ptr<TypeLibDesc>& out, std::string* error)
{
    // No line ends are translated here; tokenize skips \r between words, so files with Windows
    // line ends can be read as well.
    std::ifstream f(fsPath(path), std::ios::binary);
    if (!f) {
        if (error) *error = "cannot open " + toUtf8(path);
        return TYPE_E_CANTLOADLIBRARY;
    }
    std::ostringstream s;
    s << f.rdbuf();
    return parseTypeLib(s.str(), out, error);
}

}  // namespace ole

namespace {

// The ComPtr keeps the library object alive for as long as it is registered, even if its loader
// has released it.
struct RegisteredLib {
    std::u16string path;
    ole::ComPtr<ITypeLib> lib;
};

// Sorts by id, then major, minor and locale. findLib depends on minor versions ascending within
// one id and major version, so the order of these comparisons matters.
struct LibKey {
    GUID libid;
    WORD major, minor;
    LCID lcid;
    bool operator<(const LibKey& o) const
    {
        if (!(libid == o.libid)) return libid < o.libid;
        if (major != o.major) return major < o.major;
        if (minor != o.minor) return minor < o.minor;
        return lcid < o.lcid;
    }
};

std::mutex& libLock()
{
    // Allocated once and never deleted, like the map below, so both can still be used by
    // destructors that run at program exit.
    static std::mutex* m = new std::mutex;
    return *m;
}

std::map<LibKey, RegisteredLib>& libs()
{
    static auto* m = new std::map<LibKey, RegisteredLib>;
    return *m;
}

}  // namespace

HRESULT LoadTypeLib(LPCOLESTR path, ITypeLib** lib) { return LoadTypeLibEx(path, REGKIND_NONE, lib); }

// Only REGKIND_REGISTER records the library; the other two kinds just load it. If registration
// fails, *lib stays null and made lets go of the new object.
HRESULT LoadTypeLibEx(LPCOLESTR path, REGKIND kind, ITypeLib** lib)
{
    if (!path || !lib) return E_INVALIDARG;
    *lib = nullptr;
    std::u16string p(path);
    std::shared_ptr<ole::TypeLibDesc> desc;
    HRESULT hr = ole::readTypeLib(p, desc);
    if (FAILED(hr)) return hr;
    ole::ComPtr<ITypeLib> made = ole::makeTypeLib(desc);
    if (kind == REGKIND_REGISTER) {
        hr = RegisterTypeLib(made.get(), p.c_str(), nullptr);
        if (FAILED(hr)) return hr;
    }
    *lib = made.detach();
    return S_OK;
}

// The key comes from the attributes of the library itself, so path and key cannot be given
// inconsistently. The last parameter is ignored.
HRESULT RegisterTypeLib(ITypeLib* lib, LPCOLESTR fullPath, LPCOLESTR)
{
    if (!lib || !fullPath) return E_INVALIDARG;
    TLIBATTR* attr = nullptr;
    HRESULT hr = lib->GetLibAttr(&attr);
    if (FAILED(hr)) return hr;
    // The key copies the fields, which is why attr can be released before the map is touched.
    LibKey key{attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid};
    lib->ReleaseTLibAttr(attr);
    std::lock_guard<std::mutex> guard(libLock());
    // Registering the same id, version and locale again replaces both the path and the library
    // object.
    libs()[key] = RegisteredLib{std::u16string(fullPath), ole::ComPtr<ITypeLib>(lib)};
    return S_OK;
}

// Needs an exact match of id, both version numbers and locale, unlike LoadRegTypeLib, which also
// accepts a higher minor version.
HRESULT UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid)
{
    // Declared before the guard, so it is destroyed after the mutex is unlocked. The final
    // Release, which may destroy the library, then runs outside the lock.
    ole::ComPtr<ITypeLib> released;
    std::lock_guard<std::mutex> guard(libLock());
    auto it = libs().find(LibKey{libid, major, minor, lcid});
    if (it == libs().end()) return TYPE_E_LIBNOTREGISTERED;
    released = std::move(it->second.lib);
    libs().erase(it);
    return S_OK;
}

namespace {

// The best registration: same id and major version, minor at least the one asked, the highest.
const RegisteredLib* findLib(REFGUID libid, WORD major, WORD minor)
{
    // The caller must hold libLock and keep it while using the result, which points into the map.
    // With 8.0, 8.3 and 9.0 registered, a request for 8.1 gives 8.3 and one for 8.4 gives null. If
    // two entries differ only in locale, the one with the higher lcid is returned.
    const RegisteredLib* best = nullptr;
    for (auto& [key, reg] : libs()) {
        if (!(key.libid == libid) || key.major != major || key.minor < minor) continue;
        best = &reg;  // ordered by minor: the last match is the highest
    }
    return best;
}

}  // namespace

// The locale is ignored. The caller receives a reference of its own to the registered object, not
// a new copy of the library.
HRESULT LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID, ITypeLib** lib)
{
    if (!lib) return E_INVALIDARG;
    *lib = nullptr;
    // Held until after the AddRef, so that UnRegisterTypeLib in another thread cannot drop the
    // last reference in between.
    std::lock_guard<std::mutex> guard(libLock());
    const RegisteredLib* reg = findLib(libid, major, minor);
    if (!reg) return TYPE_E_LIBNOTREGISTERED;
    *lib = reg->lib.get();
    (*lib)->AddRef();
    return S_OK;
}

HRESULT QueryPathOfRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID, BSTR* path)
{
    if (!path) return E_INVALIDARG;
    *path = nullptr;
    // The path is copied while the lock is held, because reg may be erased as soon as it is
    // released. The caller frees the string.
    std::lock_guard<std::mutex> guard(libLock());
    const RegisteredLib* reg = findLib(libid, major, minor);
    if (!reg) return TYPE_E_LIBNOTREGISTERED;
    *path = ole::allocBstr(reg->path);
    return S_OK;
}
