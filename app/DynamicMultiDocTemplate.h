// The document template of both views. For the ECU-View (frame class "CECUViewFrame") the
// database is opened before its frame is made, so the frame is built on an open database and a
// failed open leaves neither document nor frame behind.
#pragma once

#include "platform/mfc/afxdocview.h"

class CDynamicMultiDocTemplate : public CMultiDocTemplate {
  DECLARE_DYNAMIC(CDynamicMultiDocTemplate)
 public:
  CDynamicMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass);
  CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
  bool isEcuViewTemplate() const;
};
