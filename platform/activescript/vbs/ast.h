// The program tree. The parser builds it, resolve() binds every name to its storage once,
// and the nodes then run themselves (eval/exec), so no name is looked up while running.
#pragma once
#include "platform/activescript/vbs/value.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vbs {

class Interp;
struct Frame;
struct Proc;
struct ClassDef;
struct Resolver;
struct NamedItem;
struct Builtin;

struct Node {
    int line = 0, col = 0;
    virtual ~Node() = default;
};

struct Expr : Node {
    virtual Value eval(Frame& f) = 0;
    // The variable this expression names, for ByRef arguments; null when it is no variable.
    virtual Value* ref(Frame& f) { return nullptr; }
    virtual void assign(Frame& f, Value v, bool isSet);
    virtual void resolve(Resolver& r) {}
    virtual bool isName() const { return false; }
};
using ExprPtr = std::unique_ptr<Expr>;

enum class Flow { Normal, ExitDo, ExitFor, ExitProc };

struct Stmt : Node {
    virtual Flow exec(Frame& f) = 0;
    virtual void resolve(Resolver& r) = 0;
};
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

Flow execBlock(const Block& b, Frame& f);
void resolveBlock(Block& b, Resolver& r);

// ---- expressions

struct LitExpr : Expr {
    Value v;
    bool stringLiteral = false;  // compared with numbers as a number
    Value eval(Frame&) override { return v; }
};

enum class NameKind : uint8_t {
    Unresolved, Local, Global, Field, Const, Proc, Member, Item, Builtin, Undefined,
};

struct NameExpr : Expr {
    std::u16string name, lname;
    NameKind kind = NameKind::Unresolved;
    int slot = -1;               // Local: frame slot; Field: field index
    Value* gptr = nullptr;       // Global or Const
    struct Proc* proc = nullptr; // Proc; also the owner for Local ret slot
    int member = -1;             // Member: index in the class's member table
    NamedItem* item = nullptr;
    const struct Builtin* builtin = nullptr;
    bool isRetSlot = false;
    bool callTarget = false;     // called: an unknown name is a missing procedure
    bool explicitVars = false;

    Value eval(Frame& f) override;
    Value* ref(Frame& f) override;
    void assign(Frame& f, Value v, bool isSet) override;
    void resolve(Resolver& r) override;
    bool isName() const override { return true; }
    // A name unknown when its text was bound may come from a text parsed later.
    bool lateBind(Interp& in);
};

struct MeExpr : Expr {
    Value eval(Frame& f) override;
};

struct WithExpr : Expr {  // the object of the innermost With
    int slot = -1;
    Value eval(Frame& f) override;
};

struct MemberExpr : Expr {
    ExprPtr obj;
    std::u16string name, lname;
    Value eval(Frame& f) override;
    void assign(Frame& f, Value v, bool isSet) override;
    void resolve(Resolver& r) override;
};

struct CallExpr : Expr {
    ExprPtr target;
    std::vector<ExprPtr> args;  // null entries are omitted arguments
    bool emptyParens = false;   // f() written with parentheses
    Value eval(Frame& f) override { return call(f, false); }
    Value call(Frame& f, bool statement);
    void assign(Frame& f, Value v, bool isSet) override;
    void resolve(Resolver& r) override;
};

struct ParenExpr : Expr {  // parentheses: the value, never the variable
    ExprPtr e;
    Value eval(Frame& f) override { return e->eval(f); }
    void resolve(Resolver& r) override { e->resolve(r); }
};

struct NewExpr : Expr {
    std::u16string name;
    ClassDef* cls = nullptr;
    Value eval(Frame& f) override;
    void resolve(Resolver& r) override;
};

enum class Op : uint8_t {
    Neg, Not, Pow, Mul, Div, IntDiv, Mod, Add, Sub, Concat,
    Eq, Ne, Lt, Gt, Le, Ge, Is, And, Or, Xor, Eqv, Imp,
};

struct UnaryExpr : Expr {
    Op op;
    ExprPtr e;
    Value eval(Frame& f) override;
    void resolve(Resolver& r) override { e->resolve(r); }
};

struct BinExpr : Expr {
    Op op;
    ExprPtr l, r;
    uint8_t lit = 0;  // bit 0: left is a literal, bit 1: right is (comparisons convert to its type)
    Value eval(Frame& f) override;
    void resolve(Resolver& rs) override;
};

// ---- statements

struct CallStmt : Stmt {
    ExprPtr e;  // NameExpr, MemberExpr or CallExpr
    int form = 3;
    Flow exec(Frame& f) override;
    void resolve(Resolver& r) override;
};

struct AssignStmt : Stmt {
    ExprPtr lhs, rhs;
    bool isSet = false;
    // s = s & x & y: the right operands, appended in place when s holds the only reference
    std::vector<Expr*> appends;
    Flow exec(Frame& f) override;
    void resolve(Resolver& r) override;
};

struct DimItem {
    std::unique_ptr<NameExpr> var;
    std::vector<ExprPtr> bounds;  // upper bounds; empty for a plain variable
    bool hasParens = false;       // Dim a() : a dynamic array, still Empty
};

struct DimStmt : Stmt {
    std::vector<DimItem> items;
    bool redim = false, preserve = false;
    Flow exec(Frame& f) override;
    void resolve(Resolver& r) override;
};

struct EraseStmt : Stmt {
    ExprPtr var;
    Value* var_ref(Frame& f);
    Flow exec(Frame& f) override;
    void resolve(Resolver& r) override { var->resolve(r); }
};

struct IfStmt : Stmt {
    std::vector<std::pair<ExprPtr, Block>> branches;
    Block elseBlock;
    Flow exec(Frame& f) override;
    void resolve(Resolver& r) override;
};

struct CaseItem {
    enum Kind { Equal, Range, Is } kind = Equal;
    Op op = Op::Eq;
    ExprPtr a, b;
};

struct SelectStmt : Stmt {
    ExprPtr test;
    struct Case {
        std::vector<CaseItem> items;
        Block body;
    };
    std::vector<Case> cases;
    bool hasElse = false;
    Block elseBlock;
    Flow exec(Frame& f) override;
    void resolve(Resolver& r) override;
};

struct ForStmt : Stmt {
    ExprPtr var, from, to, step;
    Block body;
    Flow exec(Frame& f) override;
    void resolve(Resolver& r) override;
};

struct ForEachStmt : Stmt {
    ExprPtr var, coll;
    Block body;
    Flow exec(Frame& f) override;
    void resolve(Resolver& r) override;
};

struct DoStmt : Stmt {
    ExprPtr cond;  // null: loops until Exit Do
    bool pre = true, until = false;
    Block body;
    Flow exec(Frame& f) override;
    void resolve(Resolver& r) override;
};

struct WithStmt : Stmt {
    ExprPtr obj;
    int slot = -1;
    Block body;
    Flow exec(Frame& f) override;
    void resolve(Resolver& r) override;
};

struct ExitStmt : Stmt {
    Flow flow = Flow::ExitProc;
    Flow exec(Frame&) override { return flow; }
    void resolve(Resolver&) override {}
};

struct OnErrorStmt : Stmt {
    bool resumeNext = false;
    Flow exec(Frame& f) override;
    void resolve(Resolver&) override {}
};

struct NopStmt : Stmt {
    Flow exec(Frame&) override { return Flow::Normal; }
    void resolve(Resolver&) override {}
};

// ---- procedures and classes

enum class ProcKind : uint8_t { Global, Sub, Function, PropGet, PropLet, PropSet };

struct Param {
    std::u16string name;
    bool byRef = true;
};

struct ConstDef {
    std::u16string name;
    ExprPtr expr;
    Value value;
    bool done = false, busy = false;
    int line = 0, col = 0;
};

struct Proc {
    std::u16string name;
    ProcKind kind = ProcKind::Sub;
    bool isPublic = true, isDefault = false;
    std::vector<Param> params;
    int nSlots = 0;
    int retSlot = -1;
    Block body;
    ClassDef* cls = nullptr;
    std::unordered_map<std::u16string, int> locals;         // lower-case name -> slot
    std::unordered_map<std::u16string, ConstDef*> consts;   // local constants
    std::vector<std::unique_ptr<ConstDef>> ownedConsts;
    int line = 0;
    int dispid = 0;           // member id in the script's dispatch
    int unitIndex = -1;       // the parsed text it comes from
    bool explicitVars = false;
    int addLocal(const std::u16string& lname)
    {
        auto it = locals.find(lname);
        if (it != locals.end()) return it->second;
        locals.emplace(lname, nSlots);
        return nSlots++;
    }
};

struct ClassMember {
    std::u16string name;
    int field = -1;                 // index in the instance's fields
    Proc* method = nullptr;         // Sub or Function
    Proc* get = nullptr;
    Proc* let = nullptr;
    Proc* set = nullptr;
    bool isPublic = true;
    std::vector<ExprPtr> bounds;    // Public a(5)
    bool arrayField = false;
};

struct ClassDef {
    std::u16string name;
    std::vector<ClassMember> members;
    std::unordered_map<std::u16string, int> byName;   // lower-case name -> member index
    std::vector<std::unique_ptr<Proc>> procs;
    int nFields = 0;
    int defaultMember = -1;
    Proc* init = nullptr;
    Proc* term = nullptr;
    int line = 0;
    int memberIndex(const std::u16string& lname)
    {
        auto it = byName.find(lname);
        if (it != byName.end()) return it->second;
        members.emplace_back();
        int idx = static_cast<int>(members.size()) - 1;
        byName.emplace(lname, idx);
        return idx;
    }
};

// One parsed script text.
struct Unit {
    std::unique_ptr<Proc> global;   // the global code, run on start
    std::vector<std::unique_ptr<Proc>> procs;
    std::vector<std::unique_ptr<ClassDef>> classes;
    struct GlobalVar {
        std::u16string name;
        bool isPublic = true;
    };
    std::vector<GlobalVar> vars;     // Dim, Public and Private at the top level
    std::vector<std::unique_ptr<ConstDef>> consts;
    bool explicitVars = false;
    int startLine = 0;
};

// Parses a script text; throws ScriptError (compile) with the 0-based line and column.
std::unique_ptr<Unit> parseScript(const std::u16string& text);

}  // namespace vbs
