// The tree of special data groups in the SDG panel: one artificial "Root" item for the element's
// SDG list, below it every SDG with its nested SDGs and SDs. It creates, deletes and reorders
// them, copies and pastes them as clipboard text, and follows the insertions and changes the
// database announces.
#pragma once

#include <functional>
#include <map>

#include "dialogs/admin/SdgClipboardText.h"
#include "hub/DbView.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxcoll.h"

class CItemInfo;
class CSDGDialog;

class CSDGTree : public CTreeCtrl, public DbView, public SdgPasteContext {
  DECLARE_DYNAMIC(CSDGTree)
 public:
  static constexpr const char16_t* kHelpTopic = u"Kelmot.chm::/Html/CAB1009A68DA614DA46326F907E488AB.html";

  CSDGTree();
  ~CSDGTree() override;

  // Set by the SDG panel before the tree is filled.
  void setPanel(CSDGDialog* panel) { m_panel = panel; }
  void setManager(DbManager* manager) { m_treeManager = manager; }
  void setReadOnly(bool readOnly) { m_readOnlyMark = readOnly; }
  bool isReadOnly() const { return m_readOnlyMark; }
  // The element whose SDG list the Root stands for: only its new SDGs join the Root.
  void setRootElementId(uint32_t id) { m_rootElementId = id; }

  void insertRootItem();
  void fillFromSdgArray(const CArray<OmxSdgPtr, OmxSdgPtr>* sdgs);
  HTREEITEM insertSdgItem(OmxSdgPtr sdg, HTREEITEM before, bool select);
  HTREEITEM insertSdItem(OmxSdPtr sd, HTREEITEM before, bool select);
  void addSdgChildren(OmxSdgPtr sdg);
  static CString getItemText(ODBObject* object);
  HTREEITEM findParentItem(CItemInfo* record);
  void refreshItem(HTREEITEM item);
  void moveSelectedUp();
  void moveSelectedDown();
  void deleteSdg(OmxSdgPtr sdg);
  void deleteSdgContent(OmxSdgPtr sdg);
  // Removes every item with its record and empties the map.
  void clearAll();

  HTREEITEM rootItem() const { return m_root; }
  HTREEITEM itemOf(ODBObject* object) const;
  ODBObject* objectOf(HTREEITEM item) const;

  // DbView
  void onObjectChanged(ODBObject* object) override;
  void onObjectInserted(ODBObject* object) override;
  void onObjectDeleted(ODBObject* object) override;
  void onDeleteCommand() override;
  void onNewCommand() override;

  // SdgPasteContext
  bool currentSelection(ODBObjectPtr& object) override;
  ODBObjectPtr rootElement() override;

  afx_msg void OnNew();
  afx_msg void OnDelete();
  afx_msg void OnEditCopy();
  afx_msg void OnEditCut();
  afx_msg void OnEditPaste();
  // The context menu at a point in screen coordinates; what it offers follows the selection.
  void showContextMenu(CPoint screenPoint);
  // Which of New, Delete, Cut, Copy, Paste the menu offers for the selection (false: grayed);
  // false when no menu is shown.
  bool menuState(bool enabled[5]) const;

 protected:
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnSelChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnItemExpanded(NMHDR* header, LRESULT* result);
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  HTREEITEM insertItem(ODBObject* object, bool sdg, HTREEITEM before, bool select);
  void moveSelected(bool down);
  void appendAnnouncedSdg(const OmxSdgPtr& parent, const std::function<void(const OmxSdgPtr&)>& complete);
  // Deletes the item and everything below it with their records and map entries.
  void deleteItemWithRecords(HTREEITEM item);
  void forgetRecords(HTREEITEM item);
  bool hasFocus() const;
  // Copies the panel's current object; false when the clipboard refused the text.
  bool copyToClipboard();
  // Whether the tree shows the parent an inserted object would go under.
  bool showsParentOf(ODBObject* object) const;

  HTREEITEM m_root = nullptr;
  DbManager* m_treeManager = nullptr;
  CSDGDialog* m_panel = nullptr;
  bool m_readOnlyMark = false;
  bool m_longNames = true;
  uint32_t m_rootElementId = 0;
  std::map<ODBObject*, HTREEITEM> m_items;
};
