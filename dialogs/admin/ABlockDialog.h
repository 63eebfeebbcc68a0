// The page of an A-block of a PDX catalog: its names, update status, category and files.
#pragma once

#include "editors/choice/ChoiceFamilies.h"
#include "editors/text/AttributeFamilies.h"
#include "lists/GridInstances.h"
#include "panels/ElementPage.h"

class CSnLnDescSubDlg;

// The base class drives the page through the protected overrides, which supply its one list and
// carry out new and remove on the A-block.
class CABlockDialog : public CElementPage {
  DECLARE_DYNAMIC(CABlockDialog)
 public:
  static constexpr const char16_t* kHelpTopic = u"Kelmot.chm::/Html/F5AAF9744ADAEA4BAB9B19209CE22887.html";

  explicit CABlockDialog(const PropertyPageArgs& args);

  void onObjectInserted(ODBObject* object) override;

  // Null until initPage has run.
  CSnLnDescSubDlg* namePanel() const;
  CSubDlgFrame m_nameFrame;
  CFilesControl m_files;
  // This editor and the next are bound to the same A-block in initPage.
  CCategoryStringEdit<OmxAblock> m_category;
  COmxUpdStatusUpdCombo<OmxAblock> m_updStatus;

 protected:
  void initPage() override;
  // Further lists would require newInList and removeRowObject to look at their list argument,
  // which they now ignore.
  std::vector<CEditListControl*> pageLists() override { return {&m_files}; }
  void newInList(CEditListControl& list) override;
  void removeRowObject(CEditListControl& list, ODBObject* object) override;
};
