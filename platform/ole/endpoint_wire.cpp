/*
 * Carries automation values between programs. On the way out toWire turns a VARIANT into a Value,
 * Writer turns that into little-endian bytes and writeFrame sends them behind a four-byte length;
 * on the way in readFrame, Reader and fromWire undo these steps. Objects do not travel themselves:
 * callbacks given by the caller swap them for handles and back. Reader remembers its first
 * failure, so callers may read on and check once at the end. The last functions check the private
 * folders and connect to the socket inside them.
 */
#include "platform/ole/endpoint_wire.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/ole/dispatch.h"

namespace ole::endpoint {

namespace {

// Enumerations are drained into the answer: a bound keeps a runaway one from filling memory.
constexpr uint32_t kMaxItems = 1u << 20;
// Limits the recursion of Reader::value: an enumeration at depth 3 is still read, one at depth 4
// is refused.
constexpr int kMaxDepth = 4;

// Sends an integer as I4 when it fits and as a double otherwise: 7 stays I4, while 3000000000 is
// above 2147483647 and becomes the R8 3000000000.0. Doubles hold whole numbers exactly up to 2^53;
// larger ones may be rounded.
HRESULT integer(int64_t v, Value& out)
{
    if (v >= INT32_MIN && v <= INT32_MAX) {
        out.tag = Tag::I4;
        out.i = static_cast<int32_t>(v);
    } else {
        out.tag = Tag::R8;
        out.r = static_cast<double>(v);
    }
    return S_OK;
}

// Reads the enumerator to its end, one item at a time, and converts each item, nested ones
// included. 1048576 items pass and one more fails. After a failure out holds a partial list that
// the caller must discard.
HRESULT enumeration(IEnumVARIANT* e, Value& out, const ObjectToHandle& handles)
{
    out.tag = Tag::Enumeration;
    for (;;) {
        COleVariant item;
        ULONG got = 0;
        HRESULT hr = e->Next(1, &item, &got);
        if (FAILED(hr)) return hr;
        if (got == 0) return S_OK;
        if (out.items.size() >= kMaxItems) return E_OUTOFMEMORY;
        Value v;
        hr = toWire(item, v, handles);
        if (FAILED(hr)) return hr;
        out.items.push_back(std::move(v));
    }
}

// A socket may deliver fewer bytes than asked for, hence the loop. The end of the stream before n
// bytes counts as failure.
bool readAll(int fd, void* buf, size_t n)
{
    auto* p = static_cast<char*>(buf);
    while (n) {
        ssize_t r = ::read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that would
// end the process. After false, part of a frame may already be sent, so the connection cannot be
// used further.
bool writeAll(int fd, const char* p, size_t n)
{
    while (n) {
        ssize_t r = ::send(fd, p, n, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

void fail(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
}

}  // namespace

HRESULT toWire(const VARIANT& in, Value& out, const ObjectToHandle& handles)
{
    out = Value{};
    COleVariant plain;
    const VARIANT* v = &in;
    // A reference points into the caller's memory, so the value behind it is sent; plain owns that
    // copy until the method returns.
    if (in.vt & VT_BYREF) {
        HRESULT hr = VariantCopyInd(&plain, &in);
        if (FAILED(hr)) return hr;
        v = &plain;
    }
    switch (v->vt) {
    case VT_EMPTY: out.tag = Tag::Empty; return S_OK;
    case VT_NULL: out.tag = Tag::Null; return S_OK;
    case VT_BOOL: out.tag = Tag::Bool; out.i = v->boolVal ? 1 : 0; return S_OK;
    case VT_I2: out.tag = Tag::I2; out.i = v->iVal; return S_OK;
    case VT_I4: case VT_INT: out.tag = Tag::I4; out.i = v->lVal; return S_OK;
    case VT_UI1: return integer(v->bVal, out);
    case VT_I1: return integer(v->cVal, out);
    case VT_UI2: return integer(v->uiVal, out);
    case VT_UI4: case VT_UINT: return integer(v->ulVal, out);
    case VT_I8: return integer(v->llVal, out);
    case VT_UI8:
        // Casting such a value to int64_t would make it negative, so it goes straight to a double.
        if (v->ullVal > static_cast<ULONGLONG>(INT64_MAX)) { out.tag = Tag::R8; out.r = static_cast<double>(v->ullVal); return S_OK; }
        return integer(static_cast<int64_t>(v->ullVal), out);
    case VT_R4: out.tag = Tag::R8; out.r = v->fltVal; return S_OK;
    case VT_R8: out.tag = Tag::R8; out.r = v->dblVal; return S_OK;
    case VT_ERROR: out.tag = Tag::Error; out.i = v->scode; return S_OK;
    case VT_BSTR:
        // A null BSTR keeps a tag of its own, so the other side can tell it from an empty string.
        if (!v->bstrVal) { out.tag = Tag::NullText; return S_OK; }
        out.tag = Tag::Text;
        out.text.assign(bstrView(v->bstrVal));
        return S_OK;
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        out.tag = Tag::Dispatch;
        if (!v->punkVal) return S_OK;  // Nothing
        ComPtr<IEnumVARIANT> e;
        // Asked before IDispatch, so an object that offers both travels as a list of its items and
        // not as a handle. The clone leaves the caller's enumerator at its position; if it cannot
        // be cloned, the original is used up.
        if (SUCCEEDED(v->punkVal->QueryInterface(IID_IEnumVARIANT, e.outVoid()))) {
            ComPtr<IEnumVARIANT> copy;
            if (FAILED(e->Clone(copy.out())) || !copy) copy = e;
            return enumeration(copy.get(), out, handles);
        }
        ComPtr<IDispatch> d;
        if (FAILED(v->punkVal->QueryInterface(IID_IDispatch, d.outVoid()))) return DISP_E_TYPEMISMATCH;
        uint32_t h = 0;
        HRESULT hr = handles ? handles(d.get(), h) : DISP_E_TYPEMISMATCH;
        // The bits are kept, not the number: handle 3000000000 is stored as -1294967296, and
        // fromWire casts it back.
        out.i = static_cast<int32_t>(h);
        return hr;
    }
    default: return DISP_E_BADVARTYPE;
    }
}

HRESULT fromWire(const Value& v, COleVariant& out, const HandleToObject& objects)
{
    out.Clear();
    switch (v.tag) {
    case Tag::Empty: return S_OK;
    case Tag::Null: out.vt = VT_NULL; return S_OK;
    case Tag::Bool: out = COleVariant::fromBool(v.i != 0); return S_OK;
    case Tag::I2: out = COleVariant(static_cast<int16_t>(v.i)); return S_OK;
    case Tag::I4: out = COleVariant(v.i); return S_OK;
    case Tag::R8: out = COleVariant(v.r); return S_OK;
    case Tag::Error: out = COleVariant(v.i, VT_ERROR); return S_OK;
    case Tag::Text: out = COleVariant(std::u16string_view(v.text)); return S_OK;
    case Tag::NullText: out.vt = VT_BSTR; out.bstrVal = nullptr; return S_OK;
    case Tag::Dispatch: {
        out.vt = VT_DISPATCH;
        // Set before the lookup, so that a failed one leaves a valid Nothing in out and no stray
        // pointer to release.
        out.pdispVal = nullptr;
        if (v.i == 0) return S_OK;
        IDispatch* d = nullptr;
        HRESULT hr = objects ? objects(static_cast<uint32_t>(v.i), d) : E_HANDLE;
        if (FAILED(hr)) return hr;
        // The reference that the callback added now belongs to out.
        out.pdispVal = d;
        return S_OK;
    }
    case Tag::Enumeration: {
        // All items are converted before out is touched, so a bad item leaves out empty.
        std::vector<COleVariant> items(v.items.size());
        for (size_t k = 0; k < v.items.size(); ++k) {
            HRESULT hr = fromWire(v.items[k], items[k], objects);
            if (FAILED(hr)) return hr;
        }
        out.vt = VT_UNKNOWN;
        out.punkVal = makeEnumVariant(std::move(items)).detach();
        return S_OK;
    }
    }
    return DISP_E_BADVARTYPE;
}

// ---- Writer and Reader

Writer& Writer::u16(uint16_t v)
{
    u8(static_cast<uint8_t>(v));
    return u8(static_cast<uint8_t>(v >> 8));
}

// Lowest byte first, whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
Writer& Writer::u32(uint32_t v)
{
    for (int k = 0; k < 4; ++k) u8(static_cast<uint8_t>(v >> (8 * k)));
    return *this;
}

Writer& Writer::f64(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u32(static_cast<uint32_t>(bits));
    return u32(static_cast<uint32_t>(bits >> 32));
}

// The length counts UTF-16 units, not bytes: "AB" becomes 02 00 00 00 41 00 42 00.
Writer& Writer::text(std::u16string_view s)
{
    u32(static_cast<uint32_t>(s.size()));
    for (char16_t c : s) u16(c);
    return *this;
}

// Must match Reader::value case by case. Tags that reach the default carry no data, so the tag
// byte is the whole value.
Writer& Writer::value(const Value& v)
{
    u8(static_cast<uint8_t>(v.tag));
    switch (v.tag) {
    case Tag::Bool: return u8(v.i ? 1 : 0);
    case Tag::I2: return u16(static_cast<uint16_t>(v.i));
    case Tag::I4: case Tag::Error: case Tag::Dispatch: return i32(v.i);
    case Tag::R8: return f64(v.r);
    case Tag::Text: return text(v.text);
    case Tag::Enumeration:
        u32(static_cast<uint32_t>(v.items.size()));
        for (const Value& item : v.items) value(item);
        return *this;
    default: return *this;
    }
}

// The one place where bytes leave the buffer. Once a read fails all later ones fail too, and out
// is zeroed each time, so the number readers return 0 rather than uninitialised bytes.
bool Reader::take(void* out, size_t n)
{
    if (!ok_ || left() < n) {
        ok_ = false;
        std::memset(out, 0, n);
        return false;
    }
    std::memcpy(out, p_, n);
    p_ += n;
    return true;
}

uint8_t Reader::u8()
{
    uint8_t b[1];
    take(b, 1);
    return b[0];
}

uint16_t Reader::u16()
{
    uint8_t b[2];
    take(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t Reader::u32()
{
    uint8_t b[4];
    take(b, 4);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}

double Reader::f64()
{
    // Two declarators are evaluated in order, so the low half is read first; both calls within one
    // expression would have no fixed order.
    uint64_t lo = u32(), hi = u32();
    uint64_t bits = lo | (hi << 32);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::u16string Reader::text(bool* isNull)
{
    uint32_t n = u32();
    if (isNull) *isNull = ok_ && n == 0xFFFFFFFFu;
    if (!ok_ || n == 0xFFFFFFFFu) return {};
    // Halving what is left avoids doubling n, which could wrap in 32 bits: 0x80000000 units would
    // look like 0 bytes. With 5 bytes left, 2 units pass and 3 fail, before any memory is taken.
    if (left() / 2 < n) {
        ok_ = false;
        return {};
    }
    std::u16string s(n, u'\0');
    for (uint32_t k = 0; k < n; ++k) s[k] = static_cast<char16_t>(u16());
    return s;
}

bool Reader::value(Value& out, int depth)
{
    out = Value{};
    uint8_t tag = u8();
    if (!ok_) return false;
    out.tag = static_cast<Tag>(tag);
    switch (out.tag) {
    case Tag::Empty: case Tag::Null: case Tag::NullText: break;
    case Tag::Bool: {
        uint8_t b = u8();
        if (b > 1) ok_ = false;
        out.i = b;
        break;
    }
    case Tag::I2: out.i = static_cast<int16_t>(u16()); break;
    case Tag::I4: case Tag::Error: case Tag::Dispatch: out.i = i32(); break;
    case Tag::R8: out.r = f64(); break;
    case Tag::Text: {
        bool isNull = false;
        out.text = text(&isNull);
        // Null text has its own tag, so the null length is not valid here.
        if (isNull) ok_ = false;
        break;
    }
    case Tag::Enumeration: {
        uint32_t n = u32();
        // Every item takes at least its tag byte: a count beyond the bytes left is a lie.
        if (depth >= kMaxDepth || n > kMaxItems || n > left()) { ok_ = false; break; }
        out.items.resize(n);
        for (uint32_t k = 0; k < n && ok_; ++k) value(out.items[k], depth + 1);
        break;
    }
    default: ok_ = false; break;
    }
    return ok_;
}

// ---- frames

bool writeFrame(int fd, std::string_view payload)
{
    Writer w;
    w.u32(static_cast<uint32_t>(payload.size()));
    w.bytes.append(payload);
    return writeAll(fd, w.bytes.data(), w.bytes.size());
}

ReadStatus readFrame(int fd, std::string& payload, uint32_t limit, uint32_t* declared)
{
    unsigned char head[4];
    if (!readAll(fd, head, 4)) return ReadStatus::Closed;
    uint32_t n = static_cast<uint32_t>(head[0]) | (static_cast<uint32_t>(head[1]) << 8) |
                 (static_cast<uint32_t>(head[2]) << 16) | (static_cast<uint32_t>(head[3]) << 24);
    if (declared) *declared = n;
    if (n > limit) {
        char sink[65536];
        // The oversized payload is read and thrown away so that the next read starts at a frame's
        // head: with a limit of 100, a frame of 70000 bytes is drained as 65536 and then 4464.
        for (uint32_t rest = n; rest;) {
            uint32_t chunk = rest < sizeof sink ? rest : static_cast<uint32_t>(sizeof sink);
            if (!readAll(fd, sink, chunk)) return ReadStatus::Closed;
            rest -= chunk;
        }
        return ReadStatus::TooLarge;
    }
    payload.resize(n);
    if (n && !readAll(fd, payload.data(), n)) return ReadStatus::Closed;
    return ReadStatus::Ok;
}

// ---- folders and sockets

bool privateFolder(const std::string& path, bool create, std::string* error)
{
    struct stat st{};
    // lstat does not follow a symbolic link, so a link is judged as itself and refused below as no
    // folder.
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT || !create) {
            fail(error, "cannot use the folder " + path + ": " + std::strerror(errno));
            return false;
        }
        // Another process may create the folder between the two calls, so EEXIST is no failure;
        // the second lstat lets the checks below judge whatever is there now.
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            fail(error, "cannot create the folder " + path + ": " + std::strerror(errno));
            return false;
        }
        if (::lstat(path.c_str(), &st) != 0) {
            fail(error, "cannot use the folder " + path + ": " + std::strerror(errno));
            return false;
        }
    }
    if (!S_ISDIR(st.st_mode)) {
        fail(error, path + " is no folder");
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        fail(error, "the folder " + path + " belongs to another user");
        return false;
    }
    // Any permission for group or others refuses the folder: 0750 leaves 0050 here, 0700 leaves 0.
    // The mode is not repaired.
    if ((st.st_mode & 0077) != 0) {
        fail(error, "the folder " + path + " is open to other users (its mode must be 0700)");
        return false;
    }
    return true;
}

std::string runtimeFolder(std::string* error)
{
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    // Tried without an error text, since a failure here only leads to the fallback.
    if (xdg && *xdg && privateFolder(xdg, false)) return xdg;
    std::string fallback = "/tmp/kelmot-" + std::to_string(::geteuid());
    if (privateFolder(fallback, true, error)) return fallback;
    return {};
}

int connectTo(const std::string& socketPath)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof addr.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // close may change errno, and the caller reads the reason for the failed connect from it.
        int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

}  // namespace ole::endpoint
