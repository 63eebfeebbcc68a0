// Class factories of the program's automation classes: running registration, single use and
// the entries they write into the registry store.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>

#include "platform/mfc/afxdisp.h"
#include "platform/win32/winreg.h"
#include "tests/platform/mfc_app/testapp.h"

namespace {

const CLSID kSingleClass = ole::guidOf("{0C1F6A52-3E4B-4D7A-9A61-2B5C7E8D9F01}");
const CLSID kSharedClass = ole::guidOf("{0C1F6A52-3E4B-4D7A-9A61-2B5C7E8D9F02}");
const CLSID kPlainClass = ole::guidOf("{0C1F6A52-3E4B-4D7A-9A61-2B5C7E8D9F03}");

// Counts the living objects of both test classes, so a test can tell whether a factory or a client
// left one behind.
int g_alive = 0;

// A creatable command target with its own reference count.
class CCountedObject : public CCmdTarget, public IUnknown {
  DECLARE_DYNCREATE(CCountedObject)
 public:
  CCountedObject() { ++g_alive; }
  ~CCountedObject() override { --g_alive; }
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (riid != IID_IUnknown) {
      *object = nullptr;
      // The out pointer is cleared before the refusal, as COM requires, so a caller never reads a
      // stale one.
      return E_NOINTERFACE;
    }
    *object = static_cast<IUnknown*>(this);
    // The added reference belongs to the caller, who gives it back with Release.
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The new count is kept in a local because refs_ no longer exists once the object has deleted
    // itself.
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

 private:
  // The count starts at 1 for whoever constructs the object. QueryInterface raises it to 2, so the
  // constructing side has to drop its own reference before the client's single Release can destroy
  // the object.
  std::atomic<ULONG> refs_{1};
};
IMPLEMENT_DYNCREATE(CCountedObject, CCmdTarget)

// A command target without an interface: nothing a client could hold.
class CPlainTarget : public CCmdTarget {
  DECLARE_DYNCREATE(CPlainTarget)
 public:
  CPlainTarget() { ++g_alive; }
  ~CPlainTarget() override { --g_alive; }
};
IMPLEMENT_DYNCREATE(CPlainTarget, CCmdTarget)

// The default value of a key under HKEY_CLASSES_ROOT; "<none>" when the key is absent.
std::u16string value(const std::u16string& subKey) {
  HKEY k = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return u"<none>";
  // Zero-filled, so a stored string without its terminator still ends inside the buffer. The size
  // passed on is in bytes, 1024 for these 512 characters.
  char16_t buf[512] = {};
  DWORD size = sizeof(buf);
  // A null value name reads the key's default value. A value that does not fit fails the call and
  // is reported as "<no value>", like a missing one.
  LONG r = RegQueryValueEx(k, nullptr, nullptr, nullptr, reinterpret_cast<LPBYTE>(buf), &size);
  RegCloseKey(k);
  return r == ERROR_SUCCESS ? std::u16string(buf) : u"<no value>";
}

class Factories : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  void SetUp() override {
    ::setenv("KELMOT_REGISTRY_DIR", dir_.filePath(QStringLiteral("registry")).toUtf8().constData(), 1);
    // The reload comes after the variable is set, so the store drops what an earlier test left in
    // memory and reads from this test's own directory.
    kelmot::registry::reloadStore();
    g_alive = 0;
  }
  static HRESULT create(REFCLSID clsid, IUnknown** out) {
    return CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, reinterpret_cast<void**>(out));
  }
};

TEST_F(Factories, ServeCreationRequestsWhileRegisteredAndSingleUseOnlyOnce) {
  COleObjectFactory single(kSingleClass, RUNTIME_CLASS(CCountedObject), TRUE, u"Kelmot.Test.Single");
  COleObjectFactory shared(kSharedClass, RUNTIME_CLASS(CCountedObject), FALSE, u"Kelmot.Test.Shared");
  const auto& list = COleObjectFactory::GetFactories();
  // Gives a factory's position in the list, or the list's size when it is not there.
  auto at = [&](COleObjectFactory* f) { return std::find(list.begin(), list.end(), f) - list.begin(); };
  ASSERT_LT(at(&single), at(&shared));  // in the order they were built
  // The comparison above would also hold if the shared factory were missing, since its position
  // would then be the size; this rules that out.
  ASSERT_LT(at(&shared), static_cast<long>(list.size()));

  IUnknown* obj = nullptr;
  EXPECT_FALSE(single.IsRegistered());
  // Building a factory only puts it in the list. Creation requests are refused until it is
  // registered.
  EXPECT_EQ(create(kSingleClass, &obj), REGDB_E_CLASSNOTREG);

  ASSERT_TRUE(COleObjectFactory::RegisterAll());
  EXPECT_TRUE(single.IsRegistered());
  EXPECT_TRUE(shared.IsRegistered());
  ASSERT_EQ(create(kSingleClass, &obj), S_OK);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(g_alive, 1);
  // The client holds the only reference, so this Release destroys the object.
  obj->Release();
  EXPECT_EQ(g_alive, 0);
  // One client served: a further one would need another instance of the program.
  EXPECT_FALSE(single.IsRegistered());
  EXPECT_EQ(create(kSingleClass, &obj), REGDB_E_CLASSNOTREG);

  IUnknown* a = nullptr;
  IUnknown* b = nullptr;
  ASSERT_EQ(create(kSharedClass, &a), S_OK);
  ASSERT_EQ(create(kSharedClass, &b), S_OK);
  // A shared factory makes a new object for each request and stays registered; what is shared is
  // the factory, not the object.
  EXPECT_NE(a, b);
  EXPECT_TRUE(shared.IsRegistered());
  a->Release();
  b->Release();
  shared.Revoke();
  EXPECT_FALSE(shared.IsRegistered());
  EXPECT_EQ(create(kSharedClass, &obj), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(g_alive, 0);
}

TEST_F(Factories, RefuseWhatTheyCannotMake) {
  COleObjectFactory plain(kPlainClass, RUNTIME_CLASS(CPlainTarget), FALSE, nullptr);
  // With no runtime class there is nothing to construct. Registering still succeeds, and the
  // refusal comes only when a client asks for an object.
  COleObjectFactory none(kSingleClass, nullptr, FALSE, nullptr);
  ASSERT_TRUE(plain.Register());
  ASSERT_TRUE(none.Register());
  IUnknown* obj = nullptr;
  // Here an object is constructed first, and only then found to have no interface to hand out, so
  // the factory has to destroy it itself.
  EXPECT_EQ(create(kPlainClass, &obj), E_NOINTERFACE);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(g_alive, 0);  // the object made for nothing is gone again
  EXPECT_EQ(create(kSingleClass, &obj), CLASS_E_CLASSNOTAVAILABLE);
  // A factory without ProgID has no entries to write.
  EXPECT_TRUE(plain.UpdateRegistry(TRUE));
  EXPECT_EQ(value(u"CLSID\\" + ole::formatGuid(kPlainClass)), u"<none>");
}

TEST_F(Factories, WriteAndRemoveTheirRegistryEntries) {
  COleObjectFactory single(kSingleClass, RUNTIME_CLASS(CCountedObject), TRUE, u"Kelmot.Test.Single");
  COleObjectFactory shared(kSharedClass, RUNTIME_CLASS(CCountedObject), FALSE, u"Kelmot.Test.Shared");
  ASSERT_TRUE(COleObjectFactory::UpdateRegistryAll());
  // Also under a second name, as a program registers its version-independent ProgID.
  single.UpdateRegistry(u"Kelmot.Test");
  // The reload discards the copy in memory, so the checks below see only what was really written
  // to disk.
  kelmot::registry::reloadStore();  // what another process would read

  const std::u16string single_ = ole::formatGuid(kSingleClass);
  EXPECT_EQ(value(u"Kelmot.Test.Single"), u"Kelmot.Test.Single");
  EXPECT_EQ(value(u"Kelmot.Test.Single\\CLSID"), single_);
  EXPECT_EQ(value(u"Kelmot.Test\\CLSID"), single_);
  EXPECT_EQ(value(u"Kelmot.Test.Shared\\CLSID"), ole::formatGuid(kSharedClass));
  // The class key holds a single ProgID, so the name written last replaces "Kelmot.Test.Single",
  // while both names still lead to the class.
  EXPECT_EQ(value(u"CLSID\\" + single_ + u"\\ProgID"), u"Kelmot.Test");
  std::u16string server = value(u"CLSID\\" + single_ + u"\\LocalServer32");
  // The server path is that of the running program, here the test executable. The characters are
  // copied one by one for the message because a narrow stream cannot print a UTF-16 string.
  EXPECT_TRUE(server.ends_with(u"test_mfc_app")) << std::string(server.begin(), server.end());
  CLSID found{};
  // Written in lower case on purpose: ProgIDs are found regardless of case.
  ASSERT_EQ(CLSIDFromProgID(u"kelmot.test.single", &found), S_OK);
  EXPECT_EQ(found, kSingleClass);

  // FALSE removes the entries instead of writing them.
  ASSERT_TRUE(COleObjectFactory::UpdateRegistryAll(FALSE));
  kelmot::registry::reloadStore();
  EXPECT_EQ(value(u"Kelmot.Test.Single"), u"<none>");
  EXPECT_EQ(value(u"CLSID\\" + single_), u"<none>");
  EXPECT_EQ(CLSIDFromProgID(u"Kelmot.Test.Single", &found), CO_E_CLASSSTRING);
}

// Runs on the test application's fixture, since a template server needs a document template and a
// main frame.
class TemplateServer : public testapp::Framework {};

TEST_F(TemplateServer, RegistersTheTemplatesDocumentTypeAndOpensHiddenModifiedDocuments) {
  const CLSID docClass = ole::guidOf("{0C1F6A52-3E4B-4D7A-9A61-2B5C7E8D9F10}");
  COleTemplateServer server;
  server.ConnectTemplate(docClass, app_->m_expert, TRUE);
  EXPECT_TRUE(server.m_bMultiInstance);
  // No ProgID or type name is passed in: both values checked below come from the connected
  // template.
  server.UpdateRegistry(OAT_DISPATCH_OBJECT);
  const std::u16string clsid = ole::formatGuid(docClass);
  EXPECT_EQ(value(u"CLSID\\" + clsid), u"Kelmot Database");
  EXPECT_EQ(value(u"Kelmot.Document\\CLSID"), clsid);
  CLSID found{};
  ASSERT_EQ(CLSIDFromProgID(u"Kelmot.Document", &found), S_OK);
  EXPECT_EQ(found, docClass);

  // Called directly, without a client, so the new document can be examined before it is closed.
  CCmdTarget* made = server.OnCreateObject();
  auto* doc = dynamic_cast<CDocument*>(made);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->GetDocTemplate(), app_->m_expert);
  EXPECT_FALSE(frameOf(doc)->IsWindowVisible());
  // Closed by hand, because the counts checked further down must be zero.
  doc->OnCloseDocument();

  // A document without an interface for the client is closed again.
  ASSERT_TRUE(server.Register());
  IUnknown* obj = nullptr;
  EXPECT_EQ(CoCreateInstance(docClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, reinterpret_cast<void**>(&obj)),
            E_NOINTERFACE);
  // Neither the document nor its child frame may outlive the refused request.
  EXPECT_EQ(app_->GetOpenDocumentCount(), 0);
  EXPECT_EQ(main_->GetMDIChildCount(), 0);

  server.Unregister();
  // Unregister also took the registry entries away, so the name no longer resolves.
  EXPECT_EQ(CLSIDFromProgID(u"Kelmot.Document", &found), CO_E_CLASSSTRING);
}

}  // namespace
