#include "platform/zebcom/zebcom.h"

#include <cmath>
#include <map>
#include <mutex>

#include "platform/bramkit/Version.h"
#include "platform/ole/dispatch.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"

namespace zebcom {

const GUID kLibraryId = ole::guidOf("{6F1D2C5E-8B4A-4E55-9C3B-7A0E5D2B1C40}");

namespace {

using orvadb::ClassMeta;
using orvadb::MemberMeta;
using MK = orvadb::MemberKind;

constexpr DISPID kClassIdId = 1;
constexpr DISPID kTypeNameId = 2;
constexpr DISPID kPathId = 3;
constexpr DISPID kParentId = 4;
// A member's id is the same in every class that has it: derived classes share their base's.
constexpr DISPID kMemberIdBase = 1000;
constexpr DISPID kCountId = 1;

// Data1 carries the class id, so each class has an interface id of its own.
GUID interfaceIdOf(DbObjectClass cls)
{
    GUID g = ole::guidOf("{6F1D0000-8B4A-4E55-9C3B-7A0E5D2B1C41}");
    g.Data1 |= cls;
    return g;
}
const GUID kCollectionIid = ole::guidOf("{6F1D2C5E-8B4A-4E55-9C3B-7A0E5D2B1C42}");
// Answered only by wrappers made here: how a wrapper handed back is recognised.
const GUID kWrapperIid = ole::guidOf("{6F1D2C5E-8B4A-4E55-9C3B-7A0E5D2B1C43}");

std::u16string wide(const char* s) { return orvadb::fromUtf8(s); }

class Wrapper final : public ole::DispatchObject {
public:
    Wrapper(const ole::DispatchTable& t, ODBObject* o) : DispatchObject(t), object(o) {}
    ODBObjectPtr object;

protected:
    HRESULT queryExtra(REFIID riid, void** out) override
    {
        if (!(riid == kWrapperIid)) return E_NOINTERFACE;
        AddRef();
        *out = this;
        return S_OK;
    }
};

// A live view of one list of an object: Count and Item read the list as it is at the call.
class Collection final : public ole::DispatchObject {
public:
    Collection(const ole::DispatchTable& t, ODBObject* o, const MemberMeta* m) : DispatchObject(t), owner(o), member(m) {}
    ODBObjectPtr owner;
    const MemberMeta* member;

    uint32_t count() const
    {
        return member->kind == MK::List ? orvadb::getItemCount(owner.get(), member)
                                        : orvadb::getReferenceCount(owner.get(), member);
    }
    ODBObjectPtr item(uint32_t i) const
    {
        if (member->kind == MK::List) return orvadb::itemRef(owner.get(), member, i);
        ODBReferencePtr ref = orvadb::getReferenceAt(owner.get(), member, i);
        return ref ? ODBObjectPtr(ref->getTarget(), false) : ODBObjectPtr();
    }
};

const ole::DispatchTable& tableOf(const ClassMeta* cls);

COleVariant wrap(ODBObject* o)
{
    if (!o) {
        COleVariant nothing;
        nothing.vt = VT_DISPATCH;
        nothing.pdispVal = nullptr;
        return nothing;
    }
    COleVariant v;
    v.vt = VT_DISPATCH;
    v.pdispVal = getComObject(o);  // its one reference goes to the variant
    return v;
}

Wrapper* wrapperOf(IDispatch* d)
{
    if (!d) return nullptr;
    void* p = nullptr;
    if (FAILED(d->QueryInterface(kWrapperIid, &p)) || !p) return nullptr;
    auto* w = static_cast<Wrapper*>(p);
    w->Release();  // the caller's variant keeps it alive for the call
    return w;
}

// The database that a change of o goes through; raises the refusal otherwise.
ODB* writableDatabase(ODBObject* o)
{
    ODB* db = o->getDatabase();
    if (!db) throw ole::DispatchException(CTL_E_PERMISSIONDENIED, u"The object belongs to no open database");
    if (db->isReadOnly()) throw ole::DispatchException(CTL_E_PERMISSIONDENIED, u"Database is read-only");
    return db;
}

void refused(ODB* db)
{
    MString why = db->getLastError();
    throw ole::DispatchException(CTL_E_PERMISSIONDENIED, why.empty() ? u"The change was refused" : why);
}

// Integers that do not fit a Long are handed over as Double, the widest number scripts know.
COleVariant number(int64_t v)
{
    if (v >= INT32_MIN && v <= INT32_MAX) return COleVariant(static_cast<int32_t>(v));
    return COleVariant(static_cast<double>(v));
}

HRESULT getScalar(ole::DispCall& c, const MemberMeta* m)
{
    ODBObject* o = c.self<Wrapper>().object.get();
    if (!orvadb::hasValue(o, m)) return c.ret(COleVariant());
    switch (m->kind) {
    case MK::Text:
    case MK::Enum: return c.ret(orvadb::getText(o, m));
    case MK::Bool: return c.retBool(orvadb::getBool(o, m));
    case MK::Double: return c.ret(orvadb::getDouble(o, m));
    default: return c.ret(number(orvadb::getInt(o, m)));
    }
}

HRESULT putScalar(ole::DispCall& c, const MemberMeta* m)
{
    ODBObject* o = c.self<Wrapper>().object.get();
    ODB* db = writableDatabase(o);
    const VARIANT& value = c.putValue();
    if (value.vt == VT_EMPTY || value.vt == VT_NULL) {
        if (orvadb::hasValue(o, m) && !orvadb::removeValue(o, m)) refused(db);
        return S_OK;
    }
    auto as = [&](VARTYPE vt) {
        COleVariant v;
        HRESULT hr = VariantChangeType(&v, &value, VARIANT_ALPHABOOL, vt);
        if (FAILED(hr)) throw ole::DispatchException(hr, u"The value does not fit the member " + wide(m->name));
        return v;
    };
    bool ok = true;
    switch (m->kind) {
    case MK::Text: ok = orvadb::setText(o, m, ole::bstrView(as(VT_BSTR).bstrVal)); break;
    case MK::Bool: ok = orvadb::setBool(o, m, as(VT_BOOL).boolVal != 0); break;
    case MK::Int: ok = orvadb::setInt(o, m, as(VT_I4).lVal); break;
    case MK::UInt: ok = orvadb::setInt(o, m, as(VT_UI4).ulVal); break;
    case MK::Int64: ok = orvadb::setInt(o, m, as(VT_I8).llVal); break;
    case MK::Double: ok = orvadb::setDouble(o, m, as(VT_R8).dblVal); break;
    case MK::Enum: {
        // An enumeration takes its ODX text or its number; anything else is no value of it.
        const orvadb::EnumValueMeta* e = nullptr;
        if (value.vt == VT_BSTR) e = m->enumeration->byText(ole::toUtf8(ole::bstrView(value.bstrVal)));
        else e = m->enumeration->byValue(as(VT_I4).lVal);
        if (!e) {
            COleVariant text;
            VariantChangeType(&text, &value, VARIANT_ALPHABOOL, VT_BSTR);
            throw ole::DispatchException(CTL_E_INVALIDPROPERTYVALUE, u"\"" + std::u16string(ole::bstrView(text.bstrVal)) +
                                                                         u"\" is no value of " + wide(m->name));
        }
        ok = orvadb::setEnum(o, m, e->value);
        break;
    }
    default: break;
    }
    if (!ok) refused(db);
    return S_OK;
}

HRESULT putReference(ole::DispCall& c, const MemberMeta* m)
{
    ODBObject* o = c.self<Wrapper>().object.get();
    ODB* db = writableDatabase(o);
    const VARIANT& value = c.putValue();
    ODBObject* target = nullptr;
    if (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) {
        if (value.punkVal) {
            IDispatch* d = nullptr;
            if (FAILED(value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d)))) return DISP_E_TYPEMISMATCH;
            Wrapper* w = wrapperOf(d);
            d->Release();
            if (!w) return DISP_E_TYPEMISMATCH;
            target = w->object.get();
            if (target->getDatabase() != db)
                throw ole::DispatchException(CTL_E_INVALIDPROPERTYVALUE, u"The target belongs to another database");
        }
    } else if (value.vt != VT_EMPTY && value.vt != VT_NULL) {
        return DISP_E_TYPEMISMATCH;
    }
    ODBReferencePtr ref = orvadb::getReference(o, m);
    if (!ref) refused(db);
    if (target) {
        if (!ref->setTarget(target)) refused(db);
    } else {
        ref->reset();
    }
    return S_OK;
}

// Item(i) of a list: 0-based, or the first item of that short name (Nothing when none has it).
HRESULT item(ole::DispCall& c, const Collection& list)
{
    const VARIANT& key = c.value(0);
    if (key.vt == VT_BSTR) {
        if (list.member->kind != MK::List) return c.argError(0, DISP_E_TYPEMISMATCH);
        return c.ret(wrap(orvadb::findItemRef(list.owner.get(), list.member, ole::bstrView(key.bstrVal)).get()));
    }
    COleVariant index;
    HRESULT hr = c.get(0, VT_R8, index);
    if (FAILED(hr)) return hr;
    double i = index.dblVal;
    if (!(i >= 0) || i != std::floor(i) || i >= list.count()) return DISP_E_BADINDEX;
    return c.ret(wrap(list.item(static_cast<uint32_t>(i)).get()));
}

ole::DispHandler objectGetter(const MemberMeta* m)
{
    switch (m->kind) {
    case MK::Child:
        return [m](ole::DispCall& c) { return c.ret(wrap(orvadb::getChildObject(c.self<Wrapper>().object.get(), m))); };
    case MK::Ref:
        return [m](ole::DispCall& c) {
            ODBReferencePtr ref = orvadb::getReference(c.self<Wrapper>().object.get(), m);
            ODBObjectPtr target(ref ? ref->getTarget() : nullptr, false);
            return c.ret(wrap(target.get()));
        };
    default:  // List and RefList; an index argument reads the item, as Item does
        return [m](ole::DispCall& c) {
            static const ole::DispatchTable& table = tableOf(nullptr);
            ole::ComPtr<Collection> list = ole::ComPtr<Collection>::attach(new Collection(table, c.self<Wrapper>().object.get(), m));
            if (c.has(0)) return item(c, *list.get());
            return c.retObject(list.get());
        };
    }
}

// A child that is a text of its own element (LONG-NAME, SHORT-LABEL, a DTC's TEXT): a script
// gives it as a string, which becomes the child's text, the child made when absent.
bool isTextChild(const MemberMeta* m)
{
    static const ClassMeta* text = orvadb::classByName("Text");
    return m->kind == MK::Child && text && m->itemClass && m->itemClass->isA(text) && *m->itemClass->element &&
           m->itemClass->member("Content");
}

HRESULT putTextChild(ole::DispCall& c, const MemberMeta* m)
{
    ODBObject* o = c.self<Wrapper>().object.get();
    ODB* db = writableDatabase(o);
    const VARIANT& value = c.putValue();
    ODBObject* child = orvadb::getChildObject(o, m);
    if (value.vt == VT_EMPTY || value.vt == VT_NULL) {
        if (child && !orvadb::removeObject(child)) refused(db);
        return S_OK;
    }
    if (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
    COleVariant text;
    HRESULT hr = VariantChangeType(&text, &value, VARIANT_ALPHABOOL, VT_BSTR);
    if (FAILED(hr)) throw ole::DispatchException(hr, u"The value does not fit the member " + wide(m->name));
    ODBObjectPtr made;
    if (!child) {
        made = orvadb::createObject(o, m, m->itemClass->id);
        child = made.get();
    }
    if (!child || !orvadb::setText(child, m->itemClass->member("Content"), ole::bstrView(text.bstrVal))) refused(db);
    return S_OK;
}

void addMember(ole::DispatchTable& t, const MemberMeta* m)
{
    DISPID id = kMemberIdBase + m->globalIndex;
    std::u16string name = wide(m->name);
    if (m->isScalar()) {
        t.property(name, id, [m](ole::DispCall& c) { return getScalar(c, m); },
                   [m](ole::DispCall& c) { return putScalar(c, m); })
            .types(VT_VARIANT);
    } else if (isTextChild(m)) {
        t.property(name, id, objectGetter(m), [m](ole::DispCall& c) { return putTextChild(c, m); }).types(VT_DISPATCH);
    } else if (m->kind == MK::Ref) {
        t.property(name, id, objectGetter(m), [m](ole::DispCall& c) { return putReference(c, m); }).types(VT_DISPATCH);
    } else {
        ole::DispMember& p = t.property(name, id, objectGetter(m)).types(VT_DISPATCH);
        if (m->kind == MK::List || m->kind == MK::RefList) p.args({u"Index"}, 0);
    }
}

ole::DispatchTable* buildClassTable(const ClassMeta* cls)
{
    auto* t = new ole::DispatchTable(orvadb::fromUtf8(cls->fullName), interfaceIdOf(cls->id));
    t->setSource(u"ZebCom");
    t->property(u"ClassId", kClassIdId, [](ole::DispCall& c) {
         return c.ret(static_cast<int32_t>(c.self<Wrapper>().object->getClassId()));
     }).types(VT_I4);
    t->property(u"TypeName", kTypeNameId, [](ole::DispCall& c) {
         return c.ret(getClassName(c.self<Wrapper>().object->getClassId()));
     }).types(VT_BSTR);
    t->property(u"Path", kPathId, [](ole::DispCall& c) { return c.ret(c.self<Wrapper>().object->getPath()); })
        .types(VT_BSTR);
    t->property(u"Parent", kParentId, [](ole::DispCall& c) {
         return c.ret(wrap(c.self<Wrapper>().object->getParent()));
     }).types(VT_DISPATCH);
    for (const MemberMeta* m : cls->members) addMember(*t, m);
    return t;
}

ole::DispatchTable* buildCollectionTable()
{
    auto* t = new ole::DispatchTable(u"OmxCollection", kCollectionIid);
    t->setSource(u"ZebCom");
    t->property(u"Count", kCountId, [](ole::DispCall& c) {
         return c.ret(static_cast<int32_t>(c.self<Collection>().count()));
     }).types(VT_I4);
    t->method(u"Item", DISPID_VALUE, [](ole::DispCall& c) { return item(c, c.self<Collection>()); })
        .args({u"Index"})
        .types(VT_DISPATCH, {VT_VARIANT});
    t->method(u"_NewEnum", DISPID_NEWENUM, [](ole::DispCall& c) {
         Collection& self = c.self<Collection>();
         std::vector<COleVariant> items;
         uint32_t n = self.count();
         items.reserve(n);
         for (uint32_t i = 0; i < n; ++i) items.push_back(wrap(self.item(i).get()));
         IEnumVARIANT* e = ole::makeEnumVariant(std::move(items)).detach();
         COleVariant v;
         v.vt = VT_UNKNOWN;
         v.punkVal = e;
         return c.ret(std::move(v));
     }).types(VT_UNKNOWN);
    return t;
}

// Tables live for the process: wrappers may outlive every other object of the program.
const ole::DispatchTable& tableOf(const ClassMeta* cls)
{
    static std::mutex lock;
    static auto* tables = new std::map<DbObjectClass, ole::DispatchTable*>;
    static ole::DispatchTable* collection = nullptr;
    std::lock_guard<std::mutex> guard(lock);
    if (!cls) {
        if (!collection) collection = buildCollectionTable();
        return *collection;
    }
    ole::DispatchTable*& t = (*tables)[cls->id];
    if (!t) t = buildClassTable(cls);
    return *t;
}

}  // namespace

ODBObject* objectOf(IDispatch* wrapper)
{
    Wrapper* w = wrapperOf(wrapper);
    return w ? w->object.get() : nullptr;
}

std::shared_ptr<const ole::TypeLibDesc> getTypeLibDesc()
{
    static const std::shared_ptr<const ole::TypeLibDesc> lib = [] {
        auto d = std::make_shared<ole::TypeLibDesc>();
        d->libid = kLibraryId;
        d->major = Bramkit::Version::getUUIDVersion();
        d->minor = Bramkit::Version::getUUIDRevision();
        d->name = u"ZebCom";
        d->doc = u"Database objects for scripts";
        for (const ClassMeta* cls : orvadb::allClasses()) d->types.push_back(tableOf(cls).typeDesc());
        d->types.push_back(tableOf(nullptr).typeDesc());
        return d;
    }();
    return lib;
}

}  // namespace zebcom

IDispatch* getComObject(ODBObject* object)
{
    if (!object) return nullptr;
    const orvadb::ClassMeta* cls = object->getClassMeta();
    if (!cls) return nullptr;
    return new zebcom::Wrapper(zebcom::tableOf(cls), object);
}
