// The main frame's two modeless tool windows: element properties and the interpretation test.
// Each exists at most once, is created on first use and deleted when closed.
#include "ecuview/EcuViewFrame.h"
#include "expertview/ExpertViewFrame.h"
#include "app/MainFrame.h"
#include "dialogs/admin/AtomDocuDlg.h"
#include "dialogs/services/SelectTestPdu.h"
#include "hub/DbManager.h"
#include "document/KelEdiXDoc.h"
#include "hub/ItemInfo.h"

// The active MDI child decides: another kind of frame, or no child, leaves the manager null, and
// the call returns without touching a window that is already open.
void CMainFrame::showElementProperties() {
  CMDIChildWnd* child = MDIGetActive();
  const bool viewFrame = dynamic_cast<CExpertViewFrame*>(child) || dynamic_cast<CEcuViewChildFrame*>(child);
  DbManager* manager = viewFrame ? getActiveDbManager() : nullptr;
  if (!manager || !manager->getDatabase()) return;
  ODBObjectPtr object = manager->getDescriptionObject();
  // The described object comes first; the selected ECU-View item stands in for it when there is
  // none. Without either, the object stays null and the code below still runs with a null pointer.
  if (!object)
    if (CItemInfo* item = manager->getEcuViewItem()) object = item->getObject();
  TabItemList tabs;
  CAtomDocuDlg::collectTabItems(object.get(), tabs);
  if (!m_elementProperties) {
    auto* window = new CAtomDocuDlg(manager, object.get(), this, 0, nullptr);
    window->closeRequested = [this] { closeElementProperties(true); };
    if (!window->createModeless()) {
      delete window;
      return;
    }
    // Stored after createModeless succeeds, so a non-null member means a created window; the
    // failure path has already deleted its object.
    m_elementProperties = window;
    window->updateForElement(object.get());
    window->ShowWindow(SW_SHOW);
  } else {
    m_elementProperties->updateForElement(object.get());
  }
  m_elementProperties->fillTabs(tabs);
  m_elementProperties->SetActiveWindow();
}

void CMainFrame::closeElementProperties(bool fromWindow) {
  // The member is cleared before any message is sent, so a nested call during WM_CLOSE or
  // DestroyWindow finds null and returns instead of deleting the window twice.
  CAtomDocuDlg* window = std::exchange(m_elementProperties, nullptr);
  if (!window) return;
  if (!fromWindow && window->GetSafeHwnd()) window->SendMessage(WM_CLOSE);
  if (window->GetSafeHwnd()) window->DestroyWindow();
  delete window;
  if (GetSafeHwnd()) SetFocus();
}

void CMainFrame::switchElementProperties(DbManager* manager) {
  CAtomDocuDlg* window = m_elementProperties;
  if (!window || !manager || window->getDbManager() == manager) return;
  // Read now because closeElementProperties deletes the window.
  const bool pinned = window->m_pinned;
  window->setDbManager(manager);
  closeElementProperties(false);
  if (!pinned) return;
  showElementProperties();
  // Reopening goes by the active MDI child and may open nothing, hence the null check. The new
  // window has to be pinned again.
  if (m_elementProperties) m_elementProperties->setPinned(true);
}

void CMainFrame::showInterpretationTest() {
  if (m_interpretationTest) return;
  auto* window = new CSelectTestPdu(getActiveDbManager(), this);
  if (!window->createModeless()) {
    delete window;
    return;
  }
  m_interpretationTest = window;
  window->ShowWindow(SW_SHOW);
}

void CMainFrame::closeInterpretationTest() {
  CSelectTestPdu* window = std::exchange(m_interpretationTest, nullptr);
  if (!window) return;
  if (window->GetSafeHwnd()) window->DestroyWindow();
  delete window;
}

void CMainFrame::OnDestroy() {
  // Both windows go before the base handler runs, while the frame that owns them still has its
  // handle.
  closeElementProperties(false);
  closeInterpretationTest();
  CMDIFrameWnd::OnDestroy();
}
