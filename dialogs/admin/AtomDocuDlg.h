// The element-properties window: a modeless tool window over the documentation of one element
// (its admin data, company datas and special data groups), one tab per kind the element offers.
// It follows the object its document describes. The pages on the tabs come with the
// documentation panels; until then a tab shows its frame empty.
#pragma once

#include <functional>

#include "dialogs/admin/DocumentationCollector.h"
#include "editors/DialogBases.h"
#include "hub/DbView.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxwin.h"
#include "platform/orvadb/types.h"
#include "platform/pavlet/dlgalign.h"
#include "platform/pavlet/toolbarvc10.h"

// The kind of one documentation tab; a tab list ends with -1.
enum eTabItem : int { kTabNone = 0, kTabAdminData = 1, kTabCompany = 2, kTabSdg = 3, kTabProjectInfo = 4 };
using TabItemList = CArray<eTabItem, eTabItem>;

class CSDGDialog;
class CAdminDataDialog;
class CCompanyDataDialog;

// The window's tab strip.
class CAtomDocuTabCtrl : public CTabCtrl {};

class CAtomDocuDlg : public CDialog, public DbView {
 public:
  // The manager of the document, the element (may be null) and the owner (the main frame); the
  // last two values are passed as 0 and null.
  CAtomDocuDlg(DbManager* manager, ODBObject* element, CWnd* owner, int = 0, void* = nullptr);
  ~CAtomDocuDlg() override;

  BOOL createModeless();
  // A creator that destroys the window deletes the object after, as the main frame's close does.
  BOOL DestroyWindow() override;
  // The tabs an element offers from the classes of its child lists, in the order admin data,
  // company data, SDGs, project info; {0, -1} for none.
  static void collectTabItems(ODBObject* element, TabItemList& items);
  // Rebuilds the tab strip (a spacer tab first) and shows the selected tab's frame.
  void fillTabs(const TabItemList& items);
  // Shows the documentation of an element (null: none).
  void updateForElement(ODBObject* element);
  void updateTitle(ODBObject* element);
  void showSelectedTab(bool remember);
  // The resize rules of the tab strip, the frames and the no-properties text.
  void setupLayout();
  // The image lists and the toolbar Pin, Help, New, Delete; false when it cannot be made.
  bool createToolbar();
  ODBObject* currentElement() const { return m_element.get(); }
  CTabCtrl& tabStrip() { return m_tabs; }
  CToolbarVC10& toolbar() { return m_toolbar; }
  // The image a toolbar button shows (index into the toolbar images).
  int buttonImage(int button) const { return button >= 0 && button < 4 ? m_buttonImages[button] : -1; }
  bool isReadOnly() const { return m_readOnlyPages; }
  // The tooltip of a toolbar command: its string, at most 79 characters.
  static CString toolTipText(UINT id);
  // The owner's close: it forgets the window and deletes it. Called when the window is closed,
  // and when it is destroyed without being closed (with its owner); the owner ignores a window
  // it no longer holds.
  std::function<void()> closeRequested;
  // Switches the window to another database and shows that database's described object.
  void setDbManager(DbManager* manager);
  // Forgets its database and its pages.
  void detachDbManager();
  // Stores the pinned state and shows it on the Pin button (image 1 pinned, 0 not).
  void setPinned(bool pinned);
  // The pinned state; a pinned window comes back when another database takes the focus.
  bool m_pinned = false;

  void onDescriptionObject(DbManager* manager, ODBObject* object) override;
  void onReload() override;
  // The database goes: the element is let go and the window asks to be closed.
  void onDatabaseClosing() override;

  static constexpr const char16_t* kHelpTopic = u"Kelmot.chm::/Html/25858435B89FE1448E33CA26CB84CC27.html";
  // Whether the shown element may be changed here: not in a read-only or edit-blocked
  // database, and only an element of the current layer itself (own or overriding).
  bool isElementReadOnly(ODBObject* element) const;
  CSDGDialog* sdgPage() const { return m_sdgPage; }
  CAdminDataDialog* adminPage() const { return m_adminPage; }
  CCompanyDataDialog* companyPage() const { return m_companyPage; }
  const SdgArray& sdgs() const { return m_sdgs; }
  const CompanyDataArray& companyDatas() const { return m_companyDatas; }
  const OmxAdminDataPtr& adminData() const { return m_adminData; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  // Destroyed with its owner, neither closed nor destroyed by its creator: handed to the owner's
  // close, else deleted here.
  void PostNcDestroy() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg void OnClose();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnTabSelChange(NMHDR* header, LRESULT* result);
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  afx_msg void OnPin();
  afx_msg void OnHelp();
  afx_msg void OnNew();
  afx_msg void OnDelete();
  DECLARE_MESSAGE_MAP()

 private:
  void applyLayout();
  CString selectedTabText();
  void coverSpacerTab();
  // New on the "Admin Data" tab of an editable element without admin data: makes it as one undo
  // step and shows its page. False when that is not the case.
  bool makeShownAdminData();
  void setButtonImage(int button, int image);
  // Unregisters from the held DbManager, keeping the pointer.
  void unregister();
  // Runs the owner's close, which may delete this object.
  void requestClose();
  DbManager* m_ownManager;
  // The close path ran, or the creator destroyed the window: the creator deletes the object.
  bool m_ownerDeletes = false;
  bool m_created = false;
  bool m_readOnlyPages = false;
  CDlgAlign m_layout;
  CImageList m_images;
  CImageList m_grayImages;
  int m_buttonImages[4] = {0, 2, 3, 4};
  CToolbarVC10 m_toolbar;
  ODBObjectPtr m_element;
  CWnd* m_owner;
  CAtomDocuTabCtrl m_tabs;
  CString m_rememberedTab;
  // The last announcement acted on belongs to this window: a new window starts with none.
  ODBObjectPtr m_lastAnnounced;
  OmxAdminDataPtr m_adminData;
  CompanyDataArray m_companyDatas;
  SdgArray m_sdgs;
  ProjectInfoArray m_projectInfos;
  CSubDlgFrame m_adminFrame;
  CSubDlgFrame m_companyFrame;
  CSubDlgFrame m_sdgFrame;
  CSDGDialog* m_sdgPage = nullptr;   // owned by its frame
  CAdminDataDialog* m_adminPage = nullptr;   // owned by its frame
  CCompanyDataDialog* m_companyPage = nullptr;   // owned by its frame
};
