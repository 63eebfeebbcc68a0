// The objects built before the framework starts: registered message, user-interface thread and
// the automation class factory with its registry entries.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <thread>

#include "appconfig/profilenames.h"
#include "platform/mfc/afxdisp.h"
#include "platform/win32/winreg.h"

namespace {

TEST(EarlyObjects, ExistBeforeTheFrameworkStartsOnTheUserInterfaceThread) {
  // The thread that ran the file-scope initialisation runs the tests (and the message loop).
  EXPECT_EQ(kelmot::early::uiThreadId(), GetCurrentThreadId());
  // The worker writes both numbers and join() comes before they are read, so plain variables need
  // no lock.
  DWORD seenFromWorker = 0, worker = 0;
  std::thread t([&] {
    seenFromWorker = kelmot::early::uiThreadId();
    worker = GetCurrentThreadId();
  });
  t.join();
  EXPECT_EQ(seenFromWorker, GetCurrentThreadId());
  EXPECT_NE(worker, seenFromWorker);

  UINT msg = kelmot::early::outputAddLineMessage();
  // Registered messages are numbered from 0xC000 to 0xFFFF. Registering the same string again
  // gives the same number, which is how the next check recognises the message.
  EXPECT_GE(msg, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage(u"COutputView::addLineMessage"), msg);

  // The factory is listed before any built later, ready for start-up to register it, and not
  // running yet.
  COleObjectFactory& app = kelmot::early::appClassFactory();
  // Built without a runtime class, as it serves only to have a place in the list behind the
  // application's factory.
  COleObjectFactory later(ole::guidOf("{5D2C8E11-7A34-4B8E-9F10-3C6D2E1A0B77}"), nullptr, FALSE, nullptr);
  const auto& list = COleObjectFactory::GetFactories();
  // A factory that is not listed gets the list's size as its position, so the comparison below
  // also fails when the application's factory is missing.
  auto at = [&](COleObjectFactory* f) { return std::find(list.begin(), list.end(), f) - list.begin(); };
  EXPECT_LT(at(&app), at(&later));
  EXPECT_EQ(CString(app.GetProgID()), CString(u"Kelmot9.Application.08.00"));
  EXPECT_EQ(app.GetClassID(), kelmot::early::appClassId());
  EXPECT_TRUE(app.m_bMultiInstance);
  EXPECT_FALSE(app.IsRegistered());
  EXPECT_TRUE(kelmot::early::recentlyUsedMacro().IsEmpty());
  EXPECT_TRUE(kelmot::early::elementIconIds().empty());
  EXPECT_EQ(CString(kelmot::names::BarsToolbarsToolbar), CString(u"Bars\\Toolbars\\Toolbar"));
}

TEST(EarlyObjects, TheAutomationRegistrationWritesTheApplicationsProgIDAndClass) {
  QTemporaryDir dir;
  ::setenv("KELMOT_REGISTRY_DIR", dir.filePath(QStringLiteral("registry")).toUtf8().constData(), 1);
  // The store is read anew once the variable points to the temporary folder, and again after the
  // update, so that the checks see what was written out.
  kelmot::registry::reloadStore();
  ASSERT_TRUE(COleObjectFactory::UpdateRegistryAll());
  kelmot::registry::reloadStore();

  auto value = [](const std::u16string& subKey) {
    HKEY k = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return std::u16string(u"<none>");
    char16_t buf[512] = {};
    DWORD size = sizeof(buf);
    RegQueryValueEx(k, nullptr, nullptr, nullptr, reinterpret_cast<LPBYTE>(buf), &size);
    RegCloseKey(k);
    return std::u16string(buf);
  };
  const std::u16string clsid = ole::formatGuid(kelmot::early::appClassId());
  EXPECT_EQ(value(u"Kelmot9.Application.08.00\\CLSID"), clsid);
  EXPECT_EQ(value(u"CLSID\\" + clsid + u"\\ProgID"), u"Kelmot9.Application.08.00");
  EXPECT_NE(value(u"CLSID\\" + clsid + u"\\LocalServer32"), u"<none>");
  CLSID found{};
  ASSERT_EQ(CLSIDFromProgID(u"Kelmot9.Application.08.00", &found), S_OK);
  EXPECT_EQ(found, kelmot::early::appClassId());
  // FALSE takes the entries out again.
  COleObjectFactory::UpdateRegistryAll(FALSE);
}

}  // namespace
