// The shell with the database document's Expert-View template, real database files and the
// application's automation object, for the tests of the automation members and macros.
#pragma once

#include "tests/app/shell_fixture.h"

#include "app/KelmotODXAppProxy.h"
#include "app/KelmotTypeLib.h"
#include "app/resources/resource.h"
#include "hub/DbManager.h"
#include "document/KelEdiXDoc.h"
#include "hub/OutputView.h"
#include "hub/OutputViewBar.h"
#include "platform/ole/bstr.h"
#include "platform/ole/dispatch.h"
#include "platform/orvadb/orvadb.h"

#include <cwctype>

namespace shelltest {

// Every name of a table reaches its id through GetIDsOfNames, whatever the letter case.
inline void expectNamesReachIds(IDispatch* object, const ole::DispatchTable& table, size_t expectedMembers) {
  EXPECT_EQ(table.members().size(), expectedMembers);
  for (const ole::DispMember& m : table.members()) {
    std::u16string mixed = m.name;
    for (size_t i = 0; i < mixed.size(); i += 2) mixed[i] = static_cast<char16_t>(std::towupper(mixed[i]));
    for (size_t i = 1; i < mixed.size(); i += 2) mixed[i] = static_cast<char16_t>(std::towlower(mixed[i]));
    LPOLESTR names[] = {mixed.data()};
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << kelmot::test::utf8(CString(mixed));
    EXPECT_EQ(id, m.id) << kelmot::test::utf8(CString(m.name));
  }
}

class Automation : public Shell {
 protected:
  CKelmotODXAppProxy* proxy_ = nullptr;

  void SetUp() override {
    Shell::SetUp();
    ::setenv("BRAMKIT_INSTALLATION_PATH", path("install").toUtf8().constData(), 1);
    QDir().mkpath(path("install"));
    ASSERT_EQ(kelmot::automation::writeTypeLibs(path("install").toStdU16String()), S_OK);
  }
  void TearDown() override {
    if (proxy_) proxy_->GetIDispatch(FALSE)->Release();
    proxy_ = nullptr;
    Shell::TearDown();
    ::unsetenv("BRAMKIT_INSTALLATION_PATH");
  }
  // Starts the shell; hidden as for an automation client.
  void startWithTemplate(bool hidden) {
    ASSERT_TRUE(start());
    if (hidden) app_->m_nCmdShow = SW_HIDE;
    proxy_ = new CKelmotODXAppProxy;
  }
  IDispatch* app() const { return proxy_->GetIDispatch(FALSE); }

  // A database file with one container "C".
  QString makeDatabase(const char* name) {
    const QString file = path(name);
    QDir().mkpath(QFileInfo(file).absolutePath());
    ODB* db = createKelmotDb(file.toStdU16String().c_str());
    EXPECT_TRUE(db);
    if (!db) return file;
    OmxKelmotDbPtr root = db->getRoot();
    root->setOdxVersion(u"2.2.0");
    root->appendDiagLayerContainers()->setShortName(u"C");
    db->commit(true);
    EXPECT_TRUE(db->write());
    root = nullptr;
    db->release();
    return file;
  }

  static COleVariant str(const QString& s) { return COleVariant(std::u16string_view(s.toStdU16String())); }
  static COleVariant str(const char16_t* s) { return COleVariant(std::u16string_view(s)); }
  static COleVariant flag(bool b) { return COleVariant::fromBool(b); }
  // Calls a member by name; the result, or an empty variant with the failure recorded.
  static COleVariant call(IDispatch* object, const char16_t* name, std::vector<COleVariant> args = {},
                          WORD flags = DISPATCH_METHOD, HRESULT* hr = nullptr) {
    COleVariant result;
    HRESULT r = ole::invokeByName(object, name, flags, std::move(args), &result);
    if (hr) *hr = r;
    else EXPECT_EQ(r, S_OK) << kelmot::test::utf8(CString(name));
    return result;
  }
  static bool isTrue(const COleVariant& v) { return v.vt == VT_BOOL && v.boolVal != 0; }
  static CString text(const COleVariant& v) { return v.vt == VT_BSTR && v.bstrVal ? CString(ole::bstrView(v.bstrVal)) : CString(); }
  CKelEdiXDoc* active() const { return CKelmotODXAppProxy::activeDocument(); }
  // The lines of an output channel, each followed by "\n".
  CString channel(int number) {
    COutputView* out = frame()->outputBar().getView();
    out->flush();
    CString all;
    for (int i = 0; i < out->getLineCount(number); ++i) all += out->getLineText(number, i) + u"\n";
    return all;
  }
  // A macro file of the configuration folder.
  QString macro(const char* name, const char* text) {
    const QString file = userConfig() + "/" + QString::fromLatin1(name);
    writeFile(file, text);
    return file;
  }
  // The authoring rule set, as the options store it.
  static void setAuthoringValue(DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Corvane\\JQV9\\JQV Kelmot\\Options", 0, nullptr, 0, KEY_WRITE,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, u"Authoring", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
  }
};

}  // namespace shelltest
