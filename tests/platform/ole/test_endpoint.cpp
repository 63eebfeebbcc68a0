// The local automation endpoint: a client in one process drives dispatch objects of another
// over the endpoint's socket. The server is either in this process (on a thread of its own that
// stands for the user-interface thread) or this very test program, started with "-Embedding" as
// the registered local server of a test class.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "platform/activescript/simplehost.h"
#include "platform/ole/classreg.h"
#include "platform/ole/dispatch.h"
#include "platform/ole/endpoint_client.h"
#include "platform/ole/endpoint_server.h"
#include "platform/win32/winreg.h"

namespace fs = std::filesystem;
using namespace ole::endpoint;

namespace {

// The same id serves both processes: the test writes it into the registry as the class of a local
// server, and the copy started with "-Embedding" registers its factory under it.
const CLSID kRemoteClass = ole::guidOf("{3D8B51E0-7C2A-4F6B-8E1D-5A9C0B7E6F21}");
constexpr const char16_t* kRemoteProgId = u"Kelmot.Test.Remote";

// The thread that owns the objects, as the user-interface thread does in the program.
class OwnerThread {
public:
    OwnerThread() : thread_([this] { run(); }) {}
    // An empty function is the end mark. It queues behind the work posted earlier, so that work
    // still runs before the thread ends and can be joined.
    ~OwnerThread()
    {
        post(nullptr);
        thread_.join();
    }
    // May be called from whichever thread; the lock covers the queue alone, so posting doesn't
    // wait for a running function to finish.
    void post(std::function<void()> f)
    {
        std::lock_guard<std::mutex> g(lock_);
        queue_.push_back(std::move(f));
        cv_.notify_one();
    }
    // Runs f there and waits for it.
    void run(std::function<void()> f)
    {
        std::promise<void> done;
        // The references captured here stay valid because this frame waits until set_value has
        // run. Calling this from the owner thread itself would wait forever, as the queued
        // function could not start.
        post([&] {
            f();
            done.set_value();
        });
        done.get_future().wait();
    }
    std::thread::id id() const { return thread_.get_id(); }

private:
    void run()
    {
        for (;;) {
            std::function<void()> f;
            {
                std::unique_lock<std::mutex> g(lock_);
                // The condition is checked before sleeping too, so a post that came before the
                // wait isn't missed, and a spurious wake-up finds the queue empty and sleeps
                // again.
                cv_.wait(g, [&] { return !queue_.empty(); });
                // The function is taken out under the lock but called after the block has released
                // it, so it may post further work without locking itself out.
                f = std::move(queue_.front());
                queue_.pop_front();
            }
            if (!f) return;
            f();
        }
    }
    std::mutex lock_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
    // Declared last on purpose: members are built in this order, and the thread uses the lock, the
    // condition and the queue as soon as it starts.
    std::thread thread_;
};

// Counts the living Remote objects of this process, whichever side made them. It is atomic because
// the owner thread changes it while the test thread reads it.
std::atomic<int> g_alive{0};
// Set before a server is started, so that OnOwnerThread can compare the thread a call runs on with
// it.
std::thread::id g_owner;

// The class the server offers: a name, arithmetic, values handed back as they came, child
// objects, errors and an enumeration.
class Remote : public ole::DispatchObject {
public:
    Remote() : DispatchObject(table()) { ++g_alive; }
    std::u16string name = u"remote";

    static const ole::DispatchTable& table()
    {
        // Built once, on the first call, and kept for the life of the process. The objects share
        // it, so it holds no state of a single object; the lambdas reach theirs through c.self.
        static ole::DispatchTable* t = [] {
            auto* tab = new ole::DispatchTable(u"Remote");
            tab->property(u"Name", 1, [](ole::DispCall& c) { return c.ret(c.self<Remote>().name); },
                          [](ole::DispCall& c) -> HRESULT {
                              // A value of another type is turned into text first. If that fails,
                              // the error goes back and the name stays as it was.
                              COleVariant v;
                              HRESULT hr = VariantChangeType(&v, &c.putValue(), 0, VT_BSTR);
                              if (FAILED(hr)) return hr;
                              c.self<Remote>().name = ole::bstrView(v.bstrVal);
                              return S_OK;
                          });
            tab->method(u"Add", 2, [](ole::DispCall& c) {
                   // Both arguments are read as doubles, so 2 and the text "0.5" add up to 2.5,
                   // while a text that is no number ends the call with the error of its
                   // conversion.
                   double a = 0, b = 0;
                   HRESULT hr = c.get(0, a);
                   if (SUCCEEDED(hr)) hr = c.get(1, b);
                   return FAILED(hr) ? hr : c.ret(a + b);
               }).args({u"a", u"b"});
            tab->method(u"Echo", 3, [](ole::DispCall& c) {
                   COleVariant v;
                   // Follows a by-reference argument to the value behind it, so what goes back
                   // doesn't point into the caller's variable.
                   VariantCopyInd(&v, &c.value(0));
                   return c.ret(std::move(v));
               }).args({u"value"}, 0);
            tab->method(u"TypeOf", 4, [](ole::DispCall& c) {
                   // Looks at the argument as it arrived, before a conversion could hide its type.
                   // 0xFFFF, that is 65535, stands for no argument at all.
                   const VARIANT* raw = c.raw(0);
                   return c.ret(static_cast<int32_t>(raw ? raw->vt : 0xFFFF));
               }).args({u"value"}, 0);
            tab->property(u"Child", 5, [](ole::DispCall& c) {
                // Each read makes a new object. Its first reference passes to the variant without
                // an AddRef, so the child dies when the last holder of the result lets go.
                auto* child = new Remote;
                child->name = c.self<Remote>().name + u".child";
                COleVariant v;
                v.vt = VT_DISPATCH;
                v.pdispVal = child;
                return c.ret(std::move(v));
            });
            tab->property(u"Self", 6, [](ole::DispCall& c) { return c.retObject(&c.self<Remote>()); });
            tab->method(u"NameOf", 7, [](ole::DispCall& c) -> HRESULT {
                   // Tells three cases apart: a null object is "Nothing", a Remote of this process
                   // gives its own name, and another implementation of IDispatch is "foreign". A
                   // proxy that was not turned back into the server's object would show up as the
                   // last.
                   IDispatch* o = nullptr;
                   HRESULT hr = c.get(0, o);
                   if (FAILED(hr)) return hr;
                   if (!o) return c.ret(u"Nothing");
                   auto* r = dynamic_cast<Remote*>(o);
                   return r ? c.ret(r->name) : c.ret(u"foreign");
               }).args({u"object"});
            tab->method(u"Fail", 8, [](ole::DispCall& c) -> HRESULT {
                // Leaves as a C++ exception; the caller of Invoke gets DISP_E_EXCEPTION, with this
                // code, description and source in its EXCEPINFO.
                throw ole::DispatchException(CTL_E_PATHNOTFOUND, u"no such folder", u"Remote");
            });
            tab->property(u"OnOwnerThread", 9, [](ole::DispCall& c) { return c.retBool(std::this_thread::get_id() == g_owner); });
            tab->property(u"_NewEnum", DISPID_NEWENUM, [](ole::DispCall& c) {
                // Mixes a number, a text and an object, so that an enumeration has to carry plain
                // values and handles side by side.
                std::vector<COleVariant> items{COleVariant(int32_t(1)), COleVariant(u"two")};
                auto* child = new Remote;
                child->name = u"three";
                COleVariant third;
                third.vt = VT_DISPATCH;
                third.pdispVal = child;
                items.push_back(std::move(third));
                ole::ComPtr<IEnumVARIANT> e = ole::makeEnumVariant(std::move(items));
                return c.ret(COleVariant(static_cast<IUnknown*>(e.get())));
            });
            tab->property(u"Alive", 10, [](ole::DispCall& c) { return c.ret(static_cast<int32_t>(g_alive.load())); });
            return tab;
        }();
        return *t;
    }

protected:
    ~Remote() override { --g_alive; }
};

// Serves as the server's create option: class name to class id, then to the factory, then to a new
// object. The first step that fails gives the result.
HRESULT createInProcess(std::u16string_view classText, IDispatch** out)
{
    CLSID clsid;
    // A string_view need not end with a zero, which CLSIDFromProgID relies on, hence the copy.
    std::u16string text(classText);
    HRESULT hr = CLSIDFromProgID(text.c_str(), &clsid);
    if (FAILED(hr)) return hr;
    ole::ComPtr<IClassFactory> factory;
    // Asks for an in-process factory alone, so a server making its own class doesn't try to start
    // yet another program for it.
    hr = CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.outVoid());
    if (FAILED(hr)) return hr;
    return factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(out));
}

// Not zero while the class is registered in this process, which makes both functions below
// harmless to repeat.
DWORD g_cookie = 0;

void registerRemoteClass()
{
    if (g_cookie) return;
    g_cookie = ole::registerClass(kRemoteClass, kRemoteProgId, [](REFIID riid, void** out) {
        // The pointer takes over the first reference and gives it up on return. After a successful
        // QueryInterface the caller holds the one left; after a failed one the object is
        // destroyed.
        ole::ComPtr<Remote> r = ole::ComPtr<Remote>::attach(new Remote);
        return r->QueryInterface(riid, out);
    });
}

// The class is then only another program's.
void unregisterRemoteClass()
{
    if (!g_cookie) return;
    // Factory and ProgID both have to go. If one stayed behind, the class could still be found in
    // this process instead of through the registry.
    CoRevokeClassObject(g_cookie);
    ole::unregisterProgID(kRemoteProgId);
    g_cookie = 0;
}

// As the program does when it is started for a client: serve until the client has gone.
int serveAsLocalServer()
{
    // Done before the server starts, as its first request may already ask for this class.
    registerRemoteClass();
    OwnerThread owner;
    g_owner = owner.id();
    // Declared before the server, whose callback refers to it. A promise can be fulfilled once, so
    // this relies on the end being reported a single time.
    std::promise<void> gone;
    ServerOptions o;
    o.socketPath = serverSocketPath();
    o.create = createInProcess;
    o.post = [&](std::function<void()> f) { owner.post(std::move(f)); };
    o.clientGone = [&] { gone.set_value(); };
    Server server(o);
    std::string error;
    // Nothing was served in this case; the reason goes to the error output and the exit code is 1.
    if (!server.start(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The main thread sleeps here while requests run on the owner thread. The end is also reported
    // when no client turned up within the server's wait, so a forgotten instance doesn't stay
    // around.
    gone.get_future().wait();
    // The server is stopped on the thread its objects belong to, which must therefore still be
    // running.
    owner.run([&] { server.stop(); });
    return 0;
}

COleVariant call(IDispatch* d, const char16_t* name, std::vector<COleVariant> args = {}, WORD flags = DISPATCH_METHOD,
                 HRESULT expected = S_OK)
{
    COleVariant r;
    EXCEPINFO info;
    HRESULT hr = ole::invokeByName(d, name, flags, std::move(args), &r, &info);
    // A mismatch is noted but doesn't end the test, and the variant goes back as it is. The
    // description is put in the message before ClearExcepInfo frees it.
    EXPECT_EQ(hr, expected) << ole::toUtf8(name) << ": " << ole::toUtf8(ole::bstrView(info.bstrDescription));
    ClearExcepInfo(&info);
    return r;
}

// Runs the script's function; its result.
COleVariant runScript(SimpleScriptHost& host, const std::u16string& text, const std::u16string& function)
{
    COleVariant r;
    EXPECT_EQ(host.parse(text), S_OK);
    EXPECT_EQ(host.start(), S_OK);
    EXPECT_EQ(host.call(function, {}, &r), S_OK);
    // The message is built only when the list is not empty, so front() has an element to read.
    EXPECT_TRUE(host.errors.empty()) << ole::toUtf8(host.errors.front().description);
    // The host is closed before the result goes back. An object returned by the script has to
    // outlive the script engine, which the local server test relies on.
    host.close();
    return r;
}

// A server in this process, its objects on a thread of their own.
class InProcess : public ::testing::Test {
protected:
    // The process id keeps test programs that run at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("kelmot-endpoint-test-" + std::to_string(::getpid()));
    std::string socket = (dir / "socket").string();
    std::unique_ptr<OwnerThread> owner = std::make_unique<OwnerThread>();
    std::unique_ptr<Server> server;
    std::atomic<int> goneCount{0};
    ServerOptions options;

    void SetUp() override
    {
        // Needed before every test, because the local server tests take the registration away
        // again.
        registerRemoteClass();
        g_owner = owner->id();
        // With the folder gone the server has to make it, and so decides its permissions itself.
        fs::remove_all(dir);
        options.socketPath = socket;
        options.create = createInProcess;
        options.post = [this](std::function<void()> f) { owner->post(std::move(f)); };
        options.clientGone = [this] { ++goneCount; };
        // Small enough that the protocol test can exceed it with a frame of 5000 bytes.
        options.maxMessage = 4096;
    }
    void TearDown() override
    {
        // The order matters: stop the server on the owner thread while that still runs, then let
        // the thread finish its queue and join it. The count at the end then shows whether an
        // object was leaked.
        if (server) owner->run([&] { server->stop(); });
        owner.reset();
        fs::remove_all(dir);
        EXPECT_EQ(g_alive.load(), 0);
    }
    void startServer()
    {
        // The options are handed over here, so a test that needs others changes them before this
        // call.
        server = std::make_unique<Server>(options);
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
    }
    ole::ComPtr<IDispatch> create(const char16_t* cls = kRemoteProgId)
    {
        ole::ComPtr<IDispatch> d;
        // Goes straight to the socket, without the registry or a started program. One server takes
        // one client, so a second call on the same server would find no socket.
        EXPECT_EQ(ole::connectLocalServerObject(socket, cls, d.out()), S_OK);
        return d;
    }
    bool waitForGone(int n = 1)
    {
        // Polls for up to 500 times 10 ms, about five seconds. Comparing for equality afterwards
        // also catches an end reported once too often.
        for (int i = 0; i < 500 && goneCount < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return goneCount == n;
    }
    // A raw connection for requests no client library would send.
    struct Raw {
        // -1 means there is nothing to close. A test that closes the descriptor itself sets it
        // back, or the destructor would close that number a second time.
        int fd = -1;
        ~Raw() { if (fd >= 0) ::close(fd); }
        // The answer's HRESULT and text.
        HRESULT ask(const std::string& frame, std::u16string* text = nullptr, std::string* whole = nullptr)
        {
            // E_FAIL stands for a connection that broke, which keeps it apart from the error codes
            // the server answers with.
            if (!writeFrame(fd, frame)) return E_FAIL;
            std::string answer;
            if (readFrame(fd, answer, 1u << 24) != ReadStatus::Ok) return E_FAIL;
            Reader r(answer);
            // An answer starts with the HRESULT and a text. What follows depends on the request,
            // so a caller that wants it takes the whole frame and reads on.
            HRESULT hr = r.i32();
            std::u16string t = r.text();
            if (text) *text = t;
            if (whole) *whole = answer;
            return hr;
        }
    };
};

TEST_F(InProcess, CallsReachTheObjectOnItsOwnThreadWithTheirValuesAndResults)
{
    startServer();
    ole::ComPtr<IDispatch> app = create();
    ASSERT_TRUE(app);
    // The names are asked for in other letter cases than the table has them, here and below, so
    // this covers the lookup without case as well.
    EXPECT_EQ(call(app.get(), u"onownerthread", {}, DISPATCH_PROPERTYGET).boolVal, VARIANT_TRUE);
    EXPECT_EQ(ole::bstrView(call(app.get(), u"NAME", {}, DISPATCH_PROPERTYGET).bstrVal), u"remote");
    call(app.get(), u"Name", {COleVariant(u"renamed")}, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(ole::bstrView(call(app.get(), u"Name", {}, DISPATCH_PROPERTYGET).bstrVal), u"renamed");
    EXPECT_EQ(call(app.get(), u"Add", {COleVariant(int32_t(2)), COleVariant(u"0.5")}).dblVal, 2.5);

    // Values of every type that travels come back as they went.
    COleVariant nullText;
    // A null BSTR and an empty one both mean no text, yet they are different pointers, and that
    // difference has to survive the trip.
    nullText.vt = VT_BSTR;
    COleVariant number(int32_t(7));
    struct Case {
        COleVariant value;
        VARTYPE seen;  // as the server's member sees it
    } cases[] = {
        {COleVariant(), VT_EMPTY},
        {COleVariant::null(), VT_NULL},
        {COleVariant::fromBool(true), VT_BOOL},
        {COleVariant(int16_t(-3)), VT_I2},
        {COleVariant(int32_t(123456)), VT_I4},
        {COleVariant(0.125), VT_R8},
        {COleVariant(u"text \u00e9\u4e2d"), VT_BSTR},
        {COleVariant(u""), VT_BSTR},
        {nullText, VT_BSTR},
        {COleVariant::missing(), VT_ERROR},
        {COleVariant(uint8_t(200)), VT_I4},
        {COleVariant(float(1.5)), VT_R8},
        {COleVariant(int64_t(1) << 40), VT_R8},
        {COleVariant::byRef(&number), VT_I4},
    };
    // Some types arrive widened: the byte 200 as VT_I4, the float 1.5 as VT_R8, and 2 to the power
    // of 40 also as VT_R8, which still holds it exactly. The reference arrives as the 7 it points
    // to.
    for (Case& c : cases) {
        EXPECT_EQ(call(app.get(), u"TypeOf", {c.value}).lVal, c.seen) << c.value.vt;
        COleVariant back = call(app.get(), u"Echo", {c.value});
        EXPECT_EQ(back.vt, c.seen) << c.value.vt;
        if (c.value.vt == VT_BSTR) EXPECT_EQ(back.bstrVal == nullptr, c.value.bstrVal == nullptr);
        // The reference is followed here too, then both sides are compared as text, so a widened
        // number still equals the one sent.
        COleVariant expected;
        VariantCopyInd(&expected, &c.value);
        EXPECT_EQ(back.toString(u"?"), expected.toString(u"?")) << c.value.vt;
    }
    // A date is not among the types that travel; it is refused with an error instead of arriving
    // as a plain number.
    COleVariant date = COleVariant::fromDate(45000);
    EXPECT_EQ(ole::invokeByName(app.get(), u"Echo", DISPATCH_METHOD, {date}), DISP_E_BADVARTYPE);
}

TEST_F(InProcess, ObjectsTravelByHandleAndErrorsKeepTheirText)
{
    startServer();
    ole::ComPtr<IDispatch> app = create();
    COleVariant child = call(app.get(), u"Child", {}, DISPATCH_PROPERTYGET);
    ASSERT_EQ(child.vt, VT_DISPATCH);
    EXPECT_EQ(ole::bstrView(call(child.pdispVal, u"Name", {}, DISPATCH_PROPERTYGET).bstrVal), u"remote.child");
    // Handed back, a proxy is the server's object again; Nothing stays Nothing.
    EXPECT_EQ(ole::bstrView(call(app.get(), u"NameOf", {child}).bstrVal), u"remote.child");
    COleVariant nothing;
    // An object variant whose pointer is null, which is how Nothing looks.
    nothing.vt = VT_DISPATCH;
    EXPECT_EQ(ole::bstrView(call(app.get(), u"NameOf", {nothing}).bstrVal), u"Nothing");
    // The same object twice is one proxy.
    COleVariant self = call(app.get(), u"Self", {}, DISPATCH_PROPERTYGET);
    EXPECT_EQ(self.pdispVal, app.get());
    // An object of this process cannot travel.
    ole::ComPtr<Remote> local = ole::ComPtr<Remote>::attach(new Remote);
    EXPECT_EQ(ole::invokeByName(app.get(), u"NameOf", DISPATCH_METHOD, {COleVariant(static_cast<IDispatch*>(local.get()))}),
              DISP_E_TYPEMISMATCH);
    // Server and client share one process here, so this object counts in g_alive as well. Kept
    // alive, it would turn the 2 expected below into 3.
    local.reset();

    EXCEPINFO info;
    EXPECT_EQ(ole::invokeByName(app.get(), u"Fail", DISPATCH_METHOD, {}, nullptr, &info), DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, CTL_E_PATHNOTFOUND);
    EXPECT_EQ(ole::bstrView(info.bstrDescription), u"no such folder");
    EXPECT_EQ(ole::bstrView(info.bstrSource), u"Remote");
    ClearExcepInfo(&info);
    EXPECT_EQ(ole::invokeByName(app.get(), u"Nonsense", DISPATCH_METHOD, {}), DISP_E_UNKNOWNNAME);
    // An id skips the name lookup, so this error comes from the call itself and not from the
    // lookup as in the line before.
    EXPECT_EQ(ole::invokeById(app.get(), 99, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(ole::invokeByName(app.get(), u"Add", DISPATCH_METHOD, {COleVariant(u"x"), COleVariant(int32_t(1))}),
              DISP_E_TYPEMISMATCH);

    // Released on the client, gone on the server.
    EXPECT_EQ(call(app.get(), u"Alive", {}, DISPATCH_PROPERTYGET).lVal, 2);
    // The two objects counted are the application and its child; Self added none. Clearing the
    // child's last reference has to reach the server before the next call is answered with 1.
    child.Clear();
    EXPECT_EQ(call(app.get(), u"Alive", {}, DISPATCH_PROPERTYGET).lVal, 1);
    EXPECT_EQ(goneCount, 0);
}

TEST_F(InProcess, ScriptsWalkARemoteCollectionWithForEach)
{
    startServer();
    ole::ComPtr<IDispatch> app = create();
    SimpleScriptHost host;
    host.addItem(u"App", app.get());
    // Plain items get a comma after them and the object adds its Name, which gives "1,two,three".
    // The child is made after the renaming and takes its name from the parent at that moment.
    COleVariant r = runScript(host,
                              u"Function Walk()\n"
                              u"  Dim x, s\n"
                              u"  For Each x In App\n"
                              u"    If IsObject(x) Then s = s & x.Name Else s = s & x & \",\"\n"
                              u"  Next\n"
                              u"  App.Name = \"scripted\"\n"
                              u"  Walk = s & \" \" & App.Name & \" \" & App.Child.Name\n"
                              u"End Function\n",
                              u"Walk");
    EXPECT_EQ(ole::bstrView(r.bstrVal), u"1,two,three scripted scripted.child");
}

TEST_F(InProcess, TheLastReleaseOrADroppedConnectionEndsTheServiceOnce)
{
    startServer();
    {
        ole::ComPtr<IDispatch> app = create();
        COleVariant child = call(app.get(), u"Child", {}, DISPATCH_PROPERTYGET);
        app.reset();
        EXPECT_EQ(goneCount, 0);  // the child still holds the connection
    }
    EXPECT_TRUE(waitForGone(1));
    // Checked right after the end is reported: by then the server has let go of its objects.
    EXPECT_EQ(g_alive.load(), 0);
    // The first server has to be stopped and destroyed before another one can use the same socket
    // path.
    owner->run([&] { server->stop(); });
    server.reset();

    // A client that goes away without releasing.
    startServer();
    Raw raw;
    raw.fd = connectTo(socket);
    ASSERT_GE(raw.fd, 0);
    Writer w;
    w.u8(static_cast<uint8_t>(Op::Create)).text(kRemoteProgId);
    ASSERT_EQ(raw.ask(w.bytes), S_OK);
    // Gives an end reported too early the time to show. The count is still the 1 from the first
    // half of the test.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(goneCount, 1);
    ::close(raw.fd);
    raw.fd = -1;
    EXPECT_TRUE(waitForGone(2));
    EXPECT_EQ(g_alive.load(), 0);
}

TEST_F(InProcess, RequestsThatBreakTheProtocolGetAnErrorAndTheServerGoesOn)
{
    startServer();
    Raw raw;
    raw.fd = connectTo(socket);
    ASSERT_GE(raw.fd, 0);
    Writer create;
    create.u8(static_cast<uint8_t>(Op::Create)).text(kRemoteProgId);
    std::string answer;
    ASSERT_EQ(raw.ask(create.bytes, nullptr, &answer), S_OK);
    // Skips the HRESULT and the text to get to the handle, which the requests below need.
    Reader r(answer);
    r.i32();
    r.text();
    uint32_t handle = r.u32();
    ASSERT_NE(handle, 0u);

    Writer names;
    // A well-formed request for the id of one name. It is cut short for one case and also sent
    // whole after each case as the probe.
    names.u8(static_cast<uint8_t>(Op::Names)).u32(handle).u32(1).text(u"Name");
    Writer badTag;
    // Correct up to the value: one argument is announced for a put of member 1, but its type tag,
    // 77, belongs to no value.
    badTag.u8(static_cast<uint8_t>(Op::Invoke)).u32(handle).i32(1).u16(DISPATCH_PROPERTYPUT).u32(1).u8(77).u32(0);
    Writer longText;  // a text that claims more units than the request holds
    longText.u8(static_cast<uint8_t>(Op::Create)).u32(1000000);
    // A complete Create with one byte too many. The object count at the end shows that it is
    // refused before anything is created.
    Writer trailing = create;
    trailing.u8(0);
    Writer badHandle;
    badHandle.u8(static_cast<uint8_t>(Op::Names)).u32(handle + 100).u32(1).text(u"Name");
    Writer badRelease;
    badRelease.u8(static_cast<uint8_t>(Op::Release)).u32(handle + 100).u32(1);
    struct Case {
        const char* what;
        std::string frame;
        HRESULT hr;
    } cases[] = {
        {"empty", "", RPC_E_INVALID_DATAPACKET},
        {"unknown operation", std::string(1, '\x2a'), RPC_E_INVALID_DATAPACKET},
        {"truncated", names.bytes.substr(0, names.bytes.size() - 3), RPC_E_INVALID_DATAPACKET},
        {"value of no type", badTag.bytes, RPC_E_INVALID_DATAPACKET},
        {"text longer than the request", longText.bytes, RPC_E_INVALID_DATAPACKET},
        {"bytes after the end", trailing.bytes, RPC_E_INVALID_DATAPACKET},
        {"oversized", std::string(5000, '\x03'), RPC_E_INVALID_DATAPACKET},
        {"unknown handle", badHandle.bytes, E_HANDLE},
        {"release of an unknown handle", badRelease.bytes, E_HANDLE},
    };
    // All cases use one connection. The probe after each shows that the server found the start of
    // the next frame again, even after the 5000 bytes it would not accept.
    for (const Case& c : cases) {
        std::u16string text;
        EXPECT_EQ(raw.ask(c.frame, &text), c.hr) << c.what;
        EXPECT_FALSE(text.empty()) << c.what;
        // The server goes on: the next request is served.
        EXPECT_EQ(raw.ask(names.bytes), S_OK) << "after " << c.what;
    }
    EXPECT_EQ(goneCount, 0);
    EXPECT_EQ(g_alive.load(), 1);  // nothing of the program was touched
}

TEST_F(InProcess, ServesOneClientOfThisUserInAPrivateFolder)
{
    startServer();
    struct stat st{};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    // The mask leaves the permission bits alone, without the file type that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ole::ComPtr<IDispatch> app = create();
    // Single use: once the client is in, nobody else reaches this instance.
    EXPECT_FALSE(fs::exists(socket));
    EXPECT_LT(connectTo(socket), 0);
    app.reset();
    EXPECT_TRUE(waitForGone(1));
}

TEST_F(InProcess, RefusesAPeerOfAnotherUserAndGoesOnWaiting)
{
    options.allowedUser = ::geteuid() + 1;  // whoever connects from here is "another user"
    startServer();
    Raw raw;
    raw.fd = connectTo(socket);
    ASSERT_GE(raw.fd, 0);
    std::string answer;
    // Nothing has been sent yet: the refusal comes unasked, as soon as the server has seen who
    // connected.
    ASSERT_EQ(readFrame(raw.fd, answer), ReadStatus::Ok);
    Reader r(answer);
    EXPECT_EQ(r.i32(), E_ACCESSDENIED);
    EXPECT_EQ(g_alive.load(), 0);
    EXPECT_TRUE(fs::exists(socket));  // still waiting for its client
    EXPECT_EQ(goneCount, 0);
}

TEST_F(InProcess, AnInstanceNoClientReachesEndsAfterItsWait)
{
    // A tenth of a second, well within the five seconds waitForGone allows. The end is reported
    // through the same callback as after a client has left.
    options.acceptTimeoutMs = 100;
    startServer();
    EXPECT_TRUE(waitForGone(1));
    EXPECT_FALSE(fs::exists(socket));
}

TEST_F(InProcess, RefusesAFolderOthersCanEnter)
{
    fs::create_directories(dir);
    ::chmod(dir.c_str(), 0755);
    // A server of its own, not the fixture's, so TearDown has none to stop.
    Server s(options);
    std::string error;
    EXPECT_FALSE(s.start(&error));
    EXPECT_NE(error.find("0700"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(socket));
}

// CreateObject of a class whose "LocalServer32" names a program starts it and drives it there.
class LocalServer : public ::testing::Test {
protected:
    fs::path registry = fs::temp_directory_path() / ("kelmot-endpoint-registry-" + std::to_string(::getpid()));

    void SetUp() override
    {
        // While the class was registered in this process, CreateObject would find it here and
        // start no program.
        unregisterRemoteClass();
        fs::remove_all(registry);
        ::setenv("KELMOT_REGISTRY_DIR", registry.c_str(), 1);
        // The store has to be read anew after the variable changed, or the process would keep
        // working with the earlier registry.
        kelmot::registry::reloadStore();
        // The link leads to the running test program, which is thereby registered as its own
        // server. The path is put in quotes below so that a space in it doesn't split it.
        std::string self = fs::read_symlink("/proc/self/exe").string();
        set(u"Kelmot.Test.Remote\\CLSID", ole::formatGuid(kRemoteClass));
        set(u"CLSID\\" + ole::formatGuid(kRemoteClass) + u"\\LocalServer32", u"\"" + ole::fromUtf8(self) + u"\"");
    }
    void TearDown() override { fs::remove_all(registry); }
    static void set(const std::u16string& key, const std::u16string& value)
    {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), ERROR_SUCCESS);
        // No value name means the default value of the key. The size is in bytes and includes the
        // final zero: a text of 4 units takes 10.
        RegSetValueEx(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      static_cast<DWORD>((value.size() + 1) * 2));
        RegCloseKey(k);
    }
    static bool ends(int pid)
    {
        for (int i = 0; i < 500; ++i) {
            // Signal 0 sends nothing and only asks whether the process exists. A child that has
            // ended but was not waited for still exists in this sense, so true also means it was
            // reaped.
            if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(LocalServer, AScriptsCreateObjectStartsTheProgramWhichEndsWithTheLastRelease)
{
    SimpleScriptHost host;
    // The object leaves the script as its result and is driven further from C++. A wrong sum
    // raises an error, which runScript reports.
    COleVariant app = runScript(host,
                                u"Function Start()\n"
                                u"  Dim app\n"
                                u"  Set app = CreateObject(\"Kelmot.Test.Remote\")\n"
                                u"  app.Name = \"far\"\n"
                                u"  If app.Add(40, 2) <> 42 Then Err.Raise 5\n"
                                u"  Set Start = app\n"
                                u"End Function\n",
                                u"Start");
    ASSERT_EQ(app.vt, VT_DISPATCH);

    EXPECT_EQ(ole::bstrView(call(app.pdispVal, u"Name", {}, DISPATCH_PROPERTYGET).bstrVal), u"far");
    EXPECT_EQ(call(app.pdispVal, u"OnOwnerThread", {}, DISPATCH_PROPERTYGET).boolVal, VARIANT_TRUE);
    int pid = ole::localServerProcessId(app.pdispVal);
    ASSERT_GT(pid, 0);
    // Shows that the object really lives in another process and was not created here.
    EXPECT_NE(pid, ::getpid());
    // This was the last reference, so the started program must notice that its client is done and
    // end by itself.
    app.Clear();
    EXPECT_TRUE(ends(pid));
}

TEST_F(LocalServer, AClassWithoutAProgramOrWithABrokenOneIsNotCreated)
{
    ole::ComPtr<IDispatch> d;
    EXPECT_EQ(ole::createObject(u"Kelmot.Test.Unknown", d.out()), CO_E_CLASSSTRING);
    set(u"CLSID\\" + ole::formatGuid(kRemoteClass) + u"\\LocalServer32", u"/nonexistent/program");
    EXPECT_EQ(ole::createObject(kRemoteProgId, d.out()), CO_E_SERVER_EXEC_FAILURE);
    // A program that ends without serving.
    set(u"CLSID\\" + ole::formatGuid(kRemoteClass) + u"\\LocalServer32", u"/bin/true");
    EXPECT_EQ(ole::createObject(kRemoteProgId, d.out()), CO_E_SERVER_EXEC_FAILURE);
    // None of the failed attempts may leave something in the output pointer.
    EXPECT_FALSE(d);
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to be decided before GoogleTest starts: the program started as a server must serve, not
    // run the tests again.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-Embedding") == 0) return serveAsLocalServer();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
