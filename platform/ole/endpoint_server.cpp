/*
 * Serves objects of this program to one client over a Unix-domain socket. Server::start makes the
 * socket and starts an endpoint thread, which accepts the client, reads a frame and decodes it
 * into a Request. A well-formed request is posted to the objects' thread, where execute runs it
 * against the handle table and the answer is written; only then is the next frame read. The handle
 * table therefore needs no lock, while the stop flag and the client's descriptor are shared by
 * both threads under State::lock.
 */
#include "platform/ole/endpoint_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/ole/interfaces.h"

namespace ole::endpoint {

namespace {

// More would be no script's call: a bound keeps a broken request from asking for much memory.
constexpr uint32_t kMaxArguments = 4096;

struct Request {
    Op op = Op::Create;
    std::u16string classText;
    uint32_t handle = 0;
    std::vector<std::u16string> names;
    DISPID dispid = 0;
    WORD flags = 0;
    std::vector<Value> args;
    std::vector<DISPID> named;
    uint32_t count = 0;
};

// An answer made of a result code and a message only. Requests that fail before an object is
// called, and every release, get this short form, so a client must look at the code before it
// expects a handle, ids or a value.
std::string answer(HRESULT hr, std::u16string_view message = {})
{
    Writer w;
    w.i32(hr).text(message);
    return std::move(w.bytes);
}

// Reads the whole request; the text says what is wrong with one that breaks the protocol.
bool parseRequest(std::string_view payload, Request& r, std::u16string& why)
{
    Reader in(payload);
    uint8_t op = in.u8();
    switch (static_cast<Op>(op)) {
    case Op::Create: {
        bool isNull = false;
        r.classText = in.text(&isNull);
        if (isNull) {
            why = u"a create request needs a class";
            return false;
        }
        break;
    }
    case Op::Names: {
        r.handle = in.u32();
        uint32_t n = in.u32();
        // A count that is cut off reads as 0 and is refused here as well.
        if (n == 0 || n > kMaxArguments) {
            why = u"a names request needs 1 to 4096 names";
            return false;
        }
        for (uint32_t k = 0; k < n && in.ok(); ++k) r.names.push_back(in.text());
        break;
    }
    case Op::Invoke: {
        r.handle = in.u32();
        r.dispid = in.i32();
        r.flags = in.u16();
        uint32_t n = in.u32();
        if (n > kMaxArguments) {
            why = u"too many arguments";
            return false;
        }
        r.args.resize(n);
        for (uint32_t k = 0; k < n && in.ok(); ++k) in.value(r.args[k]);
        uint32_t named = in.u32();
        if (in.ok() && named > n) {
            why = u"more named arguments than arguments";
            return false;
        }
        for (uint32_t k = 0; k < named && in.ok(); ++k) r.named.push_back(in.i32());
        break;
    }
    case Op::Release:
        r.handle = in.u32();
        r.count = in.u32();
        break;
    default:
        why = u"unknown operation " + std::u16string(fromUtf8(std::to_string(op)));
        return false;
    }
    r.op = static_cast<Op>(op);
    // The reader gives zeros after its first failed read, so one check here covers every read
    // above.
    if (!in.ok()) {
        why = u"the request is cut short or holds a value of no known type";
        return false;
    }
    if (!in.atEnd()) {
        why = u"the request has bytes after its end";
        return false;
    }
    return true;
}

void removeSocket(const std::string& path)
{
    if (!path.empty()) ::unlink(path.c_str());
}

}  // namespace

// Shared by Server, the endpoint thread and the functions given to post. The thread and those
// functions hold a shared_ptr to it, so a function that runs after the Server is gone still finds
// a valid State and sees stopping set.
struct Server::State : std::enable_shared_from_this<State> {
    explicit State(ServerOptions o) : opt(std::move(o)) {}

    ServerOptions opt;
    std::thread io;
    // Guards stopping, clientFd and the marks of a waiting call; cv is signalled when a call
    // finishes or stop() begins.
    std::mutex lock;
    std::condition_variable cv;
    bool stopping = false;
    int listenFd = -1;
    int clientFd = -1;
    // stop() writes a byte here to end the poll in acceptClient.
    int wake[2] = {-1, -1};
    bool socketPresent = false;

    // Only on the objects' thread.
    struct Entry {
        ComPtr<IDispatch> object;
        // How often the handle went to the client and was not yet given back; the table itself
        // holds one COM reference however high this is.
        uint32_t refs = 0;
    };
    // Handle to object, and in byIdentity the object's IUnknown back to its handle. The key there
    // is a bare pointer, which holds because the entry's reference keeps the object alive, so both
    // tables must change together.
    std::unordered_map<uint32_t, Entry> handles;
    std::unordered_map<IUnknown*, uint32_t> byIdentity;
    // Starts at 1 because handle 0 means Nothing in a Dispatch value.
    uint32_t nextHandle = 1;
    bool goneSignalled = false;

    // ---- objects' thread

    HRESULT handOut(IDispatch* object, uint32_t& handle)
    {
        // COM promises the same IUnknown pointer for one object whichever interface it is asked
        // through, so an object returned twice keeps one handle: first handle 1 with refs 1, then
        // handle 1 again with refs 2.
        ComPtr<IUnknown> identity;
        if (FAILED(object->QueryInterface(IID_IUnknown, identity.outVoid()))) return E_NOINTERFACE;
        auto it = byIdentity.find(identity.get());
        if (it != byIdentity.end()) {
            handle = it->second;
            ++handles[handle].refs;
            return S_OK;
        }
        handle = nextHandle++;
        handles[handle] = Entry{ComPtr<IDispatch>(object), 1};
        byIdentity[identity.get()] = handle;
        return S_OK;
    }

    IDispatch* find(uint32_t handle)
    {
        auto it = handles.find(handle);
        return it == handles.end() ? nullptr : it->second.object.get();
    }

    // Forgets the handle whatever its refs count is; an unknown handle is ignored. Finding the
    // byIdentity entry by its handle costs a walk through the table but needs no call into the
    // object.
    void drop(uint32_t handle)
    {
        auto it = handles.find(handle);
        if (it == handles.end()) return;
        ComPtr<IDispatch> object = std::move(it->second.object);  // released last, when the tables agree again
        handles.erase(it);
        for (auto k = byIdentity.begin(); k != byIdentity.end(); ++k)
            if (k->second == handle) {
                byIdentity.erase(k);
                break;
            }
    }

    void releaseAll()
    {
        while (!handles.empty()) drop(handles.begin()->first);
    }

    // Can be reached twice: after the release that empties the table and again when the connection
    // ends. goneSignalled keeps the second time silent.
    void gone()
    {
        releaseAll();
        if (goneSignalled) return;
        goneSignalled = true;
        if (opt.clientGone) opt.clientGone();
    }

    void postGone()
    {
        if (!opt.post) return;
        // The stop check is made when the function runs, not when it is posted, so one still
        // queued when stop() runs does nothing.
        opt.post([self = shared_from_this()] {
            if (!self->stopped()) self->gone();
        });
    }

    bool stopped()
    {
        std::lock_guard<std::mutex> g(lock);
        return stopping;
    }

    std::string execute(const Request& r)
    {
        switch (r.op) {
        case Op::Create: return create(r);
        case Op::Names: return names(r);
        case Op::Invoke: return invoke(r);
        case Op::Release: return release(r);
        }
        return answer(E_UNEXPECTED);
    }

    std::string create(const Request& r)
    {
        IDispatch* object = nullptr;
        HRESULT hr = opt.create ? opt.create(r.classText, &object) : REGDB_E_CLASSNOTREG;
        uint32_t handle = 0;
        if (SUCCEEDED(hr) && !object) hr = E_NOINTERFACE;
        if (SUCCEEDED(hr)) hr = handOut(object, handle);
        // The table took its own reference in handOut, so the one from opt.create is given back
        // here; this also frees an object that could not be handed out.
        if (object) object->Release();
        Writer w;
        w.i32(hr).text({}).u32(SUCCEEDED(hr) ? handle : 0);
        return std::move(w.bytes);
    }

    std::string names(const Request& r)
    {
        IDispatch* object = find(r.handle);
        if (!object) return answer(E_HANDLE, u"no object has this handle");
        std::vector<std::u16string> names = r.names;
        std::vector<LPOLESTR> pointers;
        for (std::u16string& n : names) pointers.push_back(n.data());
        // Prefilled so that ids the object leaves alone are not mistaken for real ones. The ids
        // are sent on failure too, which lets the client see which name was unknown.
        std::vector<DISPID> ids(names.size(), DISPID_UNKNOWN);
        HRESULT hr = object->GetIDsOfNames(IID_NULL, pointers.data(), static_cast<UINT>(pointers.size()),
                                           LOCALE_USER_DEFAULT, ids.data());
        Writer w;
        w.i32(hr).text({}).u32(static_cast<uint32_t>(ids.size()));
        for (DISPID id : ids) w.i32(id);
        return std::move(w.bytes);
    }

    std::string invoke(const Request& r)
    {
        // A reference of its own keeps the object alive if its table entry is dropped while the
        // call runs.
        ComPtr<IDispatch> object(find(r.handle));
        if (!object) return answer(E_HANDLE, u"no object has this handle");
        std::vector<COleVariant> args(r.args.size());
        HandleToObject objects = [this](uint32_t h, IDispatch*& out) -> HRESULT {
            out = find(h);
            if (!out) return E_HANDLE;
            out->AddRef();
            return S_OK;
        };
        // Arguments stay in the order they came, so the client must send them as DISPPARAMS wants
        // them: last argument first, named ones at the front.
        for (size_t k = 0; k < args.size(); ++k) {
            HRESULT hr = fromWire(r.args[k], args[k], objects);
            if (FAILED(hr)) return answer(hr, hr == E_HANDLE ? u"an argument names no object of this server" : u"");
        }
        std::vector<DISPID> named = r.named;
        DISPPARAMS params;
        params.cArgs = static_cast<UINT>(args.size());
        params.rgvarg = args.empty() ? nullptr : args.data();
        params.cNamedArgs = static_cast<UINT>(named.size());
        params.rgdispidNamedArgs = named.empty() ? nullptr : named.data();
        COleVariant result;
        EXCEPINFO info;
        UINT argErr = 0;
        HRESULT hr = object->Invoke(r.dispid, IID_NULL, LOCALE_USER_DEFAULT, r.flags, &params, &result, &info, &argErr);
        // The texts are filled in now, because this function pointer is of no use to a client in
        // another process.
        if (hr == DISP_E_EXCEPTION && info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
        Value out;
        if (SUCCEEDED(hr)) {
            HRESULT encoded = toWire(result, out, [this](IDispatch* d, uint32_t& h) { return handOut(d, h); });
            if (FAILED(encoded)) {
                hr = encoded;
                // A half converted value must not travel beside a failure code.
                out = Value{};
            }
        }
        Writer w;
        w.i32(hr).text({}).value(out).u16(info.wCode).i32(info.scode).text(bstrView(info.bstrSource))
            .text(bstrView(info.bstrDescription)).u32(argErr);
        // Frees the source and description strings, so it has to come after they were written.
        ClearExcepInfo(&info);
        return std::move(w.bytes);
    }

    std::string release(const Request& r)
    {
        auto it = handles.find(r.handle);
        if (it == handles.end()) return answer(E_HANDLE, u"no object has this handle");
        // The client can give back several references at once: with refs 3, a count of 2 leaves 1,
        // and a count of 3 or more drops the object.
        if (r.count >= it->second.refs) drop(r.handle);
        else it->second.refs -= r.count;
        // The client holds nothing more: the instance has served it.
        if (handles.empty()) postGone();
        return answer(S_OK);
    }

    // ---- endpoint thread

    // Runs the request on the objects' thread, which also writes the answer (one thread less on
    // the way back); returns once it is written. False when the server stops first or the
    // answer cannot be written.
    bool callOnObjectsThread(Request r, int fd)
    {
        if (!opt.post) return false;
        struct Pending {
            bool done = false;
            bool written = false;
        };
        // Shared with the posted function, since this method returns early when stop() begins and
        // the function may run later.
        auto pending = std::make_shared<Pending>();
        auto self = shared_from_this();
        opt.post([self, pending, fd, r = std::move(r)] {
            // stop() runs on this thread too: while this runs, the connection stays open.
            bool written = !self->stopped() && writeFrame(fd, self->execute(r));
            std::lock_guard<std::mutex> g(self->lock);
            pending->written = written;
            pending->done = true;
            self->cv.notify_all();
        });
        std::unique_lock<std::mutex> g(lock);
        // stopping ends the wait too: stop() occupies the objects' thread while it joins this one,
        // so a request still queued there could not finish and both threads would wait forever.
        cv.wait(g, [&] { return pending->done || stopping; });
        return pending->done && pending->written;
    }

    bool peerAllowed(int fd)
    {
        ucred cred{};
        socklen_t len = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
        uid_t wanted = opt.allowedUser == static_cast<uid_t>(-1) ? ::geteuid() : opt.allowedUser;
        return cred.uid == wanted;
    }

    // The one client; -1 when stopped or none came in time.
    int acceptClient()
    {
        // A fixed deadline: refused peers and interrupted polls do not extend it.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(opt.acceptTimeoutMs);
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) return -1;
            pollfd fds[2] = {{listenFd, POLLIN, 0}, {wake[0], POLLIN, 0}};
            int n = ::poll(fds, 2, static_cast<int>(left));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 || (fds[1].revents & POLLIN) || stopped()) return -1;
            if (!(fds[0].revents & POLLIN)) continue;
            int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            if (!peerAllowed(fd)) {
                writeFrame(fd, answer(E_ACCESSDENIED, u"refused: the connection comes from another user"));
                ::close(fd);
                continue;
            }
            // A client that stops reading cannot hold the objects' thread for long.
            timeval limit{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            return fd;
        }
    }

    // Body of the endpoint thread. The end is reached without a client as well, so the program
    // learns of a timeout through the same postGone as of a disconnect.
    void run()
    {
        int fd = acceptClient();
        {
            std::lock_guard<std::mutex> g(lock);
            ::close(listenFd);
            listenFd = -1;
            removeSocket(opt.socketPath);  // single use: nobody else reaches this instance
            socketPresent = false;
            // stop() may have run between the accept and this point. It found clientFd still -1
            // and shut nothing down, so serving now would block in a read while stop() waits in
            // its join.
            if (fd >= 0 && stopping) {
                ::close(fd);
                fd = -1;
            }
            clientFd = fd;
        }
        if (fd >= 0) serve(fd);
        {
            std::lock_guard<std::mutex> g(lock);
            // Closed under the lock, so stop() cannot call shutdown on a number that the system
            // has already given to another file.
            if (clientFd >= 0) ::close(clientFd);
            clientFd = -1;
        }
        postGone();
    }

    // Returning ends the connection. A malformed or oversized request only gets an error answer
    // and the loop goes on, because the whole frame was taken off the socket and the next read
    // starts at a frame's head.
    void serve(int fd)
    {
        for (;;) {
            std::string payload;
            uint32_t declared = 0;
            ReadStatus status = readFrame(fd, payload, opt.maxMessage, &declared);
            if (status == ReadStatus::Closed || stopped()) return;
            std::string reply;
            if (status == ReadStatus::TooLarge) {
                reply = answer(RPC_E_INVALID_DATAPACKET,
                               fromUtf8("the request of " + std::to_string(declared) + " bytes is larger than the limit of " +
                                        std::to_string(opt.maxMessage) + " bytes"));
            } else {
                Request r;
                std::u16string why;
                if (parseRequest(payload, r, why)) {
                    // The posted function has already written the answer when this returns true.
                    if (!callOnObjectsThread(std::move(r), fd)) return;
                    continue;
                }
                reply = answer(RPC_E_INVALID_DATAPACKET, why);
            }
            if (!writeFrame(fd, reply)) return;
        }
    }
};

Server::Server(ServerOptions options) : state_(std::make_shared<State>(std::move(options))) {}

Server::~Server() { stop(); }

const std::string& Server::socketPath() const { return state_->opt.socketPath; }

bool Server::start(std::string* error)
{
    State& s = *state_;
    const std::string& path = s.opt.socketPath;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path needs room for its closing zero: on Linux sun_path has 108 bytes, so 107 characters
    // fit and 108 do not.
    if (path.empty() || path.size() >= sizeof addr.sun_path) {
        if (error) *error = "the socket path \"" + path + "\" is empty or too long";
        return false;
    }
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (!privateFolder(folder.empty() ? "." : folder, true, error)) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = std::string("cannot make a socket: ") + std::strerror(errno);
        return false;
    }
    removeSocket(path);  // a leftover of an instance that ended without cleaning up
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
        if (error) *error = "cannot listen at " + path + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    ::chmod(path.c_str(), 0600);
    if (::pipe2(s.wake, O_CLOEXEC) != 0) {
        if (error) *error = std::string("cannot make a pipe: ") + std::strerror(errno);
        ::close(fd);
        removeSocket(path);
        return false;
    }
    // Set before the thread exists, because acceptClient reads the descriptors without the lock.
    s.listenFd = fd;
    s.socketPresent = true;
    s.io = std::thread([st = state_] { st->run(); });
    return true;
}

// Wakes the endpoint thread from whichever wait it is in, joins it and only then cleans up: the
// condition variable ends callOnObjectsThread, shutdown ends a read on the connection, and the
// pipe ends the poll for a client. A second call does nothing, and stopping is never cleared, so a
// stopped Server does not serve again.
void Server::stop()
{
    State& s = *state_;
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (s.stopping) return;
        s.stopping = true;
        s.cv.notify_all();
        // Not closed here: the endpoint thread may still be using the descriptor and closes it
        // itself in run().
        if (s.clientFd >= 0) ::shutdown(s.clientFd, SHUT_RDWR);
        if (s.wake[1] >= 0) {
            char b = 1;
            (void)!::write(s.wake[1], &b, 1);
        }
    }
    if (s.io.joinable()) s.io.join();
    for (int& fd : s.wake) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    if (s.listenFd >= 0) ::close(s.listenFd);
    s.listenFd = -1;
    if (s.socketPresent) removeSocket(s.opt.socketPath);
    s.socketPresent = false;
    std::string folder = std::filesystem::path(s.opt.socketPath).parent_path().string();
    if (!folder.empty()) ::rmdir(folder.c_str());  // only when empty
    s.releaseAll();
}

std::string serverSocketPath()
{
    const char* given = std::getenv(kSocketVariable);
    if (given && *given) return given;
    std::string base = runtimeFolder();
    // start() refuses an empty path, so a missing runtime folder shows up there.
    if (base.empty()) return {};
    return base + "/kelmot-automation-" + std::to_string(::getpid()) + "/socket";
}

}  // namespace ole::endpoint
