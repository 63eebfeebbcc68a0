#include "app/DynamicMultiDocTemplate.h"

#include <cstring>

#include "platform/mfc/afxframe.h"

IMPLEMENT_DYNAMIC(CDynamicMultiDocTemplate, CMultiDocTemplate)

CDynamicMultiDocTemplate::CDynamicMultiDocTemplate(UINT id, CRuntimeClass* doc, CRuntimeClass* frame, CRuntimeClass* view)
    : CMultiDocTemplate(id, doc, frame, view) {}

bool CDynamicMultiDocTemplate::isEcuViewTemplate() const {
  return m_pFrameClass && std::strcmp(m_pFrameClass->m_lpszClassName, "CECUViewFrame") == 0;
}

CDocument* CDynamicMultiDocTemplate::OpenDocumentFile(LPCTSTR path, BOOL visible) {
  if (!isEcuViewTemplate()) return CMultiDocTemplate::OpenDocumentFile(path, visible);
  CDocument* doc = CreateNewDocument();
  if (!doc) {
    AfxMessageBox(u"Failed to create empty document.", MB_ICONEXCLAMATION);
    return nullptr;
  }
  const BOOL autoDelete = doc->m_bAutoDelete;
  doc->m_bAutoDelete = FALSE;
  auto discard = [this, doc] {
    RemoveDocument(doc);
    delete doc;
  };
  if (path) {
    CWaitCursor wait;
    if (!doc->OnOpenDocument(path)) {
      discard();
      return nullptr;
    }
    doc->SetPathName(path, TRUE);
  } else {
    SetDefaultTitle(doc);
    if (!visible) doc->m_bEmbedded = TRUE;
    if (!doc->OnNewDocument()) {
      discard();
      return nullptr;
    }
    ++m_nUntitledCount;
  }
  CFrameWnd* frame = CreateNewFrame(doc, nullptr);
  doc->m_bAutoDelete = autoDelete;
  if (!frame) {
    discard();
    return nullptr;
  }
  InitialUpdateFrame(frame, doc, visible);
  return doc;
}
