// The database object wrapper: properties by role name, writes through the database, the
// collections, and its type library.
#include <gtest/gtest.h>

#include "platform/activescript/simplehost.h"
#include "platform/bramkit/Version.h"
#include "platform/ole/dispatch.h"
#include "platform/ole/typelib.h"
#include "platform/zebcom/zebcom.h"
#include "tests/platform/orvadb/support.h"

using namespace odbtest;

namespace {

// Logs the calls in order with the short name as it is at that moment, so a rename shows up under
// the new name.
struct Events : OdbEventCallback {
    std::vector<std::string> log;
    void objectChanged(ODBObject* o) override { log.push_back("changed " + u8(o->getShortName())); }
    void objectRelabelled(ODBObject* o) override { log.push_back("relabelled " + u8(o->getShortName())); }
};

// Attach takes over the reference that getComObject hands out without adding another; the
// reference counts checked in HoldsItsObjectPastItsRemoval depend on this.
ole::ComPtr<IDispatch> wrapperOf(ODBObject* o) { return ole::ComPtr<IDispatch>::attach(getComObject(o)); }

// Reads a property as a script would, by name. A failure is recorded with the error text but does
// not end the test, so the caller may then get an empty variant.
COleVariant get(IDispatch* d, const char16_t* name)
{
    COleVariant r;
    EXCEPINFO info;
    HRESULT hr = ole::invokeByName(d, name, DISPATCH_PROPERTYGET, {}, &r, &info);
    EXPECT_EQ(hr, S_OK) << u8(name) << ": " << u8(ole::bstrView(info.bstrDescription));
    // The strings in the EXCEPINFO belong to the caller and are freed only after the message above
    // has used them.
    ClearExcepInfo(&info);
    return r;
}

// Writes a property by name and returns the result code, so that tests can also expect a refusal;
// why receives the error text, if asked for.
HRESULT put(IDispatch* d, const char16_t* name, COleVariant v, std::u16string* why = nullptr)
{
    EXCEPINFO info;
    // An object is assigned by reference, as Set does in a script. The type has to be read before
    // v is moved into the argument list below.
    WORD flags = v.vt == VT_DISPATCH ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
    HRESULT hr = ole::invokeByName(d, name, flags, {std::move(v)}, nullptr, &info);
    // The text is copied here because ClearExcepInfo frees the string that the view points into.
    if (why) *why = std::u16string(ole::bstrView(info.bstrDescription));
    ClearExcepInfo(&info);
    return hr;
}

// Wrappers handed out as results: the object they hold.
ODBObject* held(const COleVariant& v) { return v.vt == VT_DISPATCH ? zebcom::objectOf(v.pdispVal) : nullptr; }

// Gives each test a new database with a small model: a service DS and a request RQ with the
// parameters P1 and P2. The tests reach these through wrappers and compare with what the database
// functions say about the same objects.
class Wrapper : public ::testing::Test {
protected:
    // The declaration order counts: model is built from db, so db has to be initialised first.
    ODB* db = createKelmotDb(nullptr);
    SmallModel model{db};
    ODBObjectPtr service, request, param;

    void SetUp() override
    {
        REQUIRE_MODEL();
        service = add(model.bv.get(), kDiagService, u"DS");
        request = add(model.bv.get(), kRequest, u"RQ");
        // The id is what a reference to this request stores, and the test of RequestRef expects
        // exactly this text.
        setId(request.get(), u"RQ.id");
        param = add(request.get(), kParam, u"P1");
        add(request.get(), kParam, u"P2");
        // Commits the model as a step of its own, so that an undo in a test takes back only the
        // edits of that test.
        db->commit(true);
    }
    // Releases whatever db points to by then; a test may release the first database and put
    // another in its place.
    void TearDown() override { db->release(); }
};

TEST_F(Wrapper, TellsItsClassPathAndParent)
{
    ole::ComPtr<IDispatch> w = wrapperOf(service.get());
    EXPECT_EQ(get(w.get(), u"ClassId").lVal, kDiagService);
    EXPECT_EQ(ole::bstrView(get(w.get(), u"typename").bstrVal), u"OmxDiagService");
    EXPECT_EQ(ole::bstrView(get(w.get(), u"PATH").bstrVal), service->getPath());
    EXPECT_EQ(held(get(w.get(), u"Parent")), model.bv.get());

    // The root object has no parent. The result is still an object variant with a null pointer, so
    // a script can test it with Is Nothing instead of meeting Empty.
    COleVariant top = get(wrapperOf(model.root.get()).get(), u"Parent");
    EXPECT_EQ(top.vt, VT_DISPATCH);
    EXPECT_EQ(top.pdispVal, nullptr);  // Nothing
    EXPECT_EQ(getComObject(nullptr), nullptr);
}

TEST_F(Wrapper, ReadsAndWritesScalarsOfEveryKindByRoleName)
{
    const ClassMeta* unitSpec = classByName("UnitSpec");
    ASSERT_TRUE(unitSpec);
    // The factor needs a unit, which sits below a UnitSpec, so this chain of parents is made
    // first.
    ODBObjectPtr unit = add(add(ddds(model.bv.get()).get(), unitSpec->id).get(), kUnit, u"U");
    // Each case names the value written and the value expected back, which may differ in type: a
    // number given to a text role returns as text, and the enumeration role accepts a number but
    // returns the name. A position of 4 reads back as a 32-bit integer, while 4000000000 is above
    // 2147483647 and therefore reads back as a double.
    struct Case {
        ODBObject* object;
        const char16_t* role;
        COleVariant value;
        COleVariant expected;  // what reads back
    } cases[] = {
        {service.get(), u"Semantic", COleVariant(u"DATA"), COleVariant(u"DATA")},
        {service.get(), u"semantic", COleVariant(int32_t(7)), COleVariant(u"7")},
        {service.get(), u"IsCyclic", COleVariant::fromBool(true), COleVariant::fromBool(true)},
        {service.get(), u"IsCyclic", COleVariant(u"False"), COleVariant::fromBool(false)},
        {service.get(), u"Addressing", COleVariant(u"PHYSICAL"), COleVariant(u"PHYSICAL")},
        {service.get(), u"Addressing", COleVariant(int32_t(3)), COleVariant(u"FUNCTIONAL-OR-PHYSICAL")},
        {param.get(), u"BytePosition", COleVariant(int32_t(4)), COleVariant(int32_t(4))},
        {param.get(), u"BytePosition", COleVariant(4000000000.0), COleVariant(4000000000.0)},
        {param.get(), u"RequestBytePos", COleVariant(u"-2"), COleVariant(int32_t(-2))},
        {unit.get(), u"FactorSiToUnit", COleVariant(0.25), COleVariant(0.25)},
        {service.get(), u"ShortName", COleVariant(u"DS2"), COleVariant(u"DS2")},
    };
    for (Case& c : cases) {
        ole::ComPtr<IDispatch> w = wrapperOf(c.object);
        std::u16string why;
        ASSERT_EQ(put(w.get(), c.role, c.value, &why), S_OK) << u8(c.role) << ": " << u8(why);
        COleVariant back = get(w.get(), c.role);
        // The types are compared as well, because the number 7 and the text "7" look the same
        // after toString.
        EXPECT_EQ(back.vt, c.expected.vt) << u8(c.role);
        EXPECT_EQ(back.toString(), c.expected.toString()) << u8(c.role);
    }
    // Empty removes the value; an absent value reads as Empty.
    ole::ComPtr<IDispatch> w = wrapperOf(service.get());
    // A default COleVariant is VT_EMPTY, so this write is the request to remove the value.
    ASSERT_EQ(put(w.get(), u"Semantic", COleVariant()), S_OK);
    EXPECT_EQ(get(w.get(), u"Semantic").vt, VT_EMPTY);
    EXPECT_FALSE(hasValue(service.get(), service->getClassMeta()->member("Semantic")));
}

TEST_F(Wrapper, RefusesValuesThatDoNotFitAndNamesItDoesNotKnow)
{
    ole::ComPtr<IDispatch> w = wrapperOf(service.get());
    std::u16string why;
    EXPECT_EQ(put(w.get(), u"Addressing", COleVariant(u"SIDEWAYS"), &why), DISP_E_EXCEPTION);
    // The error text has to quote the refused value, so that a script's author can see which one
    // was wrong.
    EXPECT_NE(why.find(u"SIDEWAYS"), std::u16string::npos);
    EXPECT_EQ(put(w.get(), u"Addressing", COleVariant(int32_t(99))), DISP_E_EXCEPTION);
    EXPECT_EQ(put(w.get(), u"IsCyclic", COleVariant(u"perhaps")), DISP_E_EXCEPTION);
    // This role takes no negative numbers, unlike RequestBytePos, which accepts -2 in the test
    // above.
    EXPECT_EQ(put(wrapperOf(param.get()).get(), u"BytePosition", COleVariant(int32_t(-1))), DISP_E_EXCEPTION);
    // After two refused writes the role still has no value at all, so nothing was stored before
    // the check failed.
    EXPECT_FALSE(hasValue(service.get(), service->getClassMeta()->member("Addressing")));
    // The identity properties are read-only; a role of another class is unknown here.
    EXPECT_EQ(put(w.get(), u"ClassId", COleVariant(int32_t(1))), DISP_E_EXCEPTION);
    // BytePosition exists on the parameter but not on the service, so the lookup of the name fails
    // before any value is read.
    EXPECT_EQ(ole::invokeByName(w.get(), u"BytePosition", DISPATCH_PROPERTYGET, {}), DISP_E_UNKNOWNNAME);
}

TEST_F(Wrapper, AWriteRaisesTheEditsEventAndIsUndoneLikeOne)
{
    Events events;
    db->setEventCallback(&events);
    ole::ComPtr<IDispatch> w = wrapperOf(service.get());
    ASSERT_EQ(put(w.get(), u"Semantic", COleVariant(u"ROUTINE")), S_OK);
    ASSERT_EQ(put(w.get(), u"ShortName", COleVariant(u"Renamed")), S_OK);
    // Each write raises one event, and a change of the short name arrives as a relabelling that
    // already carries the new name.
    EXPECT_EQ(events.log, (std::vector<std::string>{"changed DS", "relabelled Renamed"}));
    // The commit closes both writes into one step, so the single undo below takes back the text
    // and the name together.
    db->commit(true);
    db->undo();
    EXPECT_EQ(get(w.get(), u"Semantic").vt, VT_EMPTY);
    EXPECT_EQ(ole::bstrView(get(w.get(), u"ShortName").bstrVal), u"DS");
    // The callback points to a local object, so it is taken off before that object goes out of
    // scope while the database lives on.
    db->setEventCallback(nullptr);
}

// A LONG-NAME (a text of its own element) takes a string: the text of the child, made when absent;
// Empty removes it, an object is no text.
TEST_F(Wrapper, ATextChildIsGivenAsAString)
{
    const orvadb::MemberMeta* longName = service->getClassMeta()->member("LongName");
    ole::ComPtr<IDispatch> w = wrapperOf(service.get());
    ASSERT_EQ(getChildObject(service.get(), longName), nullptr);
    ASSERT_EQ(put(w.get(), u"LongName", COleVariant(u"Read data")), S_OK);
    ODBObject* text = getChildObject(service.get(), longName);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(getText(text, text->getClassMeta()->member("Content")), u"Read data");
    ASSERT_EQ(put(w.get(), u"LongName", COleVariant(u"Read all")), S_OK);
    // The second write changes the text inside the existing child: the pointer is the same, so
    // holders of the child stay valid.
    EXPECT_EQ(getChildObject(service.get(), longName), text);
    // Writing takes a string, but reading gives a wrapper of the child, whose text is its Content
    // property.
    EXPECT_EQ(ole::bstrView(get(get(w.get(), u"LongName").pdispVal, u"Content").bstrVal), u"Read all");
    EXPECT_EQ(put(w.get(), u"LongName", COleVariant(w.get())), DISP_E_TYPEMISMATCH);
    ASSERT_EQ(put(w.get(), u"LongName", COleVariant()), S_OK);
    EXPECT_EQ(getChildObject(service.get(), longName), nullptr);
}

TEST_F(Wrapper, ReadOnlyDatabaseRefusesWritesAndKeepsTheValue)
{
    TempDir dir;
    // The path is fetched while the first database is still open; it is the key for finding the
    // same service in the reopened file.
    std::u16string file = dir.file("ro.qyd"), path = service->getPath();
    ASSERT_TRUE(db->write(file.c_str()));
    db->release();
    // The fixture's db now holds the read-only database, which TearDown releases in place of the
    // first one.
    db = openKelmotDb(file.c_str(), true);
    ASSERT_TRUE(db);
    ODBObjectPtr ds(db->findObjectByPath(path));
    ASSERT_TRUE(ds);
    ole::ComPtr<IDispatch> w = wrapperOf(ds.get());
    std::u16string why;
    EXPECT_EQ(put(w.get(), u"ShortName", COleVariant(u"X"), &why), DISP_E_EXCEPTION);
    EXPECT_EQ(why, u"Database is read-only");
    EXPECT_EQ(ds->getShortName(), u"DS");
    EXPECT_EQ(ole::bstrView(get(w.get(), u"ShortName").bstrVal), u"DS");
}

TEST_F(Wrapper, HoldsItsObjectPastItsRemoval)
{
    uint32_t refs = param->getRefCount();
    ole::ComPtr<IDispatch> w = wrapperOf(param.get());
    // The wrapper owns exactly one reference to its object and gives it back when it is itself
    // released.
    EXPECT_EQ(param->getRefCount(), refs + 1);
    w.reset();
    EXPECT_EQ(param->getRefCount(), refs);

    w = wrapperOf(param.get());
    ODBObject* raw = param.get();
    // The test drops its own reference so that it does not keep the object alive itself; raw
    // serves only for the removal, while the wrapper still holds the object.
    param = nullptr;
    ASSERT_TRUE(removeObject(raw));
    db->commit(true);
    EXPECT_EQ(ole::bstrView(get(w.get(), u"ShortName").bstrVal), u"P1");
}

TEST_F(Wrapper, ChildListsAreLiveCollections)
{
    ole::ComPtr<IDispatch> w = wrapperOf(request.get());
    COleVariant params = get(w.get(), u"Params");
    ASSERT_EQ(params.vt, VT_DISPATCH);
    IDispatch* list = params.pdispVal;
    EXPECT_EQ(get(list, u"Count").lVal, 2);
    COleVariant second;
    // Item counts from zero, so index 1 is the second parameter, P2.
    ASSERT_EQ(ole::invokeByName(list, u"Item", DISPATCH_METHOD, {COleVariant(int32_t(1))}, &second), S_OK);
    EXPECT_EQ(held(second)->getShortName(), u"P2");
    COleVariant byName, none;
    // DISPID_VALUE is the default member, which lets a script write Params("P1") without naming
    // Item.
    ASSERT_EQ(ole::invokeById(list, DISPID_VALUE, DISPATCH_PROPERTYGET, {COleVariant(u"P1")}, &byName), S_OK);
    EXPECT_EQ(held(byName), param.get());
    // An unknown name gives Nothing without an error, so a script can ask whether an entry exists;
    // a bad index, in contrast, is an error.
    ASSERT_EQ(ole::invokeByName(list, u"Item", DISPATCH_METHOD, {COleVariant(u"P9")}, &none), S_OK);
    EXPECT_EQ(none.pdispVal, nullptr);
    // With two entries, 2.0 is one past the end, -1.0 lies before the start and 0.5 is no whole
    // index.
    for (double bad : {2.0, -1.0, 0.5})
        EXPECT_EQ(ole::invokeByName(list, u"Item", DISPATCH_METHOD, {COleVariant(bad)}), DISP_E_BADINDEX) << bad;
    // The collection reads the list as it is now.
    add(request.get(), kParam, u"P3");
    EXPECT_EQ(get(list, u"Count").lVal, 3);
    // A child object reads as its wrapper, Nothing when absent.
    COleVariant admin = get(w.get(), u"AdminData");
    EXPECT_EQ(admin.vt, VT_DISPATCH);
    EXPECT_EQ(admin.pdispVal, nullptr);
}

TEST_F(Wrapper, ReferencesReadAsTheirTargetAndAreSetWithAWrapper)
{
    ole::ComPtr<IDispatch> w = wrapperOf(service.get());
    EXPECT_EQ(get(w.get(), u"RequestRef").pdispVal, nullptr);
    ASSERT_EQ(put(w.get(), u"RequestRef", COleVariant(wrapperOf(request.get()).get())), S_OK);
    EXPECT_EQ(held(get(w.get(), u"RequestRef")), request.get());
    const MemberMeta* m = service->getClassMeta()->member("RequestRef");
    // The wrapper's object is stored as its id, the one given to the request in SetUp.
    EXPECT_EQ(getReference(service.get(), m)->getIdRef(), u"RQ.id");

    // Something that is no wrapper, and a wrapper of another database, are refused.
    ODB* other = createKelmotDb(nullptr);
    SmallModel elsewhere(other);
    EXPECT_EQ(put(w.get(), u"RequestRef", COleVariant(wrapperOf(elsewhere.bv.get()).get())), DISP_E_EXCEPTION);
    EXPECT_EQ(put(w.get(), u"RequestRef", COleVariant(u"RQ.id")), DISP_E_TYPEMISMATCH);
    other->release();
    // The refused writes must leave the earlier target in place.
    EXPECT_EQ(held(get(w.get(), u"RequestRef")), request.get());

    COleVariant nothing;
    // An object variant with a null pointer is the script's Nothing, which clears the reference;
    // it is still sent as a put by reference because of its type.
    nothing.vt = VT_DISPATCH;
    ASSERT_EQ(put(w.get(), u"RequestRef", nothing), S_OK);
    EXPECT_EQ(get(w.get(), u"RequestRef").pdispVal, nullptr);
}

TEST_F(Wrapper, ScriptsWalkCollectionsWithForEachAndEditThroughTheWrapper)
{
    SimpleScriptHost host;
    host.addItem(u"Req", wrapperOf(request.get()).get());
    // Each pass adds a name and its parent's name, "P1@RQ;" and then "P2@RQ;". The last line adds
    // the count 2, the class name of entry 1, OmxParam, and the name found under "P1", which gives
    // the text expected below.
    ASSERT_EQ(host.parse(u"Function Names()\n"
                         u"  Dim p, s\n"
                         u"  For Each p In Req.Params\n"
                         u"    s = s & p.ShortName & \"@\" & p.Parent.ShortName & \";\"\n"
                         u"    p.Semantic = \"DATA\"\n"
                         u"  Next\n"
                         u"  Names = s & Req.Params.Count & Req.Params(1).TypeName & Req.Params.Item(\"P1\").ShortName\n"
                         u"End Function\n"),
              S_OK);
    ASSERT_EQ(host.start(), S_OK);
    COleVariant result;
    ASSERT_EQ(host.call(u"Names", {}, &result), S_OK);
    // Script errors are checked first, since the result holds a string only if the function ran to
    // its end.
    ASSERT_TRUE(host.errors.empty()) << u8(host.errors.front().description);
    EXPECT_EQ(ole::bstrView(result.bstrVal), u"P1@RQ;P2@RQ;2OmxParamP1");
    // The assignment inside the loop has to arrive in the database itself, not just in the wrapper
    // that the script held.
    EXPECT_EQ(getText(param.get(), param->getClassMeta()->member("Semantic")), u"DATA");
    host.close();
}

TEST(ZebComTypeLib, HasTheFixedIdTheUtilityVersionAndAnInterfacePerClass)
{
    std::shared_ptr<const ole::TypeLibDesc> lib = zebcom::getTypeLibDesc();
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->libid, zebcom::kLibraryId);
    EXPECT_EQ(lib->major, Bramkit::Version::getUUIDVersion());
    EXPECT_EQ(lib->minor, Bramkit::Version::getUUIDRevision());
    // The library describes one type more than there are database classes, so a new class must add
    // exactly one.
    EXPECT_EQ(lib->types.size(), orvadb::allClasses().size() + 1);

    // Written and read back as the macro host loads it.
    TempDir dir;
    std::u16string path = dir.file("ZebCom.tlb");
    ASSERT_EQ(ole::writeTypeLib(*lib, path), S_OK);
    ole::ComPtr<ITypeLib> loaded;
    ASSERT_EQ(LoadTypeLib(path.c_str(), loaded.out()), S_OK);
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(loaded->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, zebcom::kLibraryId);
    // The attribute block belongs to the library and is given back through it, after the last use
    // of attr.
    loaded->ReleaseTLibAttr(attr);
    std::shared_ptr<const ole::TypeLibDesc> back = ole::typeLibDescOf(loaded.get());
    ASSERT_TRUE(back);
    const ole::TypeDesc* service = nullptr;
    for (const auto& t : back->types)
        if (t->name == u"OmxDiagService") service = t.get();
    ASSERT_TRUE(service);
    bool hasShortName = false, hasRequestRef = false;
    // A property appears as separate functions for reading and writing, so RequestRef is searched
    // for by its kind too: the name alone would also match the getter and say nothing about
    // writing.
    for (const ole::FuncInfo& f : service->funcs) {
        hasShortName |= f.name == u"ShortName";
        hasRequestRef |= f.name == u"RequestRef" && f.kind == INVOKE_PROPERTYPUT;
    }
    EXPECT_TRUE(hasShortName);
    EXPECT_TRUE(hasRequestRef);
}

}  // namespace
