// Background jobs of a document: one job per document on a thread of its own, while the
// user-interface thread keeps the main window disabled and dispatches its messages.
#pragma once

#include <cstdint>

#include "platform/mfc/afxstr.h"

class CKelEdiXDoc;
class COutputView;
class CProgressBar;

// The progress bar that importProgressCallback steps. Both progress callbacks write to the
// output area of COutputView::jobOutputView.
extern CProgressBar* g_jobProgressBar;

using JobRoutine = unsigned (*)(void* document);

// Runs the routine with the document on a new thread and returns when it has ended.
void runInWorkerThread(CKelEdiXDoc* document, JobRoutine routine);

// The registered message a finished check (wParam 0) or import (wParam 1) posts to the main
// window, lParam the document.
unsigned threadFinishedMessage();

// The jobs. Each reads its input from the document's members and leaves its result there.
unsigned checkLayerJob(void* document);
unsigned checkCategoryJob(void* document);
unsigned checkDatabaseJob(void* document);
unsigned exportContainerJob(void* document);
unsigned exportAllJob(void* document);
unsigned exportPdxJob(void* document);
unsigned importOdxJob(void* document);
unsigned importPdxJob(void* document);

// The object database's import messages into the "Import" channel; without a message, one
// step of g_jobProgressBar with "<n>% complete".
long importProgressCallback(const char16_t* message, long total, long current);
// Shows the "Export" channel cleared, and makes the document's output area the job's.
void showExportChannel(CKelEdiXDoc* document);
void destroyProgressBar(CKelEdiXDoc* document);
