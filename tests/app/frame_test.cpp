// The main frame's closing steps and its saved toolbar layout.
#include "tests/app/shell_fixture.h"

#include "app/DynamicMultiDocTemplate.h"
#include "appconfig/profilenames.h"
#include "app/resources/resource.h"

namespace shelltest {

// Documents that answer the frame's close question as told.
inline std::vector<std::string> g_closeLog;
class CRefusingDoc : public CDocument {
  DECLARE_DYNCREATE(CRefusingDoc)
 public:
  BOOL SaveModified() override {
    g_closeLog.push_back(GetTitle().ToUtf8());
    return GetTitle() != u"refuses";
  }
};
IMPLEMENT_DYNCREATE(CRefusingDoc, CDocument)
class CPlainView : public CView {
  DECLARE_DYNCREATE(CPlainView)
};
IMPLEMENT_DYNCREATE(CPlainView, CView)

namespace {

using namespace kelmot::res;

TEST_F(Shell, ClosingStopsAtTheFirstDocumentThatRefuses) {
  ASSERT_TRUE(start());
  auto* t = new CMultiDocTemplate(IDR_EXPERTVIEW, RUNTIME_CLASS(CRefusingDoc), RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CPlainView));
  app_->AddDocTemplate(t);
  for (const char16_t* name : {u"first", u"refuses", u"third"}) {
    CDocument* d = t->OpenDocumentFile(nullptr);
    ASSERT_NE(d, nullptr);
    d->SetTitle(name);
  }
  g_closeLog.clear();
  frame()->SendMessage(WM_CLOSE);
  kelmot::test::pump();
  EXPECT_EQ(g_closeLog, (std::vector<std::string>{"first", "refuses"}));
  EXPECT_EQ(app_->GetOpenDocumentCount(), 2);
  ASSERT_NE(frame(), nullptr);
  EXPECT_TRUE(frame()->GetSafeHwnd() != nullptr);
  // The timer stays off after a refused close.
  EXPECT_FALSE(frame()->hasAutosaveTimer());
}

TEST_F(Shell, ASessionEndThatADocumentRefusesIsRefusedAndLeavesTheFrameOpen) {
  ASSERT_TRUE(start());
  auto* t = new CMultiDocTemplate(IDR_EXPERTVIEW, RUNTIME_CLASS(CRefusingDoc), RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CPlainView));
  app_->AddDocTemplate(t);
  for (const char16_t* name : {u"refuses", u"second"}) {
    CDocument* d = t->OpenDocumentFile(nullptr);
    ASSERT_NE(d, nullptr);
    d->SetTitle(name);
  }
  g_closeLog.clear();
  EXPECT_EQ(frame()->SendMessage(WM_QUERYENDSESSION), FALSE);
  kelmot::test::pump();
  EXPECT_EQ(g_closeLog, (std::vector<std::string>{"refuses"}));
  EXPECT_EQ(app_->GetOpenDocumentCount(), 2);
  ASSERT_NE(frame(), nullptr);
  EXPECT_TRUE(frame()->GetSafeHwnd() != nullptr);

  // Once nothing refuses, the session may end and the frame closes.
  for (POSITION pos = t->GetFirstDocPosition(); pos;) t->GetNextDoc(pos)->SetTitle(u"agrees");
  EXPECT_EQ(frame()->SendMessage(WM_QUERYENDSESSION), TRUE);
  kelmot::test::pump();
  EXPECT_EQ(app_->GetOpenDocumentCount(), 0);
}

TEST_F(Shell, ClosingOnTheStartPageSavesTheRememberedVisibility) {
  ASSERT_TRUE(start());
  frame()->hideStartPage();
  frame()->ShowControlBar(frame()->getToolbar(IDR_TB_WIZARD), FALSE, FALSE);
  frame()->showStartPage();
  frame()->SendMessage(WM_CLOSE);
  kelmot::test::pump();
  CDockState state;
  state.LoadState(kelmot::names::BarsToolbarsToolbar);
  int seen = 0;
  for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i) {
    auto* info = static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]);
    if (info->m_nBarID == IDR_TB_WIZARD) {
      EXPECT_FALSE(info->m_bVisible);
      ++seen;
    }
    if (info->m_nBarID == IDR_TB_STANDARD) {
      EXPECT_TRUE(info->m_bVisible);
      ++seen;
    }
  }
  EXPECT_EQ(seen, 2);
  // The next start shows the bars as they were once a document opens.
  stop();
  ASSERT_TRUE(start());
  EXPECT_EQ(frame()->barVisibility().at(IDR_TB_WIZARD), 0);
  EXPECT_EQ(frame()->barVisibility().at(IDR_TB_STANDARD), 1);
}

TEST_F(Shell, ASavedLayoutNamingAnUnknownBarKeepsTheDefaultDocking) {
  ASSERT_TRUE(start());
  {
    CDockState state;
    frame()->GetDockState(state);
    // Standard moves to the bottom in the saved layout, next to a bar this frame does not have.
    for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i) {
      auto* info = static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]);
      if (info->m_nBarID == IDR_TB_STANDARD) info->m_nDockBarID = AFX_IDW_DOCKBAR_BOTTOM;
    }
    auto* unknown = new CControlBarInfo;
    unknown->m_nBarID = 399;
    state.m_arrBarInfo.Add(unknown);
    state.SaveState(kelmot::names::BarsToolbarsToolbar);
  }
  stop();
  ASSERT_TRUE(start());
  frame()->hideStartPage();
  kelmot::test::pump();
  for (UINT id = kFirstToolbar; id <= kLastToolbar; ++id) EXPECT_EQ(frame()->getToolbar(id)->GetDockBarID(), AFX_IDW_DOCKBAR_TOP) << id;
  CRect a, b;
  frame()->getToolbar(IDR_TB_STANDARD)->GetWindowRect(&a);
  frame()->getToolbar(IDR_TB_EDIT)->GetWindowRect(&b);
  EXPECT_LT(a.left, b.left);
}


TEST_F(Shell, ADatabaseOpenInEitherViewIsFoundByCaseAndByCanonicalPath) {
  ASSERT_TRUE(start());
  auto* expert = new CDynamicMultiDocTemplate(IDR_EXPERTVIEW, RUNTIME_CLASS(CRefusingDoc), RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CPlainView));
  auto* ecu = new CDynamicMultiDocTemplate(IDR_ECUVIEW, RUNTIME_CLASS(CRefusingDoc), RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CPlainView));
  app_->AddDocTemplate(expert);
  app_->AddDocTemplate(ecu);
  app_->m_expertViewTemplate = expert;
  app_->m_ecuViewTemplate = ecu;
  QString a = path("Data/A.qyd"), b = path("Data/b.qyd");
  writeFile(a, "x");
  writeFile(b, "x");
  QFile::link(b, path("link.qyd"));
  expert->OpenDocumentFile(nullptr)->SetPathName(CString::FromUtf8(a.toStdString()), FALSE);
  ecu->OpenDocumentFile(nullptr)->SetPathName(CString::FromUtf8(b.toStdString()), FALSE);
  EXPECT_TRUE(app_->isDatabaseOpen(CString::FromUtf8(a.toStdString())));
  EXPECT_TRUE(app_->isDatabaseOpen(CString::FromUtf8(path("data/a.QYD").toStdString())));
  EXPECT_TRUE(app_->isDatabaseOpen(CString::FromUtf8(path("link.qyd").toStdString())));
  EXPECT_TRUE(app_->isDatabaseOpen(CString::FromUtf8(path("Data/../Data/b.qyd").toStdString())));
  EXPECT_FALSE(app_->isDatabaseOpen(CString::FromUtf8(path("Data/c.qyd").toStdString())));
  EXPECT_FALSE(app_->isDatabaseOpen(u""));
  // A second open is refused with the message; no document is added.
  kelmot::test::PromptScript script;
  script.messageBox(u"is already open!");
  EXPECT_EQ(app_->OpenDocumentFile(CString::FromUtf8(path("link.qyd").toStdString()), false), nullptr);
  EXPECT_EQ(app_->GetOpenDocumentCount(), 2);
}

}  // namespace
}  // namespace shelltest
