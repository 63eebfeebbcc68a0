/*
 * Opens a database document in one of two orders. The Expert-View template uses the framework's;
 * for the ECU-View, OpenDocumentFile creates the document, loads it and then makes the frame, with
 * discard clearing up after a failed step.
 */
#include "app/DynamicMultiDocTemplate.h"

#include <cstring>

#include "document/KelEdiXDoc.h"
#include "hub/DbManager.h"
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
  // Auto-delete would let a view that closes during a failed frame creation delete the document
  // under this method; discard decides about it instead.
  doc->m_bAutoDelete = FALSE;
  auto discard = [this, doc] {
    // A database still open goes through the document's ordinary save question; when the
    // author keeps it, the document stays in the Expert-View instead of losing its changes.
    if (auto* kel = dynamic_cast<CKelEdiXDoc*>(doc)) {
      DbManager* manager = kel->getDbManager();
      if (manager && manager->getDatabase() && !kel->closeDatabase(false, true)) {
        // The document lives on in the Expert-View, so closing its last view must delete it;
        // OpenDocumentFile still returns null.
        doc->m_bAutoDelete = TRUE;
        kel->openExpertViewFrame(false);
        return;
      }
    }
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
    // Counted after success, so a failed attempt uses up no number for default titles.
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
