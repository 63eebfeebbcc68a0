/*
 * Turns VBScript source text into a syntax tree by recursive descent. parseScript tokenizes the
 * text, then a Parser moves a cursor over the tokens, with methods for the statement forms and a
 * chain of methods for operator precedence. Procedures, classes, global variables and global
 * constants are collected in a Unit, while loose top-level statements go into the Proc that stands
 * for the global code. The methods share the cursor and some context, such as the current
 * procedure, class, open loops and With slots, which a construct puts back once it is parsed. A
 * syntax error ends the parse through raiseCompile with a number and a position.
 */
#include "platform/activescript/vbs/ast.h"
#include "platform/activescript/vbs/errors.h"
#include "platform/activescript/vbs/lexer.h"
#include "platform/activescript/vbs/stack.h"

namespace vbs {
namespace {

// Expressions and blocks draw on the same count, depth_. A pair of parentheses costs two levels,
// one in parsePrimary and one in the parseExpr inside it. A global assignment whose value sits in
// 127 nested pairs reaches 1 + 2 * 127 = 255 and passes; with 128 pairs it would need 257 and is
// refused.
const int kMaxNesting = 256;  // expression and block depth; deeper texts are refused, not crashed on

// Statement methods expect the cursor on their first keyword or name and leave it on the separator
// that ends the statement. Block openers do the same after their closing keywords, so a caller can
// go on with skipSeparators.
class Parser {
public:
    explicit Parser(std::vector<Token> toks) : t_(std::move(toks)) {}

    // proc_ is set to the global Proc before anything is read, so it is never null while
    // statements are parsed.
    std::unique_ptr<Unit> parseUnit()
    {
        unit_ = std::make_unique<Unit>();
        unit_->global = std::make_unique<Proc>();
        unit_->global->kind = ProcKind::Global;
        unit_->global->name = u"<global>";
        proc_ = unit_->global.get();
        bool first = true;
        for (;;) {
            skipSeparators();
            if (cur().kind == Tok::End) break;
            if (isKw(K_Option)) {
                // first goes false after the first item of whatever kind, so Option Explicit has
                // to come before other code, and a second one is refused too.
                if (!first) fail(1042);
                next();
                if (!isKw(K_Explicit)) fail(1002);
                next();
                unit_->explicitVars = true;
                endOfStatement();
                first = false;
                continue;
            }
            first = false;
            parseTopLevel();
        }
        // The setting is copied at the end, when the lists of procedures and classes are complete,
        // so that each Proc carries its own flag.
        unit_->global->explicitVars = unit_->explicitVars;
        for (auto& p : unit_->procs) p->explicitVars = unit_->explicitVars;
        for (auto& c : unit_->classes)
            for (auto& p : c->procs) p->explicitVars = unit_->explicitVars;
        // unit_ is a member, so it has to be moved out explicitly. Together with a cursor that now
        // stands at the end, this makes a Parser good for one parseUnit call.
        return std::move(unit_);
    }

private:
    // Not changed after construction, which is why methods can hold a const Token& across next().
    // It must not be empty and must end with Tok::End, because next() stops on the last token and
    // the loops rely on meeting that kind there.
    std::vector<Token> t_;
    // Moves forward except in parseSimple, which sets it back once to read a parenthesis again as
    // the start of an argument.
    size_t p_ = 0;
    std::unique_ptr<Unit> unit_;
    Proc* proc_ = nullptr;       // procedure being parsed (the global code at the top)
    // Set while a class body is parsed and null otherwise; Me is refused when it is null.
    ClassDef* cls_ = nullptr;
    int depth_ = 0;
    int withDepth_ = 0;
    // Slots of the With blocks open in the current procedure, innermost last. A member access with
    // a leading dot uses back().
    std::vector<int> withSlots_;
    // Open loops of each kind. Exit asks only for a count above zero, so Exit For is accepted
    // inside a Do that itself sits in a For.
    int loopDo_ = 0, loopFor_ = 0;
    bool singleLine_ = false;    // inside a one-line If: Else ends a statement

    const Token& cur() const { return t_[p_]; }
    // Clamped to the last token, so looking ahead near the end of the text yields the final token
    // instead of reading past the vector.
    const Token& peek(size_t k = 1) const { return t_[std::min(p_ + k, t_.size() - 1)]; }
    void next() { if (p_ + 1 < t_.size()) ++p_; }
    bool isKw(Kw k) const { return cur().kind == Tok::Ident && cur().kw == k; }
    bool isOp(const char16_t* o) const { return cur().kind == Tok::Op && cur().text == o; }
    // Reports the position of the current token. Where the error should point at the start of a
    // construct already read, callers use raiseCompile with the saved token instead.
    [[noreturn]] void fail(int number) const { raiseCompile(number, cur().line, cur().col); }
    void expectKw(Kw k, int err)
    {
        if (!isKw(k)) fail(err);
        next();
    }
    void expectOp(const char16_t* o, int err)
    {
        if (!isOp(o)) fail(err);
        next();
    }
    // Inside a one-line If, Else ends a statement just as a newline does, so in "If c Then a Else
    // b" the call to a does not take Else for an argument.
    bool atStatementEnd() const
    {
        Tok k = cur().kind;
        return k == Tok::Newline || k == Tok::Colon || k == Tok::End || (singleLine_ && isKw(K_Else));
    }
    // Checks the separator but does not consume it. Block loops skip it later, and a one-line If
    // needs to see whether a colon, Else or newline stopped the statement.
    void endOfStatement()
    {
        if (!atStatementEnd()) fail(1025);
    }
    void skipSeparators()
    {
        while (cur().kind == Tok::Newline || cur().kind == Tok::Colon) next();
    }
    template <class T>
    T* mark(T* n, const Token& at)
    {
        n->line = at.line;
        n->col = at.col;
        return n;
    }
    // Returns the name in its written case for display; callers use lowerName for lookups, since
    // names are matched without regard to case.
    std::u16string identifier()
    {
        if (cur().kind != Tok::Ident || cur().reserved) fail(1010);
        std::u16string s = cur().text;
        next();
        return s;
    }
    std::u16string memberName()  // after '.', keywords are names too
    {
        if (cur().kind != Tok::Ident) fail(1010);
        std::u16string s = cur().text;
        next();
        return s;
    }
    // Counts one level of recursion for as long as it lives. It also refuses when stackIsLow
    // reports true, whatever the count, so both limits end in the same compile error 28.
    struct DepthGuard {
        Parser& p;
        explicit DepthGuard(Parser& pp) : p(pp)
        {
            if (++p.depth_ > kMaxNesting || stackIsLow()) {
                // A constructor that throws gets no destructor call, so the increment has to be
                // undone here.
                --p.depth_;
                raiseCompile(28, p.cur().line, p.cur().col);
            }
        }
        ~DepthGuard() { --p.depth_; }
    };

    // ---- top level

    void parseTopLevel()
    {
        // Kept so that a variable list after Public or Private is marked with the position of the
        // modifier.
        const Token& start = cur();
        bool isPublic = true, isDefault = false, hadModifier = false;
        if (isKw(K_Public) || isKw(K_Private)) {
            isPublic = isKw(K_Public);
            hadModifier = true;
            next();
            if (isKw(K_Default)) {
                // Default is looked for only after a modifier, and Private Default is refused, so
                // a default member is always public.
                if (!isPublic) fail(1057);
                isDefault = true;
                next();
            }
        }
        if (isKw(K_Sub) || isKw(K_Function)) {
            parseProc(isPublic, isDefault, nullptr);
            return;
        }
        if (isKw(K_Class)) {
            if (hadModifier) fail(1002);
            parseClass();
            return;
        }
        // parseProperty needs a ClassDef to enter the member in, so Property is refused outside a
        // class.
        if (isKw(K_Property)) fail(1048);
        if (hadModifier) {
            if (isKw(K_Const)) {
                parseConst();
                return;
            }
            if (isDefault) fail(1002);
            parseVarList(isPublic, false, start);
            return;
        }
        proc_->body.push_back(parseStatement());
    }

    // Expects the cursor on the first name. The finished DimStmt is appended to proc_->body
    // instead of being returned, which parseStatement has to allow for.
    void parseVarList(bool isPublic, bool dimStmt, const Token& start)
    {
        // Top-level Dim/Public/Private: variables of the script; arrays get a Dim statement.
        auto stmt = std::make_unique<DimStmt>();
        mark(stmt.get(), start);
        for (;;) {
            DimItem item;
            const Token& at = cur();
            std::u16string name = identifier();
            item.var.reset(mark(new NameExpr, at));
            item.var->name = name;
            item.var->lname = lowerName(name);
            if (isOp(u"(")) {
                next();
                // Dim a and Dim a() both leave bounds empty; this flag is what tells the array
                // from the plain variable.
                item.hasParens = true;
                parseBounds(item.bounds);
            }
            if (proc_->kind == ProcKind::Global) {
                // Global variables are listed in the unit with their visibility, while a
                // procedure's names become its locals. The DimStmt is built in both cases and
                // carries the array bounds.
                unit_->vars.push_back({name, isPublic});
            } else {
                if (proc_->locals.count(item.var->lname) && !dimStmt) fail(1041);
                proc_->addLocal(item.var->lname);
            }
            stmt->items.push_back(std::move(item));
            if (!isOp(u",")) break;
            next();
        }
        endOfStatement();
        proc_->body.push_back(std::move(stmt));
    }

    // Called just after the opening parenthesis and consumes the closing one. (2, 3) yields two
    // expressions and () yields none. They are stored as expressions, not evaluated here.
    void parseBounds(std::vector<ExprPtr>& bounds)
    {
        if (isOp(u")")) {
            next();
            return;
        }
        for (;;) {
            bounds.push_back(parseExpr());
            if (isOp(u",")) { next(); continue; }
            expectOp(u")", 1006);
            break;
        }
    }

    // Const a = 1, b = 2 makes two ConstDefs. They go to the unit at global level and to the
    // procedure otherwise, and no statement is added to a body.
    void parseConst()
    {
        next();  // Const
        for (;;) {
            auto c = std::make_unique<ConstDef>();
            c->line = cur().line;
            c->col = cur().col;
            c->name = identifier();
            expectOp(u"=", 1011);
            c->expr = parseExpr();
            std::u16string lname = lowerName(c->name);
            if (proc_->kind == ProcKind::Global) {
                unit_->consts.push_back(std::move(c));
            } else {
                // Within a procedure, constants and locals share one set of names, so a constant
                // may not repeat a parameter, an earlier Dim or another constant.
                if (proc_->locals.count(lname) || proc_->consts.count(lname)) fail(1041);
                // The map borrows the pointer and ownedConsts owns the object. The pointer has to
                // be taken before c is moved; the move does not change the object's address.
                proc_->consts.emplace(lname, c.get());
                proc_->ownedConsts.push_back(std::move(c));
            }
            if (!isOp(u",")) break;
            next();
        }
        endOfStatement();
    }

    // "Sub f" and "Sub f()" both end up with no parameters. Otherwise the names are added to the
    // procedure's locals in the order written, before the return slot and before anything the body
    // declares.
    void parseParams(Proc* p)
    {
        if (!isOp(u"(")) return;
        next();
        if (isOp(u")")) {
            next();
            return;
        }
        for (;;) {
            Param prm;
            // Only ByVal changes the flag; ByRef and no keyword both keep the default of Param.
            if (isKw(K_ByVal)) { prm.byRef = false; next(); }
            else if (isKw(K_ByRef)) next();
            prm.name = identifier();
            if (isOp(u"(")) {  // array parameter: a()
                next();
                expectOp(u")", 1006);
            }
            std::u16string l = lowerName(prm.name);
            if (p->locals.count(l)) fail(1041);
            p->addLocal(l);
            p->params.push_back(prm);
            if (isOp(u",")) { next(); continue; }
            expectOp(u")", 1006);
            break;
        }
    }

    // Handles Sub and Function, for the script when cls is null and for a class otherwise. The
    // body is parsed before the procedure is entered in the member table or the unit.
    void parseProc(bool isPublic, bool isDefault, ClassDef* cls)
    {
        const Token& start = cur();
        bool isFunc = isKw(K_Function);
        next();
        auto p = std::make_unique<Proc>();
        p->line = start.line;
        p->kind = isFunc ? ProcKind::Function : ProcKind::Sub;
        p->isPublic = isPublic;
        p->isDefault = isDefault;
        p->cls = cls;
        p->name = identifier();
        parseParams(p.get());
        if (isFunc) {
            // A function returns its result through a local with its own name, so "f = 5" inside f
            // writes to retSlot. It is added after the parameters so that a parameter named like
            // the function is caught.
            std::u16string l = lowerName(p->name);
            if (p->locals.count(l)) fail(1041);
            p->retSlot = p->addLocal(l);
        }
        endOfStatement();
        parseProcBody(p.get(), isFunc ? K_Function : K_Sub, isFunc ? 1015 : 1016);
        if (cls) {
            std::u16string l = lowerName(p->name);
            // The result is used as an index without a check, so memberIndex has to give a valid
            // entry even for a name seen for the first time. An entry that is already filled then
            // shows a duplicate.
            int idx = cls->memberIndex(l);
            ClassMember& m = cls->members[static_cast<size_t>(idx)];
            if (m.method || m.get || m.let || m.set || m.field >= 0) fail(1041);
            m.name = p->name;
            m.method = p.get();
            m.isPublic = isPublic;
            if (isDefault) {
                // A negative defaultMember means that the class has none yet; a second Default is
                // refused.
                if (cls->defaultMember >= 0) fail(1052);
                cls->defaultMember = idx;
            }
            // These two names are matched in lower case, so Class_Initialize in any spelling is
            // found. They stay ordinary members as well, and may not take parameters.
            if (l == u"class_initialize" || l == u"class_terminate") {
                if (!p->params.empty()) raiseCompile(1053, start.line, start.col);
                (l == u"class_initialize" ? cls->init : cls->term) = p.get();
            }
            cls->procs.push_back(std::move(p));
        } else {
            unit_->procs.push_back(std::move(p));
        }
    }

    // Parses up to and including "End Sub", "End Function" or "End Property". The wrong word after
    // End raises endErr, while a missing End is 1014.
    void parseProcBody(Proc* p, Kw endKw, int endErr)
    {
        // With slots and loop counts belong to one procedure: a body must not see a With block or
        // loop from outside it. They are saved here and restored after the closing line.
        Proc* saved = proc_;
        proc_ = p;
        auto savedWith = std::move(withSlots_);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly.
        withSlots_.clear();
        int savedDo = loopDo_, savedFor = loopFor_;
        loopDo_ = loopFor_ = 0;
        parseBlockInto(p->body);
        if (!isKw(K_End)) fail(1014);
        next();
        expectKw(endKw, endErr);
        endOfStatement();
        loopDo_ = savedDo;
        loopFor_ = savedFor;
        withSlots_ = std::move(savedWith);
        proc_ = saved;
    }

    // Accepts fields, Sub, Function and Property, each with an optional Public or Private; loose
    // statements in a class body are refused. The class joins the unit only after its End Class
    // has been read.
    void parseClass()
    {
        const Token& start = cur();
        next();
        auto c = std::make_unique<ClassDef>();
        c->line = start.line;
        c->name = identifier();
        endOfStatement();
        // Set before the members are parsed, because their bodies may use Me.
        cls_ = c.get();
        for (;;) {
            skipSeparators();
            if (cur().kind == Tok::End) fail(1014);
            if (isKw(K_End)) {
                next();
                expectKw(K_Class, 1047);
                endOfStatement();
                break;
            }
            bool isPublic = true, isDefault = false;
            const Token& at = cur();
            if (isKw(K_Public) || isKw(K_Private)) {
                isPublic = isKw(K_Public);
                next();
                if (isKw(K_Default)) {
                    if (!isPublic) fail(1057);
                    isDefault = true;
                    next();
                }
            } else if (isKw(K_Dim)) {
                // Dim in a class declares public fields, the same as Public.
                next();
                parseFields(c.get(), true);
                continue;
            } else if (!isKw(K_Sub) && !isKw(K_Function) && !isKw(K_Property)) {
                fail(1024);
            }
            if (isKw(K_Sub) || isKw(K_Function)) {
                parseProc(isPublic, isDefault, c.get());
            } else if (isKw(K_Property)) {
                parseProperty(isPublic, isDefault, c.get());
            } else if (isKw(K_Const)) {
                // Reached after Public or Private; a bare Const has already been refused above.
                fail(1024);
            } else {
                // Neither a procedure nor a property follows, so this is a field list, and a field
                // cannot be the default member.
                if (isDefault) raiseCompile(1058, at.line, at.col);
                parseFields(c.get(), isPublic);
            }
        }
        cls_ = nullptr;
        unit_->classes.push_back(std::move(c));
    }

    // Field numbers run on across the whole class. With no earlier fields, "Dim a, b(3)" gives a
    // number 0 and b number 1, and b also gets arrayField and one bound.
    void parseFields(ClassDef* c, bool isPublic)
    {
        for (;;) {
            std::u16string name = identifier();
            int idx = c->memberIndex(lowerName(name));
            ClassMember& m = c->members[static_cast<size_t>(idx)];
            if (m.field >= 0 || m.method || m.get || m.let || m.set) fail(1041);
            m.name = name;
            m.field = c->nFields++;
            m.isPublic = isPublic;
            if (isOp(u"(")) {
                next();
                m.arrayField = true;
                parseBounds(m.bounds);
            }
            if (!isOp(u",")) break;
            next();
        }
        endOfStatement();
    }

    // Get, Let and Set of one name are three separate procedures that share a single ClassMember,
    // each in its own slot. Only a second procedure of the same kind, or a field or method of that
    // name, counts as a duplicate.
    void parseProperty(bool isPublic, bool isDefault, ClassDef* c)
    {
        const Token& start = cur();
        next();  // Property
        ProcKind kind;
        if (isKw(K_Get)) kind = ProcKind::PropGet;
        else if (isKw(K_Let)) kind = ProcKind::PropLet;
        else if (isKw(K_Set)) kind = ProcKind::PropSet;
        else fail(1049);
        if (isDefault && kind != ProcKind::PropGet) fail(1058);
        next();
        auto p = std::make_unique<Proc>();
        p->line = start.line;
        p->kind = kind;
        p->isPublic = isPublic;
        p->isDefault = isDefault;
        p->cls = c;
        p->name = identifier();
        parseParams(p.get());
        if (kind == ProcKind::PropGet) {
            std::u16string l = lowerName(p->name);
            if (p->locals.count(l)) fail(1041);
            // As with a function, the getter's result is a local with the property's name.
            p->retSlot = p->addLocal(l);
        } else if (p->params.empty()) {
            // Let and Set receive the assigned value as a parameter, so they need at least one.
            raiseCompile(1054, start.line, start.col);
        }
        endOfStatement();
        parseProcBody(p.get(), K_Property, 1050);
        std::u16string l = lowerName(p->name);
        int idx = c->memberIndex(l);
        ClassMember& m = c->members[static_cast<size_t>(idx)];
        if (m.field >= 0 || m.method) raiseCompile(1041, start.line, start.col);
        // A reference to the pointer inside the member, so the one test and assignment below serve
        // all three kinds.
        Proc*& slot = kind == ProcKind::PropGet ? m.get : kind == ProcKind::PropLet ? m.let : m.set;
        if (slot) raiseCompile(1041, start.line, start.col);
        slot = p.get();
        m.name = p->name;
        // The getter's visibility wins in either order. A Private Let followed by a Public Get
        // ends up public, and a Public Get followed by a Private Let stays public.
        if (kind == ProcKind::PropGet) m.isPublic = isPublic;
        else if (!m.get) m.isPublic = isPublic;
        if (isDefault) {
            if (c->defaultMember >= 0) raiseCompile(1052, start.line, start.col);
            c->defaultMember = idx;
        }
        c->procs.push_back(std::move(p));
    }

    // ---- statements

    static bool isBlockEnd(const Token& t)
    {
        // The end of the text closes a block too, so an unclosed loop returns to its opener, which
        // then reports its own missing keyword.
        if (t.kind == Tok::End) return true;
        if (t.kind != Tok::Ident) return false;
        switch (t.kw) {
        case K_End: case K_Else: case K_ElseIf: case K_Next: case K_Loop: case K_Wend: case K_Case:
            return true;
        default:
            return false;
        }
    }

    // Stops in front of the closing keyword without consuming or judging it. The caller decides
    // whether it fits: a Do body that stops at Wend comes back to parseDo, which fails with 1019
    // because it wants Loop.
    void parseBlockInto(Block& b)
    {
        DepthGuard g(*this);
        for (;;) {
            skipSeparators();
            if (isBlockEnd(cur())) return;
            // Procedures and classes do not nest in blocks or in other procedures.
            if (isKw(K_Sub) || isKw(K_Function) || isKw(K_Class) || isKw(K_Property)) fail(1024);
            if (isKw(K_Public) || isKw(K_Private)) fail(1024);
            if (isKw(K_Option)) fail(1042);
            b.push_back(parseStatement());
        }
    }

    // Chooses by the first keyword. Anything that does not match a case, including a leading dot
    // or Me, goes to parseSimple as an assignment or a call.
    StmtPtr parseStatement()
    {
        const Token& start = cur();
        if (start.kind == Tok::Ident) {
            switch (start.kw) {
            case K_Dim: {
                next();
                // parseVarList appends to the procedure's body, but this Dim may stand in a nested
                // block. The statement is taken off the end again and returned, so that the caller
                // can put it in the right block.
                size_t before = proc_->body.size();
                parseVarList(true, true, start);
                StmtPtr s = std::move(proc_->body.back());
                proc_->body.resize(before);
                return s;
            }
            case K_ReDim: return parseReDim();
            case K_Erase: {
                next();
                auto s = std::make_unique<EraseStmt>();
                mark(s.get(), start);
                s->var = parseName();
                endOfStatement();
                return s;
            }
            case K_Const: {
                parseConst();
                // The constant is already registered, so a placeholder stands where a statement is
                // expected.
                return StmtPtr(mark(new NopStmt, start));
            }
            case K_If: return parseIf();
            case K_Select: return parseSelect();
            case K_For: return parseFor();
            case K_Do: return parseDo();
            case K_While: return parseWhile();
            case K_With: return parseWith();
            case K_Exit: return parseExit();
            case K_On: return parseOnError();
            case K_Stop: next(); endOfStatement(); return StmtPtr(mark(new NopStmt, start));
            case K_Call: {
                next();
                auto s = std::make_unique<CallStmt>();
                mark(s.get(), start);
                // With Call the parentheses are a plain argument list. Unlike in parseSimple, a
                // single argument is not wrapped in a ParenExpr.
                s->e = parsePostfix(parsePrimaryName());
                endOfStatement();
                return s;
            }
            case K_Set: case K_Let: {
                bool isSet = start.kw == K_Set;
                next();
                auto s = std::make_unique<AssignStmt>();
                mark(s.get(), start);
                s->isSet = isSet;
                s->lhs = parsePostfix(parsePrimaryName());
                expectOp(u"=", 1011);
                s->rhs = parseExpr();
                endOfStatement();
                return s;
            }
            case K_Next: case K_Loop: case K_Wend: fail(1024);
            default: break;
            }
        }
        return parseSimple();
    }

    // Reads the start of a name chain: ".x" inside a With, Me, or a plain name. parsePostfix adds
    // the rest.
    ExprPtr parsePrimaryName()
    {
        const Token& at = cur();
        if (isOp(u".")) {
            if (withSlots_.empty()) fail(1024);
            next();
            auto m = std::make_unique<MemberExpr>();
            mark(m.get(), at);
            auto w = std::make_unique<WithExpr>();
            mark(w.get(), at);
            // The node stores the slot number of the innermost open With, the same number that its
            // WithStmt holds, so the two meet at that slot.
            w->slot = withSlots_.back();
            m->obj = std::move(w);
            m->name = memberName();
            m->lname = lowerName(m->name);
            return m;
        }
        if (isKw(K_Me)) {
            if (!cls_) fail(1037);
            next();
            return ExprPtr(mark(new MeExpr, at));
        }
        return parseName();
    }

    std::unique_ptr<NameExpr> parseName()
    {
        const Token& at = cur();
        auto n = std::make_unique<NameExpr>();
        mark(n.get(), at);
        n->name = identifier();
        n->lname = lowerName(n->name);
        return n;
    }

    // Member accesses and argument lists after a name. lastParen is the token position of the
    // last argument list, so that a statement "f (a) + 1, b" can re-read it as arguments.
    ExprPtr parsePostfix(ExprPtr e, size_t* lastParen = nullptr)
    {
        for (;;) {
            // A dot after a space does not continue the name. In "f .x" it begins an argument that
            // refers to the enclosing With object.
            if (isOp(u".") && !cur().spaceBefore) {
                const Token& at = cur();
                next();
                auto m = std::make_unique<MemberExpr>();
                mark(m.get(), at);
                m->obj = std::move(e);
                m->name = memberName();
                m->lname = lowerName(m->name);
                e = std::move(m);
                // Zero means that the chain does not end in an argument list. The value is free
                // for this, because a statement starts with a name or dot and its parenthesis can
                // never be token 0.
                if (lastParen) *lastParen = 0;
                continue;
            }
            if (isOp(u"(")) {
                const Token& at = cur();
                if (lastParen) *lastParen = p_;
                next();
                auto c = std::make_unique<CallExpr>();
                mark(c.get(), at);
                // A call takes the position of its target, not of the parenthesis. This has to be
                // read before e is moved on the next lines.
                c->line = e->line;
                c->col = e->col;
                c->target = std::move(e);
                parseArgs(c->args, true);
                // Keeps "f()" distinct from calls that get their empty args in another way.
                c->emptyParens = c->args.empty();
                e = std::move(c);
                continue;
            }
            return e;
        }
    }

    // Omitted arguments become null entries so that later ones keep their places: "(a,,b)" gives
    // a, null, b, and "(a,)" gives a, null. With parens the list ends at the closing parenthesis,
    // which is consumed; without, it ends with the statement.
    void parseArgs(std::vector<ExprPtr>& args, bool parens)
    {
        if (parens && isOp(u")")) {
            next();
            return;
        }
        for (;;) {
            if (isOp(u",")) {
                args.push_back(nullptr);
                next();
                continue;
            }
            if (parens ? isOp(u")") : atStatementEnd()) {
                args.push_back(nullptr);
                break;
            }
            args.push_back(parseExpr());
            if (isOp(u",")) {
                next();
                if (parens ? isOp(u")") : atStatementEnd()) { args.push_back(nullptr); break; }
                continue;
            }
            break;
        }
        if (parens) expectOp(u")", 1006);
    }

    // Decides between assignment and call after reading the leading name chain. "f (a) = b"
    // assigns to f(a), while "f a = b" calls f with the result of a comparison.
    StmtPtr parseSimple()
    {
        const Token& start = cur();
        if (start.kind != Tok::Ident && !isOp(u".")) fail(1024);
        // Reserved words cannot start a plain statement; Me is the exception, as in "Me.x = 1".
        if (start.kind == Tok::Ident && start.reserved && start.kw != K_Me) fail(1024);
        size_t lastParen = 0;
        ExprPtr target = parsePostfix(parsePrimaryName(), &lastParen);
        if (isOp(u"=")) {
            next();
            auto s = std::make_unique<AssignStmt>();
            mark(s.get(), start);
            s->lhs = std::move(target);
            s->rhs = parseExpr();
            endOfStatement();
            return s;
        }
        auto s = std::make_unique<CallStmt>();
        mark(s.get(), start);
        if (atStatementEnd()) {
            // "f (x)": the parentheses belong to the argument, which is passed by value.
            if (auto* c = dynamic_cast<CallExpr*>(target.get()); c && lastParen && c->args.size() == 1 && c->args[0]) {
                auto pe = std::make_unique<ParenExpr>();
                pe->line = c->args[0]->line;
                pe->col = c->args[0]->col;
                pe->e = std::move(c->args[0]);
                c->args[0] = std::move(pe);
            }
            s->e = std::move(target);
            return s;
        }
        // More text follows the parenthesis, so it was not the whole argument list. For "f (a) +
        // 1, b" the call node is dropped, the cursor returns to the parenthesis, and parseArgs
        // reads "(a) + 1" and "b". A nonzero lastParen means the outermost node is a CallExpr, so
        // the cast cannot fail.
        if (lastParen) {
            auto* c = dynamic_cast<CallExpr*>(target.get());
            ExprPtr inner = std::move(c->target);
            target = std::move(inner);
            p_ = lastParen;
        }
        auto call = std::make_unique<CallExpr>();
        call->line = target->line;
        call->col = target->col;
        call->target = std::move(target);
        parseArgs(call->args, false);
        endOfStatement();
        s->e = std::move(call);
        return s;
    }

    // Produces a DimStmt with redim set, so it shares its node type with Dim.
    StmtPtr parseReDim()
    {
        const Token& start = cur();
        next();
        auto s = std::make_unique<DimStmt>();
        mark(s.get(), start);
        s->redim = true;
        if (isKw(K_Preserve)) {
            s->preserve = true;
            next();
        }
        for (;;) {
            DimItem item;
            item.var = parseName();
            expectOp(u"(", 1005);
            item.hasParens = true;
            parseBounds(item.bounds);
            // ReDim needs at least one bound; "ReDim a()" is refused, although Dim accepts that
            // form.
            if (item.bounds.empty()) fail(1023);
            if (proc_->kind != ProcKind::Global && !cls_) {
                // ReDim of an unknown name declares it in the procedure.
            }
            s->items.push_back(std::move(item));
            if (!isOp(u",")) break;
            next();
        }
        endOfStatement();
        return s;
    }

    // Whatever follows Then decides the form: a newline starts a block If, and another token
    // starts a one-line If.
    StmtPtr parseIf()
    {
        const Token& start = cur();
        next();
        auto s = std::make_unique<IfStmt>();
        mark(s.get(), start);
        ExprPtr cond = parseExpr();
        expectKw(K_Then, 1017);
        if (cur().kind != Tok::Newline && cur().kind != Tok::End) {
            // One-line form: If c Then a : b Else c : d
            if (cur().kind == Tok::Colon) fail(1024);
            // Saved because one-line Ifs nest: in "If a Then If b Then x Else y Else z" the inner
            // If takes y, and the outer one finds the second Else and takes z.
            bool saved = singleLine_;
            singleLine_ = true;
            Block then;
            // "If c Then a : b Else c : d" puts a and b in the branch and c and d in elseBlock.
            parseLineStatements(then);
            s->branches.emplace_back(std::move(cond), std::move(then));
            if (isKw(K_Else)) {
                next();
                parseLineStatements(s->elseBlock);
            }
            // Restored before endOfStatement, so that an Else left over from an inner If is
            // accepted as its end, while at the outermost level it is an error.
            singleLine_ = saved;
            if (isKw(K_End) && peek().kind == Tok::Ident && peek().kw == K_If) {  // tolerated "End If"
                next();
                next();
            }
            endOfStatement();
            return s;
        }
        Block then;
        parseBlockInto(then);
        s->branches.emplace_back(std::move(cond), std::move(then));
        for (;;) {
            if (isKw(K_ElseIf)) {
                next();
                ExprPtr c = parseExpr();
                expectKw(K_Then, 1017);
                Block b;
                // ElseIf may have a statement on the line of its Then. It goes first in the
                // branch, and the block that follows is appended to it. Else does not end that
                // statement, since this is the block form.
                if (cur().kind != Tok::Newline && cur().kind != Tok::Colon) {
                    bool saved = singleLine_;
                    singleLine_ = false;
                    b.push_back(parseStatement());
                    singleLine_ = saved;
                }
                parseBlockInto(b);
                s->branches.emplace_back(std::move(c), std::move(b));
                continue;
            }
            if (isKw(K_Else)) {
                next();
                parseBlockInto(s->elseBlock);
                // Else has to be the last branch: parseBlockInto also stops at ElseIf or a second
                // Else, and both are refused here.
                if (!isKw(K_End)) fail(1014);
            }
            if (!isKw(K_End)) fail(1014);
            next();
            expectKw(K_If, 1012);
            endOfStatement();
            return s;
        }
    }

    // Reads statements joined by colons and leaves Else, "End If" or the end of the line for
    // parseIf. An empty list is possible, for example between Then and Else.
    void parseLineStatements(Block& b)
    {
        for (;;) {
            if (cur().kind == Tok::Newline || cur().kind == Tok::End || isKw(K_Else)) return;
            if (isKw(K_End) && peek().kind == Tok::Ident && peek().kw == K_If) return;
            b.push_back(parseStatement());
            if (cur().kind == Tok::Colon) {
                next();
                continue;
            }
            return;
        }
    }

    // Cases are kept in source order. Case Else is stored apart from them.
    StmtPtr parseSelect()
    {
        const Token& start = cur();
        next();
        expectKw(K_Case, 1021);
        auto s = std::make_unique<SelectStmt>();
        mark(s.get(), start);
        s->test = parseExpr();
        endOfStatement();
        skipSeparators();
        for (;;) {
            skipSeparators();
            if (isKw(K_End)) {
                next();
                expectKw(K_Select, 1022);
                endOfStatement();
                return s;
            }
            if (!isKw(K_Case)) fail(1021);
            next();
            if (isKw(K_Else)) {
                next();
                s->hasElse = true;
                parseBlockInto(s->elseBlock);
                // The block can also stop at another Case, so this test forces Case Else to be the
                // last one.
                if (!isKw(K_End)) fail(1014);
                continue;
            }
            SelectStmt::Case c;
            for (;;) {
                CaseItem item;
                if (isKw(K_Is)) {
                    next();
                    item.kind = CaseItem::Is;
                    if (cur().kind != Tok::Op) fail(1023);
                    const std::u16string& o = cur().text;
                    if (o == u"=") item.op = Op::Eq;
                    else if (o == u"<>") item.op = Op::Ne;
                    else if (o == u"<") item.op = Op::Lt;
                    else if (o == u">") item.op = Op::Gt;
                    else if (o == u"<=") item.op = Op::Le;
                    else if (o == u">=") item.op = Op::Ge;
                    else fail(1023);
                    next();
                    // This level lies just below the comparisons, so "Case Is > 1 + 2" takes the
                    // whole sum as its operand, but not a further comparison.
                    item.a = parseConcatLevel();
                } else {
                    item.a = parseExpr();
                    // "Case 1 To 5, 9" gives two items, a range with a and b and a plain value
                    // with only a.
                    if (isKw(K_To)) {
                        next();
                        item.kind = CaseItem::Range;
                        item.b = parseExpr();
                    }
                }
                c.items.push_back(std::move(item));
                if (!isOp(u",")) break;
                next();
            }
            if (cur().kind != Tok::Colon) endOfStatement();
            parseBlockInto(c.body);
            s->cases.push_back(std::move(c));
        }
    }

    // Reads both "For Each x In c" and "For i = a To b Step c". Without Step, step stays null.
    StmtPtr parseFor()
    {
        const Token& start = cur();
        next();
        if (isKw(K_Each)) {
            next();
            auto s = std::make_unique<ForEachStmt>();
            mark(s.get(), start);
            s->var = parseName();
            expectKw(K_In, 1046);
            s->coll = parseExpr();
            endOfStatement();
            // Raised only around the body, so that Exit For is accepted there and not after Next.
            ++loopFor_;
            parseBlockInto(s->body);
            --loopFor_;
            parseNext();
            return s;
        }
        auto s = std::make_unique<ForStmt>();
        mark(s.get(), start);
        s->var = parseName();
        expectOp(u"=", 1011);
        s->from = parseExpr();
        expectKw(K_To, 1013);
        s->to = parseExpr();
        if (isKw(K_Step)) {
            next();
            s->step = parseExpr();
        }
        endOfStatement();
        ++loopFor_;
        parseBlockInto(s->body);
        --loopFor_;
        parseNext();
        return s;
    }

    void parseNext()
    {
        if (!isKw(K_Next)) fail(1020);
        next();
        // The name after Next is optional and is not compared with the loop variable.
        if (cur().kind == Tok::Ident && !cur().reserved) next();  // Next i
        endOfStatement();
    }

    // The condition may stand after Do or after Loop; with none, cond stays null.
    StmtPtr parseDo()
    {
        const Token& start = cur();
        next();
        auto s = std::make_unique<DoStmt>();
        mark(s.get(), start);
        if (isKw(K_While) || isKw(K_Until)) {
            s->until = isKw(K_Until);
            next();
            s->cond = parseExpr();
        }
        endOfStatement();
        ++loopDo_;
        parseBlockInto(s->body);
        --loopDo_;
        if (!isKw(K_Loop)) fail(1019);
        next();
        if (isKw(K_While) || isKw(K_Until)) {
            // A condition was already read after Do, so a second one after Loop is refused.
            if (s->cond) fail(1025);
            s->pre = false;
            s->until = isKw(K_Until);
            next();
            s->cond = parseExpr();
        }
        endOfStatement();
        return s;
    }

    // While reuses DoStmt with a condition at the head. loopDo_ is not raised, so a While by
    // itself does not permit Exit Do.
    StmtPtr parseWhile()
    {
        const Token& start = cur();
        next();
        auto s = std::make_unique<DoStmt>();
        mark(s.get(), start);
        s->cond = parseExpr();
        endOfStatement();
        parseBlockInto(s->body);
        if (!isKw(K_Wend)) fail(1018);
        next();
        endOfStatement();
        return s;
    }

    StmtPtr parseWith()
    {
        const Token& start = cur();
        next();
        auto s = std::make_unique<WithStmt>();
        mark(s.get(), start);
        // Parsed before the new slot is pushed, so the dot in "With .x" still refers to the outer
        // With block.
        s->obj = parseExpr();
        endOfStatement();
        // Each With takes a fresh slot in its procedure, so an inner block does not overwrite the
        // object of an outer one.
        s->slot = proc_->nSlots++;
        withSlots_.push_back(s->slot);
        parseBlockInto(s->body);
        withSlots_.pop_back();
        if (!isKw(K_End)) fail(1014);
        next();
        expectKw(K_With, 1029);
        endOfStatement();
        return s;
    }

    // Refuses an Exit that does not fit its surroundings. Loops are checked by the counts, and the
    // other forms by the kind of the current procedure, so none of these is allowed in global
    // code.
    StmtPtr parseExit()
    {
        const Token& start = cur();
        next();
        auto s = std::make_unique<ExitStmt>();
        mark(s.get(), start);
        ProcKind k = proc_->kind;
        if (isKw(K_Do)) {
            if (!loopDo_) fail(1039);
            s->flow = Flow::ExitDo;
        } else if (isKw(K_For)) {
            if (!loopFor_) fail(1039);
            s->flow = Flow::ExitFor;
        } else if (isKw(K_Sub)) {
            // Leaving a procedure sets no flow value here; the statement keeps the default from
            // ExitStmt.
            if (k != ProcKind::Sub) fail(1039);
        } else if (isKw(K_Function)) {
            if (k != ProcKind::Function) fail(1039);
        } else if (isKw(K_Property)) {
            if (k != ProcKind::PropGet && k != ProcKind::PropLet && k != ProcKind::PropSet) fail(1039);
        } else {
            fail(1039);
        }
        next();
        endOfStatement();
        return s;
    }

    StmtPtr parseOnError()
    {
        const Token& start = cur();
        next();
        expectKw(K_Error, 1002);
        auto s = std::make_unique<OnErrorStmt>();
        mark(s.get(), start);
        if (isKw(K_Resume)) {
            next();
            expectKw(K_Next, 1002);
            s->resumeNext = true;
        } else if (isKw(K_GoTo)) {
            next();
            // GoTo accepts just the number 0, never a label. resumeNext then keeps its default.
            if (cur().kind != Tok::Int || cur().num != 0) fail(1002);
            next();
        } else {
            fail(1002);
        }
        endOfStatement();
        return s;
    }

    // ---- expressions

    template <class F>
    ExprPtr binaryLevel(F sub, std::initializer_list<std::pair<const char16_t*, Op>> ops,
                        std::initializer_list<std::pair<Kw, Op>> kws)
    {
        // Operands come from the next tighter level, and the loop folds to the left: 10 - 3 - 2
        // becomes (10 - 3) - 2 = 5. Symbols are matched by text and word operators by keyword.
        ExprPtr l = (this->*sub)();
        for (;;) {
            bool found = false;
            Op op{};
            if (cur().kind == Tok::Op)
                for (auto& o : ops)
                    if (cur().text == o.first) { found = true; op = o.second; }
            if (!found && cur().kind == Tok::Ident)
                for (auto& k : kws)
                    if (cur().kw == k.first) { found = true; op = k.second; }
            if (!found) return l;
            const Token& at = cur();
            next();
            auto b = std::make_unique<BinExpr>();
            // Binary nodes carry the position of the operator, not of the left operand.
            mark(b.get(), at);
            b->op = op;
            b->l = std::move(l);
            b->r = (this->*sub)();
            l = std::move(b);
        }
    }

    // Entry point for a full expression, starting at Imp, the loosest operator. The guard sits
    // here because parentheses, arguments and bounds all come back through this method.
    ExprPtr parseExpr()
    {
        DepthGuard g(*this);
        return binaryLevel(&Parser::parseEqv, {}, {{K_Imp, Op::Imp}});
    }
    // From here each method names the next tighter level as its operand, so the order of this
    // chain is the precedence table. Changing which method is named changes how expressions group.
    ExprPtr parseEqv() { return binaryLevel(&Parser::parseXor, {}, {{K_Eqv, Op::Eqv}}); }
    ExprPtr parseXor() { return binaryLevel(&Parser::parseOr, {}, {{K_Xor, Op::Xor}}); }
    ExprPtr parseOr() { return binaryLevel(&Parser::parseAnd, {}, {{K_Or, Op::Or}}); }
    ExprPtr parseAnd() { return binaryLevel(&Parser::parseNot, {}, {{K_And, Op::And}}); }
    // Not binds looser than a comparison, so "Not a = b" means Not (a = b). The recursion lets
    // "Not Not a" work.
    ExprPtr parseNot()
    {
        if (isKw(K_Not)) {
            DepthGuard g(*this);
            const Token& at = cur();
            next();
            auto u = std::make_unique<UnaryExpr>();
            mark(u.get(), at);
            u->op = Op::Not;
            u->e = parseNot();
            return u;
        }
        return parseCompare();
    }
    // Comparisons and Is share one level and also group to the left: "a = b = c" compares the
    // result of a = b with c.
    ExprPtr parseCompare()
    {
        return binaryLevel(&Parser::parseConcatLevel,
                           {{u"=", Op::Eq}, {u"<>", Op::Ne}, {u"<", Op::Lt}, {u">", Op::Gt},
                            {u"<=", Op::Le}, {u">=", Op::Ge}},
                           {{K_Is, Op::Is}});
    }
    ExprPtr parseConcatLevel() { return binaryLevel(&Parser::parseAdd, {{u"&", Op::Concat}}, {}); }
    ExprPtr parseAdd() { return binaryLevel(&Parser::parseMod, {{u"+", Op::Add}, {u"-", Op::Sub}}, {}); }
    ExprPtr parseMod() { return binaryLevel(&Parser::parseIntDiv, {}, {{K_Mod, Op::Mod}}); }
    ExprPtr parseIntDiv() { return binaryLevel(&Parser::parseMul, {{u"\\", Op::IntDiv}}, {}); }
    ExprPtr parseMul() { return binaryLevel(&Parser::parseUnary, {{u"*", Op::Mul}, {u"/", Op::Div}}, {}); }
    // A sign binds looser than ^, because its operand runs through parsePow: -2 ^ 2 is -(2 ^ 2) =
    // -4. A plus sign leaves no node in the tree.
    ExprPtr parseUnary()
    {
        if (isOp(u"-") || isOp(u"+")) {
            DepthGuard g(*this);
            const Token& at = cur();
            bool neg = isOp(u"-");
            next();
            ExprPtr inner = parseUnary();
            if (!neg) return inner;
            return negate(std::move(inner), at);
        }
        return parsePow();
    }
    ExprPtr negate(ExprPtr inner, const Token& at)
    {
        auto u = std::make_unique<UnaryExpr>();
        mark(u.get(), at);
        u->op = Op::Neg;
        u->e = std::move(inner);
        return u;
    }
    // The right side of ^ may carry its own sign, as in 2 ^ -1. It reads a single operand and
    // leaves a following ^ to the loop in parsePow.
    ExprPtr parsePowOperand()
    {
        if (isOp(u"-") || isOp(u"+")) {
            DepthGuard g(*this);
            const Token& at = cur();
            bool neg = isOp(u"-");
            next();
            ExprPtr inner = parsePowOperand();
            return neg ? negate(std::move(inner), at) : std::move(inner);
        }
        return parsePrimary();
    }
    // Powers group to the left, so 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64 and not 512.
    ExprPtr parsePow()
    {
        ExprPtr l = parsePrimary();
        while (isOp(u"^")) {
            const Token& at = cur();
            next();
            auto b = std::make_unique<BinExpr>();
            mark(b.get(), at);
            b->op = Op::Pow;
            b->l = std::move(l);
            b->r = parsePowOperand();
            l = std::move(b);
        }
        return l;
    }

    // at has to be the current token, since next() steps past it here; callers do not advance
    // themselves.
    ExprPtr literal(Value v, const Token& at, bool str = false)
    {
        auto l = std::make_unique<LitExpr>();
        mark(l.get(), at);
        l->v = std::move(v);
        l->stringLiteral = str;
        next();
        return l;
    }

    ExprPtr parsePrimary()
    {
        const Token& at = cur();
        switch (at.kind) {
        case Tok::Int:
            // The token already says which width it has. The casts rely on num fitting that width.
            return literal(at.intType == 2 ? Value::integer(static_cast<int16_t>(at.num))
                                           : Value::lng(static_cast<int32_t>(at.num)), at);
        case Tok::Float: return literal(Value::dbl(at.num), at);
        case Tok::String: return literal(Value::str(at.text), at, true);
        case Tok::Date: return literal(Value::date(at.num), at);
        case Tok::Op:
            if (at.text == u"(") {
                DepthGuard g(*this);
                next();
                // The parentheses are kept as a node instead of being dropped, so a later stage
                // can tell (x) from x.
                auto pe = std::make_unique<ParenExpr>();
                mark(pe.get(), at);
                pe->e = parseExpr();
                expectOp(u")", 1006);
                return parsePostfix(std::move(pe));
            }
            if (at.text == u".") return parsePostfix(parsePrimaryName());
            fail(1023);
        case Tok::Ident:
            switch (at.kw) {
            case K_True: return literal(Value::boolean(true), at);
            case K_False: return literal(Value::boolean(false), at);
            case K_Empty: return literal(Value(), at);
            case K_Null: return literal(Value::null(), at);
            case K_Nothing: return literal(Value::object(nullptr), at);
            case K_New: {
                next();
                auto n = std::make_unique<NewExpr>();
                mark(n.get(), at);
                // New takes a bare class name and no postfix, so a dot or an argument list after
                // it is not read as part of the expression.
                n->name = identifier();
                return n;
            }
            case K_Me: return parsePostfix(parsePrimaryName());
            default:
                if (at.reserved) fail(1023);
                return parsePostfix(parseName());
            }
        default:
            fail(1023);
        }
    }
};

}  // namespace

// Entry point: returns the complete tree or leaves through raiseCompile, so a caller never
// receives a partial Unit.
std::unique_ptr<Unit> parseScript(const std::u16string& text)
{
    std::vector<Token> toks;
    try {
        toks = tokenize(text);
    } catch (const SyntaxError& e) {
        // The lexer reports through its own exception. It is turned into the same compile error
        // the parser raises, with number and position kept.
        raiseCompile(e.number, e.line, e.col);
    }
    Parser p(std::move(toks));
    return p.parseUnit();
}

}  // namespace vbs
