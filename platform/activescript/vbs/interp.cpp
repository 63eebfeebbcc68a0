/*
 * Runs a parsed script by walking its tree. bindUnit() enters a unit's names in the shared tables
 * and resolves the tree, which fixes where names live; runGlobal() and callProc() then make a
 * Frame and hand the statements to execBlock(). Expressions return a Value from eval(), give a
 * variable's address from ref() and store through assign(), while statements return a Flow that
 * says how to leave enclosing loops. Script errors travel as C++ exceptions, which execBlock()
 * records in Err or passes on. Resolving must come before running, since eval() relies on the
 * slots and pointers set there.
 */
#include "platform/activescript/vbs/interp.h"

#include "platform/activescript/vbs/lexer.h"
#include "platform/activescript/vbs/ops.h"
#include "platform/activescript/vbs/stack.h"

#include <cmath>
#include <new>
#include <stdexcept>

namespace vbs {

// ---- arrays

// Larger arrays are refused with "Out of memory" rather than risking the process.
const size_t kMaxElements = size_t(1) << 25;

// Lower bounds are 0, so a bound of 5 makes six elements, and a bound of -1 is allowed and makes
// an empty dimension. With no bounds the product stays 1 and data gets one element, which is why
// DimStmt and EraseStmt clear data afterwards.
ArrRep* newArray(const std::vector<int32_t>& ubounds)
{
    auto* a = new ArrRep;
    size_t total = 1;
    for (int32_t ub : ubounds) {
        if (ub < -1) {
            delete a;
            raise(9);
        }
        a->lbound.push_back(0);
        a->count.push_back(ub + 1);
        total *= static_cast<size_t>(ub + 1);
        if (total > kMaxElements) {
            delete a;
            raise(7);
        }
    }
    a->data.resize(total);
    return a;
}

// Arrays nested as deep as a script likes (a = Array(a) in a loop) go one after the
// other, not by recursion as deep as the nesting.
void releaseArray(ArrRep* a)
{
    if (--a->refs != 0) return;
    thread_local int active = 0;
    thread_local std::vector<ArrRep*> pending;
    // Deleting an array destroys its elements, and an element that is itself an array comes back
    // into this function. While a delete is running such arrays are queued here, so a thousand
    // nested arrays need a longer list and not a thousand nested calls.
    if (active) {
        pending.push_back(a);
        return;
    }
    ++active;
    delete a;
    while (!pending.empty()) {
        ArrRep* next = pending.back();
        pending.pop_back();
        delete next;
    }
    --active;
}

// Arrays are shared on assignment and copied on the first write. After b = a both variables hold
// one ArrRep with refs 2; b(0) = 1 calls this to give b its own copy and leaves a as it was. Call
// it before changing elements; v must hold an array.
ArrRep* uniqueArray(Value& v)
{
    if (v.a->refs > 1) {
        auto* c = new ArrRep(*v.a);
        c->refs = 1;
        --v.a->refs;
        v.a = c;
    }
    return v.a;
}

namespace {

// The first index moves fastest: with counts 3 and 4, element (1, 2) is at 1 + 2 * 3 = 7. ReDim
// Preserve depends on this order. A wrong number of indices and an index outside its dimension
// both raise 9.
size_t elementIndex(const ArrRep* a, const Value* idx, int n)
{
    if (n != a->dims()) raise(9);
    size_t pos = 0, mul = 1;
    for (int d = 0; d < n; ++d) {
        int32_t i = toLong(idx[d]) - a->lbound[static_cast<size_t>(d)];
        if (i < 0 || i >= a->count[static_cast<size_t>(d)]) raise(9);
        pos += static_cast<size_t>(i) * mul;
        mul *= static_cast<size_t>(a->count[static_cast<size_t>(d)]);
    }
    return pos;
}

// Arguments of one call, held on the C++ stack for the common short lists.
struct Args {
    // p points at inl or at the heap block, so an Args must stay where it was made; moving one
    // would leave p pointing into the old object.
    Value inl[6];
    std::unique_ptr<Value[]> heap;
    Value* p = inl;
    int n = 0;
    void size(int count)
    {
        n = count;
        if (count > 6) {
            heap.reset(new Value[static_cast<size_t>(count)]);
            p = heap.get();
        }
    }
};

// Variables go by reference where the callee may take them so; everything else by value.
void evalArgs(Frame& f, std::vector<ExprPtr>& exprs, Args& a, bool byRef, int extra = 0)
{
    // The extra slots after the arguments are room for the value of an assignment, which is passed
    // last. For a(1) = 5 with extra 1 there are two slots, the index in p[0] and space for 5 in
    // p[1].
    a.size(static_cast<int>(exprs.size()) + extra);
    for (size_t i = 0; i < exprs.size(); ++i) {
        Expr* e = exprs[i].get();
        if (!e) {
            a.p[i] = Value::missing();
            continue;
        }
        if (byRef) {
            if (Value* r = e->ref(f)) {
                a.p[i] = Value::byRef(r);
                continue;
            }
        }
        a.p[i] = e->eval(f);
    }
}

// Makes the difference between Set x = o and x = o. The first demands an object and keeps it,
// raising 424 otherwise; the second asks scalar() for the object's plain value and stores that.
void storeValue(Value& dst, Value v, bool isSet)
{
    Value& t = v.target();
    if (isSet) {
        if (t.t != tObject) raise(424);
        dst = t.t == tRef ? Value(t) : std::move(t);
        return;
    }
    if (t.t == tObject) {
        Value s = scalar(t);
        dst = std::move(s);
        return;
    }
    if (&t == &v) dst = std::move(v);
    else dst = t;
}

// v(args): an array element, an object's default member, or the value itself for "()".
Value indexValue(Frame& f, const Value& v0, Value* args, int n, CallKind kind)
{
    const Value& v = v0.target();
    if (v.t == tArray) {
        if (n == 0) return v;
        return v.a->data[elementIndex(v.a, args, n)];
    }
    if (v.t == tObject) {
        if (!v.o) raise(91);
        return invokeOn(f, v, std::u16string(), std::u16string(), kind, args, n);
    }
    if (n == 0) return v;
    raise(13);
}

// args must have room for n + 1 values, because an object's default property takes the new value
// as its last argument: for o(3) = "x" n is 1, "x" goes to args[1] and two arguments are passed.
void assignIndexed(Frame& f, Value& var0, Value* args, int n, Value v, bool isSet)
{
    Value& var = var0.target();
    // args: the indices, then the value (n counts the indices only)
    if (var.t == tArray) {
        ArrRep* a = uniqueArray(var);
        storeValue(a->data[elementIndex(a, args, n)], std::move(v), isSet);
        return;
    }
    if (var.t == tObject) {
        if (!var.o) raise(91);
        args[n] = std::move(v);
        invokeOn(f, var, std::u16string(), std::u16string(), isSet ? CallKind::PutRef : CallKind::Put, args, n + 1);
        return;
    }
    raise(13);
}

// Null counts as false without an error, so If Null Then goes on to its Else part. A Boolean, the
// usual result of a comparison, skips the conversion.
bool truth(const Value& v0)
{
    const Value& v = v0.target();
    if (v.t == tBoolean) return v.i != 0;
    if (v.t == tNull) return false;
    return toBool(scalar(v));
}

// Literals, other constants and operators on them: nothing that needs a running frame.
bool isConstExpr(Expr* e)
{
    if (dynamic_cast<LitExpr*>(e)) return true;
    if (auto* n = dynamic_cast<NameExpr*>(e)) return n->kind == NameKind::Const;
    if (auto* p = dynamic_cast<ParenExpr*>(e)) return isConstExpr(p->e.get());
    if (auto* u = dynamic_cast<UnaryExpr*>(e)) return isConstExpr(u->e.get());
    if (auto* b = dynamic_cast<BinExpr*>(e)) return isConstExpr(b->l.get()) && isConstExpr(b->r.get());
    return false;
}

// A constant is worked out on first need, so one constant can use another defined further down.
// busy marks one in progress: with Const a = b and Const b = a, resolving a leads to b and back to
// a, and the second visit raises 1045 instead of recursing without end.
void evalConst(ConstDef* c, Resolver& r)
{
    if (c->done) return;
    if (c->busy) raiseCompile(1045, c->line, c->col);
    c->busy = true;
    c->expr->resolve(r);
    // This test has to follow resolve(), since a name's kind is unknown before it. It is also what
    // makes the bare Frame below enough, which gets neither slots nor an instance.
    if (!isConstExpr(c->expr.get())) raiseCompile(1045, c->line, c->col);
    Frame f;
    f.in = &r.in;
    try {
        c->value = c->expr->eval(f);
        if (c->value.t == tObject && c->value.o) raiseCompile(1045, c->line, c->col);
    } catch (const ScriptError& e) {
        // A failure while computing, such as a division by zero, is reported as compile error 1045
        // at the constant's place; an error that already is a compile error keeps its own number
        // and position.
        if (e.compile) throw;
        raiseCompile(1045, c->line, c->col);
    }
    c->busy = false;
    c->done = true;
}

}  // namespace

// ---- expressions

void Expr::assign(Frame&, Value, bool)
{
    raise(501);
}

// Searches from the innermost scope outwards and keeps the first match: locals, the procedure's
// constants, class members, script globals, host items, built-in constants, built-in functions. A
// script can therefore hide a built-in function by declaring its name. The result is stored in the
// node, and a node that already has a kind is left alone.
void NameExpr::resolve(Resolver& r)
{
    if (kind != NameKind::Unresolved) return;
    explicitVars = r.explicitVars;
    Interp& in = r.in;
    if (r.proc && r.proc->kind != ProcKind::Global) {
        auto it = r.proc->locals.find(lname);
        if (it != r.proc->locals.end()) {
            kind = NameKind::Local;
            slot = it->second;
            proc = r.proc;
            isRetSlot = slot == r.proc->retSlot;
            return;
        }
        auto ct = r.proc->consts.find(lname);
        if (ct != r.proc->consts.end()) {
            evalConst(ct->second, r);
            kind = NameKind::Const;
            gptr = &ct->second->value;
            return;
        }
    }
    if (r.cls) {
        auto it = r.cls->byName.find(lname);
        if (it != r.cls->byName.end()) {
            const ClassMember& m = r.cls->members[static_cast<size_t>(it->second)];
            if (m.field >= 0) {
                kind = NameKind::Field;
                slot = m.field;
            } else {
                kind = NameKind::Member;
                member = it->second;
            }
            return;
        }
    }
    auto g = in.names.find(lname);
    if (g != in.names.end()) {
        switch (g->second.kind) {
        case Interp::GlobalName::Var:
            kind = NameKind::Global;
            gptr = g->second.var;
            return;
        case Interp::GlobalName::Const: {
            // A global constant's expression is resolved with neither procedure nor class.
            // Otherwise a local of the procedure that happens to mention the constant could be
            // taken for a name in its expression.
            Resolver cr{in, nullptr, nullptr, r.explicitVars};
            evalConst(g->second.cdef, cr);
            kind = NameKind::Const;
            gptr = &g->second.cdef->value;
            return;
        }
        case Interp::GlobalName::Proc:
            kind = NameKind::Proc;
            proc = g->second.proc;
            return;
        case Interp::GlobalName::Class:
            // A class name has a meaning after New, which NewExpr looks up itself; as a plain name
            // it counts as undefined.
            kind = NameKind::Undefined;
            return;
        }
    }
    auto it = in.itemsByName.find(lname);
    if (it != in.itemsByName.end()) {
        kind = NameKind::Item;
        item = it->second;
        return;
    }
    Value cv;
    if (findBuiltinConst(lname, cv)) {
        in.constPool.push_back(std::move(cv));
        kind = NameKind::Const;
        gptr = &in.constPool.back();
        return;
    }
    if (const Builtin* b = findBuiltin(lname)) {
        kind = NameKind::Builtin;
        builtin = b;
        return;
    }
    // Under Option Explicit, or where the name is being called, no variable is made up. The name
    // becomes Undefined and lateBind() tries it again at run time, so a procedure from a unit
    // added later can still be found.
    if (r.explicitVars || callTarget) {
        kind = NameKind::Undefined;
        return;
    }
    // A new variable, declared by its first use.
    if (r.proc && r.proc->kind != ProcKind::Global) {
        kind = NameKind::Local;
        slot = r.proc->addLocal(lname);
        proc = r.proc;
        return;
    }
    // Names and tree nodes keep plain pointers to these values, so globals must be a container
    // that leaves its elements in place as it grows.
    in.globals.emplace_back();
    Interp::GlobalName gn;
    gn.kind = Interp::GlobalName::Var;
    gn.var = &in.globals.back();
    in.names.emplace(lname, gn);
    kind = NameKind::Global;
    gptr = gn.var;
}

// Gives an undefined name another chance at run time, among script names and host items added
// after its unit was resolved. Success changes kind for good, so later runs skip the search; false
// leaves the node as it was.
bool NameExpr::lateBind(Interp& in)
{
    if (kind != NameKind::Undefined) return false;
    auto g = in.names.find(lname);
    if (g != in.names.end()) {
        switch (g->second.kind) {
        case Interp::GlobalName::Var: kind = NameKind::Global; gptr = g->second.var; return true;
        case Interp::GlobalName::Proc: kind = NameKind::Proc; proc = g->second.proc; return true;
        case Interp::GlobalName::Const:
            if (!g->second.cdef->done) return false;
            kind = NameKind::Const;
            gptr = &g->second.cdef->value;
            return true;
        default: return false;
        }
    }
    auto it = in.itemsByName.find(lname);
    if (it != in.itemsByName.end()) {
        kind = NameKind::Item;
        item = it->second;
        return true;
    }
    return false;
}

Value NameExpr::eval(Frame& f)
{
    if (kind == NameKind::Undefined && lateBind(*f.in)) return eval(f);
    switch (kind) {
    case NameKind::Local: return f.slots[slot].target();
    case NameKind::Global: return *gptr;
    case NameKind::Field: return f.me->fields[static_cast<size_t>(slot)];
    case NameKind::Const: return *gptr;
    case NameKind::Proc: return f.in->callProc(proc, nullptr, nullptr, 0);
    case NameKind::Member: return f.in->classInvoke(f.me, member, CallKind::Get, nullptr, 0, true);
    case NameKind::Item: return Value::object(f.in->itemObject(item));
    case NameKind::Builtin:
        if (builtin->minArgs > 0) raise(450, name);
        return builtin->fn(*f.in, nullptr, 0);
    default:
        if (callTarget && !explicitVars) raise(13, name);
        raise(500, name);
    }
}

// A null result means the name has no storage to refer to, as with a constant, a procedure or a
// host item. evalArgs() then passes a value, and assign() tries a class property or raises.
Value* NameExpr::ref(Frame& f)
{
    if (kind == NameKind::Undefined) lateBind(*f.in);
    switch (kind) {
    case NameKind::Local: return &f.slots[slot].target();
    case NameKind::Global: return gptr;
    case NameKind::Field: return &f.me->fields[static_cast<size_t>(slot)];
    default: return nullptr;
    }
}

void NameExpr::assign(Frame& f, Value v, bool isSet)
{
    if (Value* dst = ref(f)) {
        storeValue(*dst, std::move(v), isSet);
        return;
    }
    if (kind == NameKind::Member) {
        if (!isSet && v.target().t == tObject) v = scalar(v);
        f.in->classInvoke(f.me, member, isSet ? CallKind::PutRef : CallKind::Put, &v, 1, true);
        return;
    }
    if (kind == NameKind::Undefined) raise(500, name);
    raise(501, name);
}

Value MeExpr::eval(Frame& f)
{
    return Value::object(f.me->self);
}

Value WithExpr::eval(Frame& f)
{
    return f.slots[slot];
}

void MemberExpr::resolve(Resolver& r)
{
    obj->resolve(r);
}

Value MemberExpr::eval(Frame& f)
{
    Value o = obj->eval(f);
    return invokeOn(f, o, name, lname, CallKind::Get, nullptr, 0);
}

void MemberExpr::assign(Frame& f, Value v, bool isSet)
{
    Value o = obj->eval(f);
    if (!isSet && v.target().t == tObject) v = scalar(v);
    if (isSet && v.target().t != tObject) raise(424);
    Value arg = std::move(v.target());
    invokeOn(f, o, name, lname, isSet ? CallKind::PutRef : CallKind::Put, &arg, 1);
}

void CallExpr::resolve(Resolver& r)
{
    // Has to be set before the name is resolved, because resolve() reads it. Otherwise foo(1) with
    // foo still unknown would declare an empty variable foo, and a procedure of that name added
    // later would not be reached from here.
    if (target->isName()) static_cast<NameExpr*>(target.get())->callTarget = true;
    target->resolve(r);
    for (auto& a : args)
        if (a) a->resolve(r);
}

// The target decides how arguments travel, so it is examined before they are evaluated.
// Procedures, class members and objects may change the caller's variables and get references;
// built-in functions and array indices get values.
Value CallExpr::call(Frame& f, bool statement)
{
    Interp& in = *f.in;
    CallKind kind = statement ? CallKind::Call : CallKind::Get;
    if (target->isName()) {
        auto* ne = static_cast<NameExpr*>(target.get());
        switch (ne->kind) {
        case NameKind::Proc: {
            Args a;
            evalArgs(f, args, a, true);
            return in.callProc(ne->proc, nullptr, a.p, a.n);
        }
        case NameKind::Member: {
            Args a;
            evalArgs(f, args, a, true);
            return in.classInvoke(f.me, ne->member, kind, a.p, a.n, true);
        }
        case NameKind::Builtin: {
            Args a;
            evalArgs(f, args, a, false);
            if (a.n < ne->builtin->minArgs || a.n > ne->builtin->maxArgs) raise(450, ne->name);
            return ne->builtin->fn(in, a.p, a.n);
        }
        case NameKind::Local:
            // Inside a function Fact, Fact(n - 1) and Fact() call it again, while Fact alone reads
            // the result so far. proc was stored when the name was resolved, and f.me goes along
            // so that a recursive method keeps its instance.
            if (ne->isRetSlot && (!args.empty() || emptyParens)) {
                Args a;
                evalArgs(f, args, a, true);
                return in.callProc(ne->proc, f.me, a.p, a.n);
            }
            [[fallthrough]];
        case NameKind::Global:
        case NameKind::Field:
        case NameKind::Const: {
            Value* v = ne->kind == NameKind::Const ? ne->gptr : ne->ref(f);
            Args a;
            bool obj = v->target().t == tObject;
            evalArgs(f, args, a, obj);
            return indexValue(f, *v, a.p, a.n, kind);
        }
        case NameKind::Item: {
            Args a;
            evalArgs(f, args, a, true);
            IDispatch* o = in.itemObject(ne->item);
            if (!o) raise(424, ne->name);
            return dispInvoke(in, o, std::u16string(), kind, a.p, a.n);
        }
        default:
            if (ne->lateBind(in)) return call(f, statement);
            return ne->eval(f);  // raises
        }
    }
    if (auto* me = dynamic_cast<MemberExpr*>(target.get())) {
        Value o = me->obj->eval(f);
        Args a;
        evalArgs(f, args, a, true);
        return invokeOn(f, o, me->name, me->lname, kind, a.p, a.n);
    }
    Value v = target->eval(f);
    Args a;
    evalArgs(f, args, a, v.target().t == tObject);
    return indexValue(f, v, a.p, a.n, kind);
}

// Stores to something with arguments: an array element, a property with parameters or an object's
// default property. The new value travels as the last argument, for which evalArgs() is asked for
// one extra slot, so p.Item(2) = 7 passes 2 and 7.
void CallExpr::assign(Frame& f, Value v, bool isSet)
{
    Interp& in = *f.in;
    if (target->isName()) {
        auto* ne = static_cast<NameExpr*>(target.get());
        if (ne->kind == NameKind::Member) {
            Args a;
            evalArgs(f, args, a, true, 1);
            if (!isSet && v.target().t == tObject) v = scalar(v);
            a.p[a.n - 1] = std::move(v.target());
            in.classInvoke(f.me, ne->member, isSet ? CallKind::PutRef : CallKind::Put, a.p, a.n, true);
            return;
        }
        Value* var = ne->ref(f);
        if (!var) {
            if (ne->kind == NameKind::Undefined) raise(500, ne->name);
            raise(501, ne->name);
        }
        Args a;
        evalArgs(f, args, a, false, 1);
        assignIndexed(f, *var, a.p, a.n - 1, std::move(v), isSet);
        return;
    }
    if (auto* me = dynamic_cast<MemberExpr*>(target.get())) {
        Value o = me->obj->eval(f);
        Args a;
        evalArgs(f, args, a, true, 1);
        if (!isSet && v.target().t == tObject) v = scalar(v);
        a.p[a.n - 1] = std::move(v.target());
        invokeOn(f, o, me->name, me->lname, isSet ? CallKind::PutRef : CallKind::Put, a.p, a.n);
        return;
    }
    raise(501);
}

void NewExpr::resolve(Resolver& r)
{
    auto it = r.in.names.find(lowerName(name));
    if (it != r.in.names.end() && it->second.kind == Interp::GlobalName::Class) cls = it->second.cls;
}

Value NewExpr::eval(Frame& f)
{
    // The class may have come with a unit added after this one was resolved, so a failed lookup in
    // resolve() is repeated here and the class found is kept.
    if (!cls) {
        auto it = f.in->names.find(lowerName(name));
        if (it != f.in->names.end() && it->second.kind == Interp::GlobalName::Class) cls = it->second.cls;
    }
    if (!cls) raise(506, name);
    Value r = Value::adoptObject(newInstance(*f.in, cls));
    ClassInst* inst = asInstance(r.o);
    // Array fields are created for this object before its init procedure runs, so that code can
    // already use them. bindUnit() resolved the bounds with neither procedure nor class, so
    // evaluating them in the creating code's frame does not touch its locals.
    for (const ClassMember& m : cls->members) {
        if (m.field >= 0 && m.arrayField && !m.bounds.empty()) {
            std::vector<int32_t> ub;
            for (auto& b : m.bounds) ub.push_back(toLong(b->eval(f)));
            inst->fields[static_cast<size_t>(m.field)] = Value::array(newArray(ub));
        } else if (m.field >= 0 && m.arrayField) {
            inst->fields[static_cast<size_t>(m.field)] = Value::array(newArray({}));
        }
    }
    if (cls->init) f.in->callProc(cls->init, inst, nullptr, 0);
    return r;
}

Value UnaryExpr::eval(Frame& f)
{
    Value v = e->eval(f);
    // The smallest Long has no positive counterpart in 32 bits, so negating -2147483648 is left to
    // unary().
    if (op == Op::Neg && v.t == tLong && v.i != INT32_MIN) return Value::lng(-v.i);
    return unary(op, v);
}

void BinExpr::resolve(Resolver& rs)
{
    l->resolve(rs);
    r->resolve(rs);
    if (dynamic_cast<LitExpr*>(l.get())) lit |= 1;
    if (dynamic_cast<LitExpr*>(r.get())) lit |= 2;
}

Value BinExpr::eval(Frame& f)
{
    Value a = l->eval(f);
    Value b = r->eval(f);
    // Fast paths for the integer arithmetic that loops are made of.
    if ((a.t == tInteger || a.t == tLong) && (b.t == tInteger || b.t == tLong)) {
        int64_t x = a.i, y = b.i;
        bool lng = a.t == tLong || b.t == tLong;
        // Picks the smallest type that fits, but not one below the operands' types. Integers 32767
        // + 1 give the Long 32768, Long 2147483647 + 1 gives a Double, and Long 1 + 1 stays a
        // Long. The 64-bit operands cannot overflow here, as the largest product is 2 to the power
        // 62.
        auto num = [lng](int64_t v) {
            if (!lng && v >= -32768 && v <= 32767) return Value::integer(static_cast<int16_t>(v));
            if (v >= INT32_MIN && v <= INT32_MAX) return Value::lng(static_cast<int32_t>(v));
            return Value::dbl(static_cast<double>(v));
        };
        switch (op) {
        case Op::Add: return num(x + y);
        case Op::Sub: return num(x - y);
        case Op::Mul: return num(x * y);
        case Op::Eq: return Value::boolean(x == y);
        case Op::Ne: return Value::boolean(x != y);
        case Op::Lt: return Value::boolean(x < y);
        case Op::Gt: return Value::boolean(x > y);
        case Op::Le: return Value::boolean(x <= y);
        case Op::Ge: return Value::boolean(x >= y);
        case Op::Mod:
            if (y != 0) return num(x % y);
            break;
        case Op::IntDiv:
            if (y != 0) return num(x / y);
            break;
        default: break;
        }
    }
    if (op == Op::Concat && a.t == tString && b.t == tString) {
        if (a.string().size() + b.string().size() > kMaxString) raise(14);
        // In a & b & c the joined text of a & b belongs to a temporary, so c is added without
        // copying the first part again. With more references, another Value would see its text
        // change.
        if (a.s->refs == 1) {  // the left side is ours alone: append in place
            a.s->s += b.string();
            return a;
        }
        Value res = Value::str(a.string());
        res.s->s += b.string();
        return res;
    }
    return binary(op, a, b, lit);
}

// ---- statements

Flow execBlock(const Block& b, Frame& f)
{
    // The try is around one statement, so after a recorded error the loop goes on with the next
    // statement of this same block. For an error in a loop body that is still inside the loop.
    for (const auto& s : b) {
        try {
            Flow fl = s->exec(f);
            if (fl != Flow::Normal) return fl;
        } catch (ScriptError& e) {
            // Blocks nest and the innermost sees the error first, so its statement gives the
            // position; the outer ones find line already set and leave it.
            if (e.line < 0) {
                e.line = s->line;
                e.col = s->col;
                e.unit = f.proc ? f.proc->unitIndex : -1;
            }
            // Without Resume Next in this frame the error leaves the procedure, and the block of
            // the calling statement may still record it under its own frame's setting.
            if (!f.resumeNext) throw;
            f.in->setErr(e);
        } catch (ScriptAbort& a) {
            if (a.line < 0) {
                a.line = s->line;
                a.unit = f.proc ? f.proc->unitIndex : -1;
            }
            throw;
        } catch (const std::bad_alloc&) {
            // Running out of memory becomes script error 7, thrown as a ScriptError so that frames
            // further out treat it like other run-time errors and can resume after it.
            if (!f.resumeNext) {
                ScriptError e;
                e.scode = vbsScode(7);
                e.description = errorMessage(7);
                e.source = u"VBScript runtime error";
                e.line = s->line;
                e.col = s->col;
                e.unit = f.proc ? f.proc->unitIndex : -1;
                throw e;
            }
            f.in->err.clear();
            f.in->err.number = 7;
            f.in->err.description = errorMessage(7);
        } catch (const std::length_error&) {
            if (!f.resumeNext) {
                ScriptError e;
                e.scode = vbsScode(14);
                e.description = errorMessage(14);
                e.source = u"VBScript runtime error";
                e.line = s->line;
                e.col = s->col;
                e.unit = f.proc ? f.proc->unitIndex : -1;
                throw e;
            }
            f.in->err.clear();
            f.in->err.number = 14;
            f.in->err.description = errorMessage(14);
        }
    }
    return Flow::Normal;
}

void resolveBlock(Block& b, Resolver& r)
{
    for (auto& s : b) s->resolve(r);
}

Flow CallStmt::exec(Frame& f)
{
    switch (form) {
    case 0: {
        auto* ne = static_cast<NameExpr*>(e.get());
        if (ne->kind == NameKind::Undefined) ne->lateBind(*f.in);
        switch (ne->kind) {
        case NameKind::Proc: f.in->callProc(ne->proc, nullptr, nullptr, 0); break;
        case NameKind::Member: f.in->classInvoke(f.me, ne->member, CallKind::Call, nullptr, 0, true); break;
        case NameKind::Item: {
            IDispatch* o = f.in->itemObject(ne->item);
            if (!o) raise(424, ne->name);
            dispInvoke(*f.in, o, std::u16string(), CallKind::Call, nullptr, 0);
            break;
        }
        case NameKind::Local:
            if (ne->isRetSlot) {
                f.in->callProc(ne->proc, f.me, nullptr, 0);
                break;
            }
            [[fallthrough]];
        // Naming a variable as a statement calls the default member of the object it holds. With
        // another value, or Nothing, evaluating it is the whole effect.
        default: {
            Value v = ne->eval(f);
            if (v.target().t == tObject && v.target().o)
                invokeOn(f, v, std::u16string(), std::u16string(), CallKind::Call, nullptr, 0);
            break;
        }
        }
        break;
    }
    case 1: {
        auto* me = static_cast<MemberExpr*>(e.get());
        Value o = me->obj->eval(f);
        invokeOn(f, o, me->name, me->lname, CallKind::Call, nullptr, 0);
        break;
    }
    case 2:
        static_cast<CallExpr*>(e.get())->call(f, true);
        break;
    default: {
        Value v = e->eval(f);
        if (v.target().t == tObject && v.target().o)
            invokeOn(f, v, std::u16string(), std::u16string(), CallKind::Call, nullptr, 0);
        break;
    }
    }
    return Flow::Normal;
}

void CallStmt::resolve(Resolver& r)
{
    if (e->isName()) {
        // Set before e->resolve(r) below, which reads it, so that an unknown Foo waits for
        // lateBind() and does not become a new variable.
        static_cast<NameExpr*>(e.get())->callTarget = true;
        form = 0;
    } else if (dynamic_cast<MemberExpr*>(e.get())) {
        form = 1;
    } else if (dynamic_cast<CallExpr*>(e.get())) {
        form = 2;
    } else {
        form = 3;
    }
    e->resolve(r);
}

// An expression that cannot run script code that assigns variables (no procedure calls),
// so that appending to a variable in place gives the same result as building a new text.
bool isPureExpr(Expr* e)
{
    if (dynamic_cast<LitExpr*>(e)) return true;
    if (auto* n = dynamic_cast<NameExpr*>(e))
        return n->kind == NameKind::Local || n->kind == NameKind::Global || n->kind == NameKind::Field ||
               n->kind == NameKind::Const || (n->kind == NameKind::Builtin && n->builtin->minArgs == 0);
    if (auto* p = dynamic_cast<ParenExpr*>(e)) return isPureExpr(p->e.get());
    if (auto* u = dynamic_cast<UnaryExpr*>(e)) return isPureExpr(u->e.get());
    if (auto* b = dynamic_cast<BinExpr*>(e)) return isPureExpr(b->l.get()) && isPureExpr(b->r.get());
    // A call of a built-in function counts when its arguments do. Indexing a variable does not,
    // since the same syntax may run an object's default member.
    if (auto* c = dynamic_cast<CallExpr*>(e)) {
        auto* n = dynamic_cast<NameExpr*>(c->target.get());
        if (!n) return false;
        if (n->kind != NameKind::Builtin) return false;
        for (auto& a : c->args)
            if (a && !isPureExpr(a.get())) return false;
        return true;
    }
    return false;
}

void AssignStmt::resolve(Resolver& r)
{
    lhs->resolve(r);
    rhs->resolve(r);
    auto* target = dynamic_cast<NameExpr*>(lhs.get());
    if (isSet || !target ||
        (target->kind != NameKind::Local && target->kind != NameKind::Global && target->kind != NameKind::Field))
        return;
    // Looks for the form s = s & a & b. The walk goes down the left operands, so for ((s & a) & b)
    // it meets b, then a, then s, and tail is reversed at the end to give the operands in written
    // order.
    std::vector<Expr*> tail;
    Expr* e = rhs.get();
    while (auto* cat = dynamic_cast<BinExpr*>(e)) {
        if (cat->op != Op::Concat || !isPureExpr(cat->r.get())) return;
        tail.push_back(cat->r.get());
        e = cat->l.get();
    }
    // The leftmost operand must be the variable that is assigned; kind, slot and gptr together
    // identify it. A return before the last line leaves appends empty, and exec() then evaluates
    // the whole right side.
    auto* left = dynamic_cast<NameExpr*>(e);
    if (tail.empty() || !left || left->kind != target->kind || left->slot != target->slot || left->gptr != target->gptr)
        return;
    appends.assign(tail.rbegin(), tail.rend());
}

Flow AssignStmt::exec(Frame& f)
{
    if (!appends.empty()) {
        Value* var = lhs->ref(f);
        // Appending in place saves copying the text again and again in a loop that builds a long
        // string. It needs a string that no other Value shares, since a change to a shared one
        // would show in the others too.
        if (var && var->t == tString && var->s->refs == 1) {
            // Operands are evaluated in order; each may be anything, so each is checked.
            size_t i = 0;
            for (; i < appends.size(); ++i) {
                Value v = appends[i]->eval(f);
                var = lhs->ref(f);
                if (!var || var->t != tString || var->s->refs != 1) {
                    // The operand changed the variable; finish the general way.
                    Value acc = var ? *var : Value();
                    acc = binary(Op::Concat, acc, v);
                    for (++i; i < appends.size(); ++i) acc = binary(Op::Concat, acc, appends[i]->eval(f));
                    lhs->assign(f, std::move(acc), false);
                    return Flow::Normal;
                }
                const Value& sv = v.target();
                if (sv.t == tString) {
                    if (var->string().size() + sv.string().size() > kMaxString) raise(14);
                    var->s->s += sv.string();
                } else {
                    // scalar() may run an object's default property, which may be script code that
                    // changes the variable, so the variable is fetched and tested again before the
                    // append.
                    std::u16string t = toStrOrEmpty(scalar(sv));
                    var = lhs->ref(f);
                    if (!var || var->t != tString || var->s->refs != 1) {
                        Value acc = var ? *var : Value();
                        acc = binary(Op::Concat, acc, Value::str(std::move(t)));
                        for (++i; i < appends.size(); ++i) acc = binary(Op::Concat, acc, appends[i]->eval(f));
                        lhs->assign(f, std::move(acc), false);
                        return Flow::Normal;
                    }
                    if (var->string().size() + t.size() > kMaxString) raise(14);
                    var->s->s += t;
                }
            }
            return Flow::Normal;
        }
    }
    Value v = rhs->eval(f);
    if (isSet && v.target().t != tObject) {
        auto* n = dynamic_cast<NameExpr*>(rhs.get());
        raise(424, n ? n->name : std::u16string());
    }
    lhs->assign(f, std::move(v), isSet);
    return Flow::Normal;
}

void DimStmt::resolve(Resolver& r)
{
    for (auto& item : items) {
        if (redim) {
            // ReDim declares a name it does not know, also under Option Explicit.
            bool wasExplicit = r.explicitVars;
            r.explicitVars = false;
            item.var->resolve(r);
            r.explicitVars = wasExplicit;
        } else {
            item.var->resolve(r);
        }
        for (auto& b : item.bounds) b->resolve(r);
    }
}

Flow DimStmt::exec(Frame& f)
{
    for (auto& item : items) {
        // Without parentheses there is nothing to do at run time, as the name got its storage when
        // it was resolved. Coming past Dim x again in a loop therefore leaves its value alone.
        if (!item.hasParens) continue;
        Value* var = item.var->ref(f);
        if (!var) raise(501, item.var->name);
        std::vector<int32_t> ub;
        for (auto& b : item.bounds) ub.push_back(toLong(b->eval(f)));
        if (!redim) {
            // Dim a() makes an array without dimensions, which ReDim can size later; the one
            // element that newArray({}) creates is removed. An array with bounds is marked fixed,
            // and ReDim on it raises 10.
            if (ub.empty()) {
                *var = Value::array(newArray({}));
                var->a->count.clear();
                var->a->lbound.clear();
                var->a->data.clear();
            } else {
                *var = Value::array(newArray(ub));
                var->a->fixed = true;
            }
            continue;
        }
        if (var->t == tArray && var->a->fixed) raise(10);
        if (preserve && var->t == tArray && var->a->dims() > 0) {
            ArrRep* old = var->a;
            if (old->dims() != static_cast<int>(ub.size())) raise(9);
            // Bounds before the last must stay as they are, because the first index moves fastest
            // in data. Growing counts 3 and 4 to 3 and 6 lengthens data from 12 to 18 and leaves
            // the old elements in place; a change to the first count would shift them.
            for (size_t d = 0; d + 1 < ub.size(); ++d)
                if (old->ubound(static_cast<int>(d)) != ub[d]) raise(9);
            ArrRep* a = uniqueArray(*var);
            int32_t newCount = ub.back() + 1 - a->lbound.back();
            if (newCount < 0) raise(9);
            size_t inner = a->data.size() / static_cast<size_t>(std::max(1, a->count.back()));
            // With a last count of 0 data is empty and the division above gives 0, so the block
            // size is worked out from the other counts. An array emptied by ReDim a(2, -1) can
            // grow again that way.
            if (a->count.back() == 0) {
                inner = 1;
                for (size_t d = 0; d + 1 < a->count.size(); ++d) inner *= static_cast<size_t>(a->count[d]);
            }
            if (inner * static_cast<size_t>(newCount) > kMaxElements) raise(7);
            a->count.back() = newCount;
            a->data.resize(inner * static_cast<size_t>(newCount));
            continue;
        }
        *var = Value::array(newArray(ub));
    }
    return Flow::Normal;
}

Flow EraseStmt::exec(Frame& f)
{
    Value* var = var_ref(f);
    if (var->t != tArray) raise(13);
    // A fixed array keeps its size and has its elements emptied; another one loses its dimensions
    // and needs a ReDim before its elements can be used. Either way, variables that shared the old
    // array keep its contents.
    if (var->a->fixed) {
        ArrRep* a = uniqueArray(*var);
        for (auto& v : a->data) v.clear();
    } else {
        ArrRep* a = newArray({});
        a->count.clear();
        a->lbound.clear();
        a->data.clear();
        *var = Value::array(a);
    }
    return Flow::Normal;
}

Value* EraseStmt::var_ref(Frame& f)
{
    Value* v = var->ref(f);
    if (!v) raise(13);
    return v;
}

Flow IfStmt::exec(Frame& f)
{
    for (auto& br : branches) {
        bool taken;
        try {
            taken = truth(br.first->eval(f));
        } catch (ScriptError& e) {
            if (!f.resumeNext) throw;
            // As the language has it: resuming after a failed condition goes on with the
            // statement after it, the first of the branch.
            if (e.line < 0) {
                e.line = line;
                e.col = col;
            }
            f.in->setErr(e);
            taken = true;
        }
        if (taken) return execBlock(br.second, f);
    }
    return execBlock(elseBlock, f);
}

void IfStmt::resolve(Resolver& r)
{
    for (auto& br : branches) {
        br.first->resolve(r);
        resolveBlock(br.second, r);
    }
    resolveBlock(elseBlock, r);
}

Flow SelectStmt::exec(Frame& f)
{
    // The tested value is worked out once, and an object is reduced to its plain value here, so
    // its default property does not run again for each Case.
    Value v = test->eval(f);
    if (v.t == tObject) v = scalar(v);
    for (auto& c : cases) {
        for (auto& item : c.items) {
            bool hit = false;
            uint8_t lit = dynamic_cast<LitExpr*>(item.a.get()) ? 2 : 0;
            switch (item.kind) {
            case CaseItem::Equal: hit = compare(v, item.a->eval(f), false, lit) == 0; break;
            case CaseItem::Range: {
                int lo = compare(v, item.a->eval(f), false, lit);
                uint8_t litB = dynamic_cast<LitExpr*>(item.b.get()) ? 2 : 0;
                int hi = compare(v, item.b->eval(f), false, litB);
                // compare() answers 2 when a side is Null, which would otherwise pass for greater.
                // For the value 3, Case 1 To 5 gives lo above 0 and hi below 0, a hit; Case 5 To 1
                // gives lo below 0 and does not match.
                hit = lo != 2 && hi != 2 && lo >= 0 && hi <= 0;
                break;
            }
            case CaseItem::Is: {
                Value r = binary(item.op, v, item.a->eval(f), lit);
                hit = r.t == tBoolean && r.i != 0;
                break;
            }
            }
            if (hit) return execBlock(c.body, f);
        }
    }
    if (hasElse) return execBlock(elseBlock, f);
    return Flow::Normal;
}

void SelectStmt::resolve(Resolver& r)
{
    test->resolve(r);
    for (auto& c : cases) {
        for (auto& item : c.items) {
            item.a->resolve(r);
            if (item.b) item.b->resolve(r);
        }
        resolveBlock(c.body, r);
    }
    resolveBlock(elseBlock, r);
}

Flow ForStmt::exec(Frame& f)
{
    // Bounds and step are evaluated once, before the first pass, so later changes to variables
    // used in them do not affect the loop.
    Value from = scalar(this->from->eval(f));
    Value to = scalar(this->to->eval(f));
    Value step = this->step ? scalar(this->step->eval(f)) : Value::integer(1);
    Value* var = this->var->ref(f);
    if (!var) raise(501, static_cast<NameExpr*>(this->var.get())->name);
    auto isInt = [](const Value& v) { return v.t == tInteger || v.t == tLong; };
    if (isInt(from) && isInt(to) && isInt(step)) {
        // The counter is a Long if one of the three is, else an Integer. i has 64 bits so that
        // adding the step cannot overflow before the range check below.
        bool lng = from.t == tLong || to.t == tLong || step.t == tLong;
        int64_t i = from.i, end = to.i, st = step.i;
        for (;;) {
            *var = lng ? Value::lng(static_cast<int32_t>(i)) : Value::integer(static_cast<int16_t>(i));
            // The counter was stored before this test, so For i = 1 To 3 leaves i at 4, and a loop
            // that does not run leaves the start value. With a step of 0 and a start not above the
            // bound, the loop goes on until the body leaves it or moves the counter.
            if (st >= 0 ? i > end : i < end) break;
            Flow fl = execBlock(body, f);
            if (fl == Flow::ExitFor) break;
            if (fl != Flow::Normal) return fl;
            f.in->checkInterrupt();
            // The counter is read back from the variable, so a body that assigns to it changes the
            // course of the loop: after i = 10 in the body, a step of 1 goes on with 11.
            var = this->var->ref(f);
            const Value& cur = var->target();
            if (!isInt(cur)) {
                Value n = binary(Op::Add, cur, step);
                i = static_cast<int64_t>(toDouble(n));
                if (!isInt(n)) {
                    // The body gave the counter another type; go on with the general loop.
                    *var = n;
                    goto general;
                }
            } else {
                i = static_cast<int64_t>(cur.i) + st;
            }
            // Take For i = 1 To 32767 with Integers: after the last pass i is 32768, which does
            // not fit. Being past the bound, it is stored as the Long 32768 and the loop ends.
            // Error 6 remains for a counter that the body moved out of range while the bound still
            // lies ahead.
            if (i > INT32_MAX || i < INT32_MIN || (!lng && (i > 32767 || i < -32768))) {
                if (st >= 0 ? i > end : i < end) {
                    // The counter ends one step past the bound, in a wider type if need be.
                    *var = Value::dbl(static_cast<double>(i));
                    if (i <= INT32_MAX && i >= INT32_MIN) *var = Value::lng(static_cast<int32_t>(i));
                    break;
                }
                raise(6);
            }
        }
        return Flow::Normal;
    }
    *var = binary(Op::Add, from, Value::integer(0));
general:
    {
        // This loop serves bounds, steps or counters that are not integers, such as a step of 0.1.
        // The Values themselves are compared and added by the language's rules, and st is used for
        // the direction alone. A Null makes compare() answer 2, which ends in error 94.
        double st = toDouble(step);
        for (;;) {
            int c = compare(*var, to);
            if (c == 2) raise(94);
            if (st >= 0 ? c > 0 : c < 0) break;
            Flow fl = execBlock(body, f);
            if (fl == Flow::ExitFor) break;
            if (fl != Flow::Normal) return fl;
            f.in->checkInterrupt();
            var = this->var->ref(f);
            *var = binary(Op::Add, *var, step);
        }
    }
    return Flow::Normal;
}

void ForStmt::resolve(Resolver& r)
{
    var->resolve(r);
    from->resolve(r);
    to->resolve(r);
    if (step) step->resolve(r);
    resolveBlock(body, r);
}

Flow ForEachStmt::exec(Frame& f)
{
    Value c = coll->eval(f);
    const Value& ct = c.target();
    std::vector<Value> items;
    Value hold;
    const std::vector<Value>* list = &items;
    if (ct.t == tArray) {
        hold = ct;  // a shared reference: writes to the array during the loop copy it
        list = &hold.a->data;
    } else if (ct.t == tObject && ct.o && !asInstance(ct.o)) {
        // The object's items are collected in full before the first pass, so what the body does to
        // the collection does not change this list. Instances of script classes and Nothing go to
        // the branch below and raise 451.
        dispEnumerate(*f.in, ct.o, items);
    } else {
        raise(451);
    }
    for (const Value& item : *list) {
        Value* var = this->var->ref(f);
        if (!var) raise(501);
        *var = item;
        Flow fl = execBlock(body, f);
        if (fl == Flow::ExitFor) break;
        if (fl != Flow::Normal) return fl;
        f.in->checkInterrupt();
    }
    return Flow::Normal;
}

void ForEachStmt::resolve(Resolver& r)
{
    var->resolve(r);
    coll->resolve(r);
    resolveBlock(body, r);
}

Flow DoStmt::exec(Frame& f)
{
    for (;;) {
        // until is true for Until and false for While, so the comparison ends the loop when an
        // Until condition is true or a While condition is false. pre chooses the test before the
        // body; without a condition the body has to end the loop.
        if (pre && cond && truth(cond->eval(f)) == until) break;
        Flow fl = execBlock(body, f);
        if (fl == Flow::ExitDo) break;
        if (fl != Flow::Normal) return fl;
        if (!pre && cond && truth(cond->eval(f)) == until) break;
        f.in->checkInterrupt();
    }
    return Flow::Normal;
}

void DoStmt::resolve(Resolver& r)
{
    if (cond) cond->resolve(r);
    resolveBlock(body, r);
}

Flow WithStmt::exec(Frame& f)
{
    f.slots[slot] = obj->eval(f);
    // The destructor clears the slot on a normal end, on an Exit and when an exception passes
    // through, so the slot does not keep the object alive after the block. WithExpr reads the slot
    // while the body runs.
    struct Clear {
        Value& v;
        ~Clear() { v.clear(); }
    } clear{f.slots[slot]};
    return execBlock(body, f);
}

void WithStmt::resolve(Resolver& r)
{
    obj->resolve(r);
    resolveBlock(body, r);
}

Flow OnErrorStmt::exec(Frame& f)
{
    // The setting belongs to the frame, so it ends with the procedure, and called procedures run
    // under frames of their own. Err is cleared whichever way it is switched.
    f.resumeNext = resumeNext;
    f.in->err.clear();
    return Flow::Normal;
}

// ---- the interpreter

Interp::Interp(InterpHost* h) : host(h)
{
    errObject = newErrObject(*this);
}

Interp::~Interp()
{
    shutdown();
}

// Can be called more than once, as the destructor calls it again. closing is set before the
// globals are cleared, and runTerminate() returns at once when it is set, so objects released from
// here on go without their Class_Terminate.
void Interp::shutdown()
{
    if (closing) return;
    closing = true;
    clearGlobals();
    if (errObject) {
        // Other holders may still have references to the Err object, so it is detached before the
        // interpreter gives up its own.
        detachErrObject(errObject);
        releaseObject(errObject);
        errObject = nullptr;
    }
    for (auto& it : items) {
        if (it->obj) releaseObject(it->obj);
        it->obj = nullptr;
        it->loaded = true;
    }
    host = nullptr;
}

void Interp::clearGlobals()
{
    // Values can run Class_Terminate, which may touch other globals: move them out first.
    std::vector<Value> old;
    old.reserve(globals.size());
    for (auto& g : globals) old.push_back(std::move(g));
    // The moved-from values are cleared too, so a Class_Terminate started by old.clear() finds the
    // globals empty.
    for (auto& g : globals) g.clear();
    old.clear();
}

void Interp::addConstant(const std::u16string& name, Value v)
{
    auto c = std::make_unique<ConstDef>();
    c->name = name;
    c->value = std::move(v);
    // Marked as done because there is no expression to evaluate; evalConst() then returns at once.
    // hostConsts owns the definition that names points to.
    c->done = true;
    GlobalName gn;
    gn.kind = GlobalName::Const;
    gn.cdef = c.get();
    names[lowerName(name)] = gn;
    hostConsts.push_back(std::move(c));
}

void Interp::setErr(const ScriptError& e)
{
    err.clear();
    err.number = errNumberOf(e.scode);
    err.description = e.description;
    err.source = e.source;
}

// Adding a name twice gives the first item back, so tree nodes that already point to it stay
// right.
NamedItem* Interp::addItem(const std::u16string& name)
{
    std::u16string l = lowerName(name);
    auto it = itemsByName.find(l);
    if (it != itemsByName.end()) return it->second;
    auto item = std::make_unique<NamedItem>();
    item->name = name;
    item->lname = l;
    NamedItem* p = item.get();
    items.push_back(std::move(item));
    itemsByName.emplace(l, p);
    return p;
}

IDispatch* Interp::itemObject(NamedItem* item)
{
    if (!item->loaded) {
        // Set before the host is asked, so a host without such an object is asked once, and a
        // nested request for the same item gets nullptr. The item keeps its reference until
        // shutdown().
        item->loaded = true;
        item->obj = host ? host->itemObject(item->name) : nullptr;
    }
    return item->obj;
}

int Interp::findDispEntry(const std::u16string& lname) const
{
    for (size_t i = 0; i < dispEntries.size(); ++i)
        if (sameName(dispEntries[i].name, lname)) return static_cast<int>(i);
    return -1;
}

Unit& Interp::addUnit(std::unique_ptr<Unit> unit)
{
    // A text that fails to resolve leaves the names as they were; its tree is kept, since
    // constants already resolved may point into it.
    auto savedNames = names;
    auto savedDisp = dispEntries;
    try {
        return bindUnit(std::move(unit));
    } catch (...) {
        names = std::move(savedNames);
        dispEntries = std::move(savedDisp);
        throw;
    }
}

// The order matters: first the unit's names are entered, then its constants are computed, then the
// bodies are resolved. A procedure can thus call one defined further down. A failure on the way
// leaves by an exception, and addUnit() puts the old tables back.
Unit& Interp::bindUnit(std::unique_ptr<Unit> unit)
{
    units.push_back(std::move(unit));
    Unit& u = *units.back();
    int index = static_cast<int>(units.size()) - 1;
    u.global->unitIndex = index;
    for (auto& p : u.procs) p->unitIndex = index;
    for (auto& c : u.classes)
        for (auto& p : c->procs) p->unitIndex = index;
    for (auto& c : u.classes) {
        GlobalName gn;
        gn.kind = GlobalName::Class;
        gn.cls = c.get();
        names[lowerName(c->name)] = gn;
    }
    for (auto& p : u.procs) {
        GlobalName gn;
        gn.kind = GlobalName::Proc;
        gn.proc = p.get();
        names[lowerName(p->name)] = gn;  // a later definition of a name wins
        if (p->isPublic) {
            // A public procedure defined again takes over the old entry and keeps its dispid, so
            // callers that looked the id up earlier reach the new code. The id is the index plus
            // 1: the first entry gets 1, and 0, which is DISPID_VALUE, is not given out.
            int idx = findDispEntry(p->name);
            if (idx >= 0) {
                dispEntries[static_cast<size_t>(idx)].proc = p.get();
                dispEntries[static_cast<size_t>(idx)].var = nullptr;
            } else {
                dispEntries.push_back({p->name, p.get(), nullptr});
            }
            p->dispid = (idx >= 0 ? idx : static_cast<int>(dispEntries.size()) - 1) + 1;
        }
    }
    for (auto& v : u.vars) {
        std::u16string l = lowerName(v.name);
        auto it = names.find(l);
        // A variable declared again by a later unit keeps its storage and value, and code already
        // resolved to it stays right.
        if (it != names.end() && it->second.kind == GlobalName::Var) continue;
        globals.emplace_back();
        GlobalName gn;
        gn.kind = GlobalName::Var;
        gn.var = &globals.back();
        names[l] = gn;
        if (v.isPublic && findDispEntry(v.name) < 0) dispEntries.push_back({v.name, nullptr, gn.var});
    }
    for (auto& c : u.consts) {
        GlobalName gn;
        gn.kind = GlobalName::Const;
        gn.cdef = c.get();
        names[lowerName(c->name)] = gn;
    }
    Resolver gr{*this, u.global.get(), nullptr, u.explicitVars};
    for (auto& c : u.consts) evalConst(c.get(), gr);
    // The main text is resolved before the procedures, so a variable it declares by first use is
    // known as a global when a procedure mentions it. The other way round, the procedure would
    // make a local of its own.
    resolveBlock(u.global->body, gr);
    for (auto& p : u.procs) {
        Resolver r{*this, p.get(), nullptr, u.explicitVars};
        for (auto& c : p->ownedConsts) evalConst(c.get(), r);
        resolveBlock(p->body, r);
    }
    for (auto& c : u.classes) {
        for (auto& p : c->procs) {
            Resolver r{*this, p.get(), c.get(), u.explicitVars};
            for (auto& k : p->ownedConsts) evalConst(k.get(), r);
            resolveBlock(p->body, r);
        }
        for (auto& m : c->members) {
            Resolver r{*this, nullptr, nullptr, u.explicitVars};
            for (auto& b : m.bounds) b->resolve(r);
        }
    }
    return u;
}

void Interp::checkStack()
{
    // depth is a second limit beside the stack test; either one turns runaway recursion into error
    // 28.
    if (stackIsLow() || depth > 100000) raise(28);
}

void Interp::runGlobal(Unit& unit)
{
    Proc* g = unit.global.get();
    // Variables of the main text live in globals, not here; its With blocks still need slots for
    // their objects.
    std::vector<Value> slots(static_cast<size_t>(std::max(1, g->nSlots)));
    Frame f;
    f.in = this;
    f.slots = slots.data();
    f.proc = g;
    checkStack();
    execBlock(g->body, f);
}

Value Interp::callProc(Proc* p, ClassInst* me, Value* args, int n)
{
    if (n != static_cast<int>(p->params.size())) raise(450, p->name);
    checkInterrupt();
    checkStack();
    Value inl[8];
    std::unique_ptr<Value[]> heap;
    // Up to 8 slots live on the C++ stack, which spares ordinary calls an allocation. The
    // parameters take the first slots in order.
    Value* slots = inl;
    if (p->nSlots > 8) {
        heap.reset(new Value[static_cast<size_t>(p->nSlots)]);
        slots = heap.get();
    }
    for (int i = 0; i < n; ++i) {
        Value& a = args[i];
        // A ByRef parameter keeps the reference, so assigning to it changes the caller's variable;
        // a ByVal one gets a copy of what it refers to. An argument that is no reference is moved,
        // so the caller must not use args for its values afterwards.
        if (a.t == tRef) {
            if (p->params[static_cast<size_t>(i)].byRef) slots[i] = a;
            else slots[i] = *a.ref;
        } else {
            slots[i] = std::move(a);
        }
    }
    Frame f;
    f.in = this;
    f.slots = slots;
    f.proc = p;
    f.me = me;
    ++depth;
    // Lowers depth also when an error leaves the body. Without that, errors caught by a script
    // would add up until calls failed with 28.
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } guard{depth};
    execBlock(p->body, f);
    // The result is what the function last stored under its own name; a procedure without a result
    // slot gives an empty Value.
    if (p->retSlot >= 0) return std::move(slots[p->retSlot]);
    return Value();
}

// A negative member asks for the default member. For Put and PutRef the new value is the last of
// the n arguments. inside says that the caller may use private members.
Value Interp::classInvoke(ClassInst* inst, int member, CallKind kind, Value* args, int n, bool inside)
{
    if (member < 0) {
        member = inst->cls->defaultMember;
        if (member < 0) raise(438);
    }
    ClassMember& m = inst->cls->members[static_cast<size_t>(member)];
    if (!m.isPublic && !inside) raise(438, m.name);
    Value keep = Value::object(inst->self);  // the call may drop the last other reference
    if (m.field >= 0) {
        Value& fv = inst->fields[static_cast<size_t>(m.field)];
        if (kind == CallKind::Get || kind == CallKind::Call) {
            if (n == 0) return fv;
            Frame f;
            f.in = this;
            f.me = inst;
            return indexValue(f, fv, args, n, kind);
        }
        // A single argument is the value itself and replaces the whole field. With more, the
        // leading ones are indices into the array or object in the field, as in obj.Items(2) = 7.
        if (n == 1) {
            storeValue(fv, std::move(args[0]), kind == CallKind::PutRef);
            return Value();
        }
        Frame f;
        f.in = this;
        f.me = inst;
        Value v = std::move(args[n - 1]);
        assignIndexed(f, fv, args, n - 1, std::move(v), kind == CallKind::PutRef);
        return Value();
    }
    if (m.method) {
        if (kind == CallKind::Put || kind == CallKind::PutRef) raise(450, m.name);
        return callProc(m.method, inst, args, n);
    }
    switch (kind) {
    case CallKind::Get:
    case CallKind::Call:
        if (!m.get) raise(438, m.name);
        return callProc(m.get, inst, args, n);
    case CallKind::Put:
        if (m.let) return callProc(m.let, inst, args, n);
        // The number tells two cases apart: 450 when the property can be assigned in the other
        // form, with Set in place of Let, and 438 when it cannot be assigned at all. PutRef below
        // mirrors this.
        raise(m.set ? 450 : 438, m.name);
    case CallKind::PutRef:
        if (m.set) return callProc(m.set, inst, args, n);
        raise(m.let ? 450 : 438, m.name);
    }
    return Value();
}

void Interp::runTerminate(ClassInst* inst)
{
    if (!inst->cls->term || closing) return;
    try {
        callProc(inst->cls->term, inst, nullptr, 0);
    } catch (...) {
        // An error in Class_Terminate has nowhere to go (this runs inside a release); the
        // object goes anyway. A stop request stays set and ends the script at its next check.
    }
}

Value invokeOn(Frame& f, const Value& obj, const std::u16string& name, const std::u16string& lname,
               CallKind kind, Value* args, int n)
{
    const Value& o = obj.target();
    if (o.t != tObject) raise(424, name);
    if (!o.o) raise(91, name);
    if (ClassInst* inst = asInstance(o.o)) {
        // Private access goes by class and not by object, so a method may reach private members of
        // another instance of its own class.
        bool inside = f.me && f.me->cls == inst->cls;
        if (name.empty()) return f.in->classInvoke(inst, -1, kind, args, n, inside);
        auto it = inst->cls->byName.find(lname);
        if (it == inst->cls->byName.end()) raise(438, name);
        return f.in->classInvoke(inst, it->second, kind, args, n, inside);
    }
    return dispInvoke(*f.in, o.o, name, kind, args, n);
}

}  // namespace vbs
