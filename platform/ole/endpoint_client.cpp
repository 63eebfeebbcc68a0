/*
 * Out-of-process automation seen from the client: a server process is started, or an existing
 * socket connected, and its objects are used through local IDispatch proxies. A Create request
 * yields a handle; the proxy made for it turns name lookups and invocations into request frames,
 * and object results come back as further handles with proxies of their own. Proxies share
 * ownership of their Connection, while the Connection keeps plain pointers to them, so no
 * ownership cycle arises. The last Release of a proxy first gives back the server's references,
 * and the last owner to go closes the socket.
 */
#include "platform/ole/endpoint_client.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/ole/classreg.h"
#include "platform/ole/dispatch.h"
#include "platform/ole/endpoint_wire.h"
#include "platform/win32/cmdline.h"
#include "platform/win32/winreg.h"

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace ole {

namespace {

using namespace endpoint;

// Answers are the server's; a bound still keeps a broken one from taking all memory.
constexpr uint32_t kMaxAnswer = 1u << 30;

// Declared early because Connection maps handles to proxies, while proxies call back into
// Connection; the two methods that need both types complete are defined after them.
class RemoteDispatch;

// An answer as it came: the server's HRESULT, its text (why it refused) and what follows.
struct Answer {
    // ask builds rest over these bytes and takes hr and text from it, so rest then stands at the
    // first operation-specific field.
    std::string bytes;
    HRESULT hr = S_OK;
    std::u16string text;
    Reader rest{std::string_view()};
};

// One socket to one server, shared by the proxies of its objects. It must be owned by a
// shared_ptr, since proxyFor passes shared_from_this() to new proxies.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(int fd, pid_t pid, std::string folder) : fd_(fd), pid_(pid), folder_(std::move(folder)) {}
    ~Connection()
    {
        ::close(fd_);
        // pid_ is 0 for a server that was not started here; then there is no child to collect and
        // no folder to remove.
        if (pid_ > 0) {
            // The server ends by itself once the connection is gone; its exit is collected
            // aside, so that no caller waits for it and no zombie stays.
            std::thread([pid = pid_, folder = folder_] {
                while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
                if (!folder.empty()) ::rmdir(folder.c_str());
            }).detach();
        }
    }

    // One request and its answer; RPC_E_DISCONNECTED once the connection is gone.
    HRESULT call(const std::string& request, std::string& answer)
    {
        // Held from the write to the end of the read, so that an answer is matched with its own
        // request when several threads call; the others wait.
        std::lock_guard<std::mutex> g(lock_);
        if (dead_) return RPC_E_DISCONNECTED;
        if (!writeFrame(fd_, request) || readFrame(fd_, answer, kMaxAnswer) != ReadStatus::Ok) {
            // After a failed or partial transfer the position in the stream is unknown, so a later
            // read could take the wrong answer. The connection therefore stays dead for good.
            dead_ = true;
            return RPC_E_DISCONNECTED;
        }
        return S_OK;
    }

    // The request's answer; RPC_E_DISCONNECTED once the connection is gone.
    HRESULT ask(const Writer& request, Answer& a)
    {
        // Two levels of result: the return value says whether an answer arrived, a.hr what the
        // server said. Callers check the return value first.
        HRESULT hr = call(request.bytes, a.bytes);
        if (FAILED(hr)) return hr;
        a.rest = Reader(a.bytes);
        a.hr = a.rest.i32();
        a.text = a.rest.text();
        return S_OK;
    }

    IDispatch* proxyFor(uint32_t handle);
    void released(RemoteDispatch* proxy);
    pid_t pid() const { return pid_; }

private:
    int fd_;
    pid_t pid_;
    std::string folder_;
    std::mutex lock_;
    bool dead_ = false;
    // Guards proxies_ and the remoteRefs of the proxies. It is separate from lock_ so that looking
    // up a proxy does not wait for a request in progress.
    std::mutex proxiesLock_;
    std::unordered_map<uint32_t, RemoteDispatch*> proxies_;
};

class RemoteDispatch final : public IDispatch {
public:
    RemoteDispatch(std::shared_ptr<Connection> c, uint32_t h) : conn(std::move(c)), handle(h) {}

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        // Answered locally: other interfaces are refused without asking the server.
        if (!(riid == IID_IUnknown) && !(riid == IID_IDispatch)) return E_NOINTERFACE;
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override
    {
        ULONG n = --refs;
        if (n == 0) {
            // This must precede the delete: it takes the proxy out of the map and sends Release
            // while conn is still held. Deleting the proxy may drop the last owner of the
            // connection and close the socket.
            conn->released(this);
            delete this;
        }
        return n;
    }
    // Takes a reference unless the proxy is already on its way out.
    bool tryAddRef()
    {
        // A plain increment could raise the count from 0 to 1 on a proxy whose Release is already
        // about to delete it. The loop adds one only to a count it has seen nonzero; a failed
        // exchange reloads n.
        ULONG n = refs.load();
        while (n != 0)
            if (refs.compare_exchange_weak(n, n + 1)) return true;
        return false;
    }

    HRESULT GetTypeInfoCount(UINT* count) override
    {
        // Zero type informations sends clients to GetIDsOfNames and Invoke.
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info) *info = nullptr;
        return TYPE_E_ELEMENTNOTFOUND;
    }

    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (!(riid == IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        if (!names || !ids) return E_POINTER;
        if (count == 0) return S_OK;
        std::u16string first = names[0] ? std::u16string(names[0]) : std::u16string();
        std::u16string key;
        // The folded name is just the cache key, so spellings that differ in case share an entry;
        // the request carries the name as the caller wrote it.
        for (char16_t c : first) key.push_back(foldCase(c));
        // Only single names are cached. With more, the following ones are parameter names, whose
        // ids depend on the member.
        if (count == 1) {
            std::lock_guard<std::mutex> g(idsLock);
            auto it = knownIds.find(key);
            if (it != knownIds.end()) {
                ids[0] = it->second;
                return S_OK;
            }
        }
        Writer w;
        w.u8(static_cast<uint8_t>(Op::Names)).u32(handle).u32(count);
        for (UINT k = 0; k < count; ++k) w.text(names[k] ? std::u16string_view(names[k]) : std::u16string_view());
        Answer a;
        HRESULT hr = conn->ask(w, a);
        if (FAILED(hr)) return hr;
        hr = a.hr;
        Reader& r = a.rest;
        uint32_t n = r.u32();
        if (!r.ok()) return hr;  // refused without ids
        // Ids the answer does not supply become DISPID_UNKNOWN: with count 3 and n 2, ids[2] is
        // filled in here without reading.
        for (UINT k = 0; k < count; ++k) ids[k] = k < n ? r.i32() : DISPID_UNKNOWN;
        if (!r.ok()) return RPC_E_INVALID_DATAPACKET;
        if (count == 1 && SUCCEEDED(hr)) {
            std::lock_guard<std::mutex> g(idsLock);
            knownIds[key] = ids[0];
        }
        return hr;
    }

    HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                   UINT* argErr) override
    {
        if (!(riid == IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        // The result is empty from here on, so the failure returns below leave the caller a valid
        // variant.
        if (result) VariantInit(result);
        DISPPARAMS none;
        if (!params) params = &none;
        if ((params->cArgs && !params->rgvarg) || params->cNamedArgs > params->cArgs ||
            (params->cNamedArgs && !params->rgdispidNamedArgs))
            return E_INVALIDARG;
        Writer w;
        w.u8(static_cast<uint8_t>(Op::Invoke)).u32(handle).i32(id).u16(flags).u32(params->cArgs);
        // Handles are numbers of one connection, and the same number may mean another object
        // elsewhere. An object argument must therefore be a proxy of this very connection.
        ObjectToHandle handles = [this](IDispatch* d, uint32_t& h) -> HRESULT {
            auto* proxy = dynamic_cast<RemoteDispatch*>(d);
            if (!proxy || proxy->conn != conn) return DISP_E_TYPEMISMATCH;  // only the server's own objects travel
            h = proxy->handle;
            return S_OK;
        };
        // Arguments travel in rgvarg order, last one first, so k is already the index argErr
        // wants: for f(a, b), an unsendable b reports 0 and an unsendable a reports 1.
        for (UINT k = 0; k < params->cArgs; ++k) {
            Value v;
            HRESULT hr = toWire(params->rgvarg[k], v, handles);
            if (FAILED(hr)) {
                if (argErr) *argErr = k;
                return hr;
            }
            w.value(v);
        }
        w.u32(params->cNamedArgs);
        for (UINT k = 0; k < params->cNamedArgs; ++k) w.i32(params->rgdispidNamedArgs[k]);

        Answer a;
        HRESULT hr = conn->ask(w, a);
        if (FAILED(hr)) return hr;
        hr = a.hr;
        Reader& r = a.rest;
        Value out;
        // An answer that ends without a value carries just the status and text read by ask.
        if (!r.value(out)) {
            // A refusal of the request itself: its reason as the exception text.
            if (info && !a.text.empty()) {
                ClearExcepInfo(info);
                info->scode = hr;
                info->bstrDescription = allocBstr(a.text);
            }
            return hr;
        }
        // These fields are read in wire order, whether or not the caller wants them, since each
        // read moves the reader on to the next.
        WORD wCode = r.u16();
        SCODE scode = r.i32();
        std::u16string source = r.text(), description = r.text();
        UINT index = r.u32();
        if (!r.ok()) return RPC_E_INVALID_DATAPACKET;
        // The index has a meaning for these codes alone; with other results *argErr is left as it
        // was.
        if (argErr && (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND || hr == DISP_E_PARAMNOTOPTIONAL))
            *argErr = index;
        if (hr == DISP_E_EXCEPTION && info) {
            ClearExcepInfo(info);
            info->wCode = wCode;
            info->scode = scode;
            info->bstrSource = source.empty() ? nullptr : allocBstr(source);
            info->bstrDescription = allocBstr(description);
        }
        if (FAILED(hr)) return hr;
        COleVariant value;
        auto self = conn;
        // An object result arrives as a handle, and proxyFor supplies the proxy with a reference
        // for the receiving variant. The caller's result is written after the whole value has been
        // decoded.
        HRESULT decoded = fromWire(out, value, [self](uint32_t h, IDispatch*& d) -> HRESULT {
            d = self->proxyFor(h);
            return d ? S_OK : E_OUTOFMEMORY;
        });
        if (FAILED(decoded)) return decoded;
        if (result) *result = value.Detach();
        return hr;
    }

    // Keeps the socket open as long as this proxy lives, and also serves to tell which server an
    // object belongs to.
    std::shared_ptr<Connection> conn;
    uint32_t handle;
    uint32_t remoteRefs = 1;  // references the server counts for this proxy; under the connection's lock

private:
    ~RemoteDispatch() = default;
    std::atomic<ULONG> refs{1};
    // Guards knownIds and is not held during a request; two threads may both ask for the same new
    // name and store the answer in turn.
    std::mutex idsLock;
    std::unordered_map<std::u16string, DISPID> knownIds;  // folded member names
};

// Takes over one server reference per call. If handle 7 arrives twice while its proxy lives, both
// callers get the same proxy, with remoteRefs 2. A proxy already at zero references is replaced in
// the map by a new one, which counts from 1.
IDispatch* Connection::proxyFor(uint32_t handle)
{
    std::lock_guard<std::mutex> g(proxiesLock_);
    auto it = proxies_.find(handle);
    if (it != proxies_.end() && it->second->tryAddRef()) {
        ++it->second->remoteRefs;
        return it->second;
    }
    auto* p = new RemoteDispatch(shared_from_this(), handle);
    proxies_[handle] = p;
    return p;
}

void Connection::released(RemoteDispatch* proxy)
{
    uint32_t count;
    {
        std::lock_guard<std::mutex> g(proxiesLock_);
        auto it = proxies_.find(proxy->handle);
        // The entry may already belong to a successor with the same handle, made while this proxy
        // was on its way out; that one must stay.
        if (it != proxies_.end() && it->second == proxy) proxies_.erase(it);
        count = proxy->remoteRefs;
    }
    Writer w;
    // Returns all counted references in one request, after proxiesLock_ is free. A failure is
    // ignored, as a Release has nobody to report it to.
    w.u8(static_cast<uint8_t>(Op::Release)).u32(proxy->handle).u32(count);
    std::string answer;
    call(w.bytes, answer);
}

// Asks for an object of the class and wraps its handle. On failure no proxy holds the connection,
// so it closes when the caller lets go of it.
HRESULT createOn(const std::shared_ptr<Connection>& conn, std::u16string_view classText, IDispatch** object)
{
    Writer w;
    w.u8(static_cast<uint8_t>(Op::Create)).text(classText);
    Answer a;
    HRESULT hr = conn->ask(w, a);
    if (FAILED(hr)) return hr;
    if (FAILED(a.hr)) return a.hr;
    uint32_t handle = a.rest.u32();
    if (!a.rest.ok() || handle == 0) return RPC_E_INVALID_DATAPACKET;
    *object = conn->proxyFor(handle);
    return S_OK;
}

bool hasVariable(const char* name)
{
    const char* v = std::getenv(name);
    // A variable set to an empty text counts as missing.
    return v && *v;
}

// This environment, with the socket path and, without a display, the screenless platform: the
// server shows no window anyway.
std::vector<std::string> serverEnvironment(const std::string& socketPath)
{
    std::vector<std::string> env;
    // The equals sign is part of the comparison, so a variable whose name merely begins the same
    // way is kept. An inherited socket path is dropped, leaving the child a single entry.
    std::string prefix = std::string(kSocketVariable) + "=";
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) env.emplace_back(*e);
    env.push_back(prefix + socketPath);
    if (!hasVariable("DISPLAY") && !hasVariable("WAYLAND_DISPLAY") && !hasVariable("QT_QPA_PLATFORM"))
        env.emplace_back("QT_QPA_PLATFORM=offscreen");
    return env;
}

// Gives up on a server that did not answer in time. The wait happens on a detached thread, and the
// socket is removed before the folder because rmdir takes only empty folders.
void endChild(pid_t pid, const std::string& folder)
{
    ::kill(pid, SIGTERM);
    std::thread([pid, folder] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
        ::unlink((folder + "/socket").c_str());
        ::rmdir(folder.c_str());
    }).detach();
}

// Starts the program and polls until its socket accepts a connection, it exits, or startMs has
// passed. On success the Connection takes over the socket, the pid and the folder.
HRESULT startServer(const std::vector<std::string>& command, int startMs, std::shared_ptr<Connection>& out)
{
    if (command.empty() || command.front().empty()) return CO_E_SERVER_EXEC_FAILURE;
    std::string base = runtimeFolder();
    if (base.empty()) return CO_E_SERVER_EXEC_FAILURE;
    std::string folder = base + "/kelmot-automation-XXXXXX";
    // mkdtemp replaces the X characters in place, so the socket path can be formed only
    // afterwards.
    if (!::mkdtemp(folder.data())) return CO_E_SERVER_EXEC_FAILURE;  // mode 0700
    std::string socketPath = folder + "/socket";

    std::vector<std::string> args = command;
    args.emplace_back("-Embedding");
    std::vector<char*> argv;
    // argv and envp point into the strings of args and env, so neither vector may change until the
    // spawn is done.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = serverEnvironment(socketPath);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the first word must be a usable path. It returns the
    // error number itself, with 0 for success.
    int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ::rmdir(folder.c_str());
        return CO_E_SERVER_EXEC_FAILURE;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(startMs);
    // The pauses run 1, 2, 4, 8, 16, 20, 20 ms and so on: a fast start is noticed quickly, a slow
    // one costs little. The deadline is tested after a connection attempt, so even startMs 0 tries
    // once.
    for (int pause = 1;; pause = std::min(pause * 2, 20)) {
        int fd = connectTo(socketPath);
        if (fd >= 0) {
            out = std::make_shared<Connection>(fd, pid, folder);
            return S_OK;
        }
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {  // ended before it served
            ::rmdir(folder.c_str());
            return CO_E_SERVER_EXEC_FAILURE;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            endChild(pid, folder);
            return CO_E_SERVER_EXEC_FAILURE;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
}

// The unnamed value of a key under HKEY_CLASSES_ROOT, or an empty text when it cannot be read.
std::u16string defaultValue(const std::u16string& subKey)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    DWORD size = 0;
    std::u16string value;
    // The first query asks for the size in bytes, the second for the data. A stored "abcd" with
    // its terminator is 10 bytes, hence 5 units, and the loop below trims it to 4.
    if (RegQueryValueEx(key, nullptr, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS && size >= 2) {
        value.resize(size / 2);
        if (RegQueryValueEx(key, nullptr, nullptr, nullptr, reinterpret_cast<LPBYTE>(value.data()), &size) != ERROR_SUCCESS)
            value.clear();
        while (!value.empty() && value.back() == 0) value.pop_back();
    }
    RegCloseKey(key);
    return value;
}

}  // namespace

// Starts a new server process for the object. If Create fails, the local conn is the last owner,
// so the connection ends on return.
HRESULT createLocalServerObject(const std::vector<std::string>& command, std::u16string_view classText,
                                IDispatch** object, int startMs)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    std::shared_ptr<Connection> conn;
    HRESULT hr = startServer(command, startMs, conn);
    if (FAILED(hr)) return hr;
    return createOn(conn, classText, object);
}

HRESULT connectLocalServerObject(const std::string& socketPath, std::u16string_view classText, IDispatch** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    int fd = endpoint::connectTo(socketPath);
    if (fd < 0) return CO_E_SERVER_EXEC_FAILURE;
    // Pid 0 and an empty folder mark a server this process did not start, so the destructor merely
    // closes the socket.
    return createOn(std::make_shared<Connection>(fd, 0, std::string()), classText, object);
}

HRESULT getLocalServerClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    std::u16string clsidText = formatGuid(clsid);
    std::u16string line = defaultValue(u"CLSID\\" + clsidText + u"\\LocalServer32");
    std::vector<std::u16string> parts = win32::splitCommandLine(line);
    if (parts.empty() || parts.front().empty()) return REGDB_E_CLASSNOTREG;
    std::vector<std::string> command;
    for (const std::u16string& p : parts) command.push_back(toUtf8(p));
    // No server is started yet: the command line is captured by value, and each run of this
    // callback launches a process of its own. If the object lacks the wanted interface, d drops
    // the proxy and with it the connection.
    ComPtr<IClassFactory> factory = makeClassFactory([command, clsidText](REFIID iid, void** out) -> HRESULT {
        ComPtr<IDispatch> d;
        HRESULT hr = createLocalServerObject(command, clsidText, d.out());
        if (FAILED(hr)) return hr;
        return d->QueryInterface(iid, out);
    });
    return factory->QueryInterface(riid, object);
}

// Reads the CLSID subkey of the ProgID; false also covers an empty ProgID, a missing entry and a
// text that is no GUID.
bool registeredClassOfProgID(std::u16string_view progId, CLSID* clsid)
{
    if (progId.empty() || !clsid) return false;
    std::u16string text = defaultValue(std::u16string(progId) + u"\\CLSID");
    return !text.empty() && parseGuid(text, *clsid);
}

int localServerProcessId(IDispatch* proxy)
{
    // Null and objects that are not proxies give 0, as does a proxy from connectLocalServerObject,
    // whose connection has no pid.
    auto* p = dynamic_cast<RemoteDispatch*>(proxy);
    return p ? static_cast<int>(p->conn->pid()) : 0;
}

}  // namespace ole
