// The SDG page: the SDG tree with a spin control for moving entries, and beside it the content
// panel of the entry selected in the tree (an SDG's caption and SI, or an SD's SI, value, TI).
#pragma once

#include "dialogs/admin/DocumentationCollector.h"
#include "dialogs/admin/SDGTree.h"
#include "editors/DialogBases.h"
#include "editors/text/NameFamilies.h"
#include "platform/mfc/afxcmn.h"

class CSDGDialog : public CSubDialog {
  DECLARE_DYNAMIC(CSDGDialog)
 public:
  static constexpr UINT IDD = 2048;
  static constexpr const char16_t* kHelpTopic = u"Kelmot.chm::/Html/CAB1009A68DA614DA46326F907E488AB.html";

  // The list belongs to the host; owner: the element the Root stands for (its id is kept).
  CSDGDialog(const SdgArray* sdgs, DbManager* manager, bool readOnly, ODBObject* owner = nullptr);
  ~CSDGDialog() override;

  BOOL OnInitDialog() override;
  void enableControls(int) override {}
  void reload(const SdgArray* sdgs, bool readOnly, ODBObject* owner = nullptr);
  // The shown SDG, else the shown SD, else null.
  ODBObjectPtr getCurrentObject() const;

  void onSdgSelected(ODBObject* object) override;
  void onNewCommand() override {}

  CSDGTree& tree() { return m_tree; }
  CSpinButtonCtrl& spin() { return m_spin; }
  CSubDialog* contentPanel() const;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  afx_msg void OnDeltaposSpin(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void initTree();
  void prepareTree();
  void deleteContentPanels();
  void notifySelection();

  DbManager* m_docManager = nullptr;
  CSpinButtonCtrl m_spin;
  CSDGTree m_tree;
  CSubDlgFrame m_sdgFrame;
  CSubDlgFrame m_sdFrame;
  OmxSdgPtr m_currentSdg;
  OmxSdPtr m_currentSd;
  const SdgArray* m_sdgs = nullptr;
  uint32_t m_ownerId = 0;
};

// An SDG's caption (its own, or the one its caption reference names, then read-only) and SI.
// Showing writes nothing: an SDG without caption shows an empty caption panel whose first input
// makes the caption.
class CSdgContentDialog : public CSubDialog, public CVDlgCtrlParent {
  DECLARE_DYNAMIC(CSdgContentDialog)
 public:
  static constexpr UINT IDD = 2948;
  CSdgContentDialog(OmxSdgPtr sdg, bool readOnly, DbManager* manager = nullptr);
  ~CSdgContentDialog() override;
  BOOL OnInitDialog() override;
  void enableControls(int enable) override;
  // The caption panel's creator: the SDG's own caption, made when absent; none while the caption
  // is read-only.
  ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl* control) override;

  bool createdWithReference() const { return m_withReference; }
  bool captionReadOnly() const { return m_captionReadOnly; }
  CSubDialog* captionPanel() const { return m_captionFrame.getSubDialog(); }
  CSiStringEdit<OmxSdg> m_si;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  DECLARE_MESSAGE_MAP()

 private:
  OmxSdgPtr m_sdg;
  OmxSdgCaptionPtr m_caption;
  CSubDlgFrame m_captionFrame;
  CStatic m_origin;
  DbManager* m_docManager = nullptr;
  bool m_withReference = false;
  bool m_captionReadOnly = false;
};

// An SD's SI, text value and TI.
class CSDDialog : public CSubDialog {
  DECLARE_DYNAMIC(CSDDialog)
 public:
  static constexpr UINT IDD = 2050;
  CSDDialog(OmxSdPtr sd, bool readOnly);
  ~CSDDialog() override;
  BOOL OnInitDialog() override;
  void enableControls(int enable) override;

  CContentStringEdit<OmxSd> m_value;
  CSiStringEdit<OmxSd> m_si;
  CTiStringEdit<OmxSd> m_ti;

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  OmxSdPtr m_sd;
};
