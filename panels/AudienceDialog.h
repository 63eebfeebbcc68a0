// The audience panel of the elements that own an AUDIENCE (its five flags, the choice between
// enabled and disabled additional audiences and the list of the referenced ones), and the page
// of an ADDITIONAL-AUDIENCE.
#pragma once

#include "editors/DbCheckBox.h"
#include "lists/GridInstances.h"
#include "panels/AudienceKindChoice.h"
#include "panels/ElementPage.h"
#include "panels/PanelGrids.h"

class CSnLnDescSubDlg;

// Columns 1 and 2 edit the additional audience's long name, 3 its description.
using CAudienceReferenceList = CPartCellsGrid<CAdditionalAudienceListControl, namedParamCell>;

class CAudienceDialog : public CSubDialog {
  DECLARE_DYNAMIC(CAudienceDialog)
 public:
  static constexpr const char16_t* kHelpTopic = u"Kelmot.chm::/Html/C918BA179404A54CA7DCDE62F2EC88D1.html";

  // The audience lives with its owner; the panel holds no reference of its own.
  CAudienceDialog(ODBObject* audience, bool readOnly);

  BOOL OnInitDialog() override;
  void enableControls(int) override {}
  // Option items and item values show only the list.
  void showAdditionalAudiencesOnly();

  void onNewCommand() override;
  void onDeleteCommand() override;

  CAudienceKindCombo m_mode;
  CIsSupplierCheckBoxV<OmxAudience> m_supplier;
  CIsDevelopmentCheckBoxV<OmxAudience> m_development;
  CIsManufacturingCheckBoxV<OmxAudience> m_manufacturing;
  CIsAftersalesCheckBoxV<OmxAudience> m_aftersales;
  CIsAftermarketCheckBoxV<OmxAudience> m_aftermarket;
  CAudienceReferenceList m_audiences;

 protected:
  bool isWritable();
  void commitStep();
  afx_msg void OnSelchangeMode();
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

  ODBObject* m_audience = nullptr;
};

class CAdditionalAudienceDialog : public CElementPage {
  DECLARE_DYNAMIC(CAdditionalAudienceDialog)
 public:
  static constexpr const char16_t* kHelpTopic = u"Kelmot.chm::/Html/5927AC89810AB94494798915A910E5CC.html";

  explicit CAdditionalAudienceDialog(const PropertyPageArgs& args);
  CSnLnDescSubDlg* namePanel() const;
  CSubDlgFrame m_nameFrame;

 protected:
  void initPage() override;
};
