/*
 * Lets an outside client create and drive the application's objects, and ends the run when that
 * client goes. startAutomationEndpoint hands the server three functions: createServed makes the
 * objects, postToUserInterface queues work on the Qt application's thread, and endHiddenRun closes
 * down. The server lives in endpoint() from a successful start until stopAutomationEndpoint.
 */
#include "app/AutomationEndpoint.h"

#include <QCoreApplication>
#include <memory>

#include "appconfig/profilenames.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxautomation.h"
#include "platform/mfc/afxdisp.h"
#include "platform/ole/dispatch.h"
#include "platform/ole/endpoint_server.h"

namespace {

std::unique_ptr<ole::endpoint::Server>& endpoint() {
  // The holder is allocated once and not freed, so no static destructor ends the server at process
  // exit; stopAutomationEndpoint has to do it.
  static auto* server = new std::unique_ptr<ole::endpoint::Server>;
  return *server;
}

HRESULT createServed(std::u16string_view classText, IDispatch** object) {
  CLSID clsid{};
  // CLSIDFromProgID needs a terminated string, which a string_view does not promise.
  std::u16string text(classText);
  if (ole::equalsNoCase(classText, kelmot::names::AppProgIDName))
    clsid = kelmot::early::appClassId();
  else if (FAILED(CLSIDFromProgID(text.c_str(), &clsid)))
    return CO_E_CLASSSTRING;
  // Only what this instance serves: a class of another program would start that one.
  for (COleObjectFactory* f : COleObjectFactory::GetFactories())
    if (f->IsRegistered() && f->GetClassID() == clsid) return f->CreateInstance(IID_IDispatch, reinterpret_cast<void**>(object));
  return REGDB_E_CLASSNOTREG;
}

void postToUserInterface(std::function<void()> f) {
  if (QCoreApplication* app = QCoreApplication::instance()) QMetaObject::invokeMethod(app, std::move(f), Qt::QueuedConnection);
}

}  // namespace

bool startAutomationEndpoint(CString& error) {
  ole::endpoint::ServerOptions options;
  options.socketPath = ole::endpoint::serverSocketPath();
  options.create = createServed;
  options.post = postToUserInterface;
  options.clientGone = endHiddenRun;
  auto server = std::make_unique<ole::endpoint::Server>(std::move(options));
  std::string why;
  // With an empty path start is not called, so why stays empty and the folder text below is used.
  if (server->socketPath().empty() || !server->start(&why)) {
    error = CString::FromUtf8("The automation endpoint cannot serve: " + (why.empty() ? std::string("no runtime folder") : why));
    return false;
  }
  endpoint() = std::move(server);
  return true;
}

void stopAutomationEndpoint() {
  if (endpoint()) endpoint()->stop();
  endpoint().reset();
}

void endHiddenRun() {
  CWinApp* app = AfxGetApp();
  CWnd* main = app ? (app->m_pMainWnd ? app->m_pMainWnd : AfxGetMainWnd()) : nullptr;
  if (!main || !main->GetSafeHwnd()) {
    if (QCoreApplication::instance()) QCoreApplication::quit();
    return;
  }
  // The documents close as the application object's Quit closes them while hidden (committed
  // and saved, nothing asked), and its Quit ends the program.
  CCmdTarget* target = kelmot::early::appClassFactory().OnCreateObject();
  // FALSE adds no reference, so the single Release below balances the creation.
  if (IDispatch* quitter = AfxGetIDispatch(target, FALSE)) {
    ole::invokeByName(quitter, u"Quit", DISPATCH_METHOD, {});
    quitter->Release();  // the reference it was made with
    return;
  }
  delete target;
  main->PostMessage(WM_CLOSE);
}
