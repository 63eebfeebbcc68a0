// The interpreter: global names, procedures, calls, and the host it runs for.
#pragma once
#include "platform/activescript/vbs/ast.h"
#include "platform/activescript/vbs/errors.h"
#include "platform/activescript/vbs/value.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vbs {

// What the interpreter needs of the engine that hosts it.
class InterpHost {
public:
    virtual ~InterpHost() = default;
    // The object of a named item; a new reference, or null.
    virtual IDispatch* itemObject(const std::u16string& name) = 0;
    // MsgBox: the button pressed (1 OK, 2 Cancel, 6 Yes, 7 No...).
    virtual int msgBox(const std::u16string& prompt, int buttons, const std::u16string& title) = 0;
    // InputBox: false when cancelled.
    virtual bool inputBox(const std::u16string& prompt, const std::u16string& title,
                          const std::u16string& def, std::u16string& out) = 0;
};

struct NamedItem {
    std::u16string name, lname;
    IDispatch* obj = nullptr;  // fetched from the host on first use
    bool loaded = false;
};

struct Builtin {
    const char16_t* name;
    int minArgs, maxArgs;
    Value (*fn)(Interp& in, Value* args, int n);
};
const Builtin* findBuiltin(const std::u16string& lname);
bool findBuiltinConst(const std::u16string& lname, Value& out);

// A script class instance; the dispatch object around it lives in dispatch.cpp.
struct ClassInst {
    ClassDef* cls = nullptr;
    std::vector<Value> fields;
    IDispatch* self = nullptr;  // not a counted reference
};

struct Frame {
    Interp* in = nullptr;
    Value* slots = nullptr;
    Proc* proc = nullptr;
    ClassInst* me = nullptr;
    bool resumeNext = false;
};

struct Resolver {
    Interp& in;
    Proc* proc;       // procedure being resolved (the global code too)
    ClassDef* cls;    // class of the procedure, if any
    bool explicitVars;
};

// How a member is reached.
enum class CallKind { Get, Call, Put, PutRef };

struct ErrState {
    int32_t number = 0;
    std::u16string description, source, helpFile;
    int32_t helpContext = 0;
    void clear() { *this = ErrState(); }
};

// Made with std::make_shared: script objects that the host still holds keep it (and so
// their classes) alive after the engine has closed; they then refuse calls.
class Interp : public std::enable_shared_from_this<Interp> {
public:
    explicit Interp(InterpHost* host);
    ~Interp();
    // Closes for good: variables, items and the host are let go, objects refuse calls.
    void shutdown();

    // Adds a parsed text: binds its names; throws ScriptError (compile) on a name clash.
    Unit& addUnit(std::unique_ptr<Unit> unit);
    Unit& bindUnit(std::unique_ptr<Unit> unit);
    // Runs the global code of a unit.
    void runGlobal(Unit& unit);
    NamedItem* addItem(const std::u16string& name);
    // Calls a procedure with prepared arguments (values or tRef slots).
    Value callProc(Proc* p, ClassInst* me, Value* args, int n);
    // A member of a script class instance.
    Value classInvoke(ClassInst* inst, int member, CallKind kind, Value* args, int n, bool inside);
    void runTerminate(ClassInst* inst);

    // The script's own dispatch: public procedures and variables by member id.
    struct DispEntry {
        std::u16string name;
        Proc* proc = nullptr;
        Value* var = nullptr;
    };
    std::vector<DispEntry> dispEntries;  // member id = index + 1
    int findDispEntry(const std::u16string& lname) const;

    IDispatch* itemObject(NamedItem* item);
    void clearGlobals();  // drops every variable value (objects released)
    void setErr(const ScriptError& e);
    // A constant of a type library, visible to every script.
    void addConstant(const std::u16string& name, Value v);
    std::vector<std::unique_ptr<ConstDef>> hostConsts;

    InterpHost* host;
    std::deque<Value> globals;
    std::deque<Value> constPool;  // built-in constants the script uses
    struct GlobalName {
        enum Kind { Var, Const, Proc, Class } kind = Var;
        Value* var = nullptr;
        ConstDef* cdef = nullptr;
        struct Proc* proc = nullptr;
        ClassDef* cls = nullptr;
    };
    std::unordered_map<std::u16string, GlobalName> names;
    std::vector<std::unique_ptr<Unit>> units;
    std::vector<std::unique_ptr<NamedItem>> items;
    std::unordered_map<std::u16string, NamedItem*> itemsByName;
    ErrState err;
    IDispatch* errObject = nullptr;
    std::atomic<bool> interrupt{false};
    bool closing = false;
    int depth = 0;
    uint32_t randSeed = 0x50000;
    float lastRnd = 0;

    void checkStack();
    void checkInterrupt()
    {
        if (interrupt.load(std::memory_order_relaxed)) throw ScriptAbort{};
    }
};

// ---- the boundary to dispatch objects (dispatch.cpp)

Value dispInvoke(Interp& in, IDispatch* o, const std::u16string& name, CallKind kind, Value* args, int n);
// Items of a collection, for For Each; raises 451 when the object is none.
void dispEnumerate(Interp& in, IDispatch* o, std::vector<Value>& out);
ClassInst* asInstance(IDispatch* o);
// A new instance of a script class (one reference, Class_Initialize not yet run).
IDispatch* newInstance(Interp& in, ClassDef* cls);
IDispatch* newErrObject(Interp& in);
void detachErrObject(IDispatch* err);
IDispatch* newProcRef(Interp& in, Proc* p);  // GetRef
IDispatch* createObject(const std::u16string& progId);  // raises 429

// Member call on any value: objects by name, with the VBScript errors for the rest.
Value invokeOn(Frame& f, const Value& obj, const std::u16string& name, const std::u16string& lname,
               CallKind kind, Value* args, int n);

}  // namespace vbs
