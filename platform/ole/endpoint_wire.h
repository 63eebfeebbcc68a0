// The local automation endpoint's protocol: how a client in another process reaches the
// dispatch objects of a program over a Unix-domain socket. It stands in for calls to an
// out-of-process server.
//
// Every message is a frame: a 32-bit little-endian length, then that many bytes. A request
// starts with its operation byte; every answer starts with the HRESULT and a text (why a
// request was refused; empty otherwise), then what the operation answers:
//   Create  class text (ProgID or "{CLSID}")          -> handle of the new object
//   Names   handle, count, names (member first)        -> count, dispatch ids
//   Invoke  handle, dispid, flags, count, arguments
//           (DISPPARAMS order: the last argument first), count, named-argument ids
//                                                      -> result, wCode, scode, source,
//                                                         description, argument index
//   Release handle, count of references the client drops
// Values are typed: Empty, Null, Boolean, I2, I4, R8, text (null text kept apart from the
// empty one), error codes (the missing-argument marker), dispatch objects by handle (0 is
// Nothing) and the snapshot of an enumeration (For Each over a remote collection).
// Integers are little-endian; texts are a 32-bit count of UTF-16 units and the units.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ole/olevariant.h"

constexpr HRESULT RPC_E_INVALID_DATAPACKET = static_cast<HRESULT>(0x80010009u);
constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = static_cast<HRESULT>(0x80080005u);

namespace ole::endpoint {

// The socket path a launcher hands to the program it starts.
inline constexpr const char* kSocketVariable = "KELMOT_AUTOMATION_SOCKET";
// Requests larger than this are refused (their bytes are read and dropped).
inline constexpr uint32_t kMaxMessage = 16u << 20;

enum class Op : uint8_t { Create = 1, Names = 2, Invoke = 3, Release = 4 };

enum class Tag : uint8_t {
    Empty = 0, Null = 1, Bool = 2, I2 = 3, I4 = 4, R8 = 5, Text = 6, NullText = 7, Error = 8,
    Dispatch = 9, Enumeration = 10,
};

// A value as it travels: plain data, no objects.
struct Value {
    Tag tag = Tag::Empty;
    int32_t i = 0;       // Bool (0/1), I2, I4, Error (the scode), Dispatch (the handle)
    double r = 0;        // R8
    std::u16string text; // Text
    std::vector<Value> items;  // Enumeration
};

// Objects to handles and back: the server hands out handles, the client makes proxies.
using ObjectToHandle = std::function<HRESULT(IDispatch* object, uint32_t& handle)>;
using HandleToObject = std::function<HRESULT(uint32_t handle, IDispatch*& object)>;  // a new reference

// The value of a variant; references are read through. Integers of other widths travel as I4
// when they fit, else as R8; Single as R8; other types answer DISP_E_BADVARTYPE.
HRESULT toWire(const VARIANT& v, Value& out, const ObjectToHandle& handles);
HRESULT fromWire(const Value& v, COleVariant& out, const HandleToObject& objects);

class Writer {
public:
    Writer& u8(uint8_t v) { bytes.push_back(static_cast<char>(v)); return *this; }
    Writer& u16(uint16_t v);
    Writer& u32(uint32_t v);
    Writer& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    Writer& f64(double v);
    Writer& text(std::u16string_view s);
    Writer& nullText() { return u32(0xFFFFFFFFu); }
    Writer& value(const Value& v);
    std::string bytes;
};

// Reads stop at the end: a read past it marks the reader failed and gives zeros.
class Reader {
public:
    explicit Reader(std::string_view b) : p_(b.data()), end_(b.data() + b.size()) {}
    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    int32_t i32() { return static_cast<int32_t>(u32()); }
    double f64();
    // isNull (optional) tells a null text from an empty one.
    std::u16string text(bool* isNull = nullptr);
    bool value(Value& out, int depth = 0);
    bool ok() const { return ok_; }
    bool atEnd() const { return p_ == end_; }
    size_t left() const { return static_cast<size_t>(end_ - p_); }

private:
    bool take(void* out, size_t n);
    const char* p_;
    const char* end_;
    bool ok_ = true;
};

// Frames over a socket. Reads and writes retry on interruption.
bool writeFrame(int fd, std::string_view payload);
enum class ReadStatus { Ok, Closed, TooLarge };
// TooLarge: the frame's bytes were read and dropped (declared holds its length).
ReadStatus readFrame(int fd, std::string& payload, uint32_t limit = kMaxMessage, uint32_t* declared = nullptr);

// The user's runtime folder: XDG_RUNTIME_DIR when it is a private folder of this user, else
// "/tmp/kelmot-<uid>" (made private when missing). Empty when neither serves.
std::string runtimeFolder(std::string* error = nullptr);
// A folder only this user can enter: made with mode 0700 when create is set and it is missing;
// refused when it is a link, belongs to another user or lets others in.
bool privateFolder(const std::string& path, bool create, std::string* error = nullptr);
// Connects to the socket; -1 on failure (errno tells why).
int connectTo(const std::string& socketPath);

}  // namespace ole::endpoint
