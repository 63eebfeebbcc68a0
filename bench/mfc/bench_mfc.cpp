// Speed of the window layer: filling a report list and a tree, and message dispatch through a
// five-deep message-map chain. One line per figure.
#include <QtWidgets>
#include <chrono>
#include <cstdio>

#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxwin.h"

namespace {

// A number above WM_USER lies outside the range of the system's own messages, so window management
// traffic does not reach OnBench and add to the hits.
constexpr UINT WM_BENCH = WM_USER + 77;

// The bottom of the chain and the one level whose map has an entry for WM_BENCH. A message sent to
// an L5 finds no match in the maps of L5, L4, L3 and L2, so its lookup has to reach this one.
class L1 : public CWnd {
 public:
  long long hits = 0;

 protected:
  afx_msg void OnSize(UINT, int, int) {}
  // The sender passes 1 as w, so the sum is the number of messages that arrived.
  afx_msg LRESULT OnBench(WPARAM w, LPARAM) {
    hits += static_cast<long long>(w);
    return 1;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(L1, CWnd)
  ON_WM_SIZE()
  ON_MESSAGE(WM_BENCH, OnBench)
END_MESSAGE_MAP()

#define BENCH_LEVEL(name, base)                 \
  class name : public base {                    \
   protected:                                   \
    afx_msg void OnTimer(UINT_PTR) {}           \
    afx_msg void OnPaint() { Default(); }       \
    afx_msg void OnLButtonDown(UINT, CPoint) {} \
    DECLARE_MESSAGE_MAP()                       \
  };                                            \
  BEGIN_MESSAGE_MAP(name, base)                 \
    ON_WM_TIMER()                               \
    ON_WM_PAINT()                               \
    ON_WM_LBUTTONDOWN()                         \
  END_MESSAGE_MAP()

BENCH_LEVEL(L2, L1)
BENCH_LEVEL(L3, L2)
BENCH_LEVEL(L4, L3)
BENCH_LEVEL(L5, L4)

double seconds(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

}  // namespace

int main(int argc, char** argv) {
  // The platform plugin is chosen when QApplication is constructed, so the default must be set
  // before it. A value already in the environment wins.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  // Declared before the controls because locals are destroyed in reverse order: the children go
  // before their parent window.
  CWnd frame;
  frame.CreateEx(0, nullptr, u"bench", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0);

  CListCtrl list;
  list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 780, 580), &frame, 1);
  for (int c = 0; c < 5; ++c) list.InsertColumn(c, u"Column", LVCFMT_LEFT, 120);
  const int rows = 100000;
  auto t0 = std::chrono::steady_clock::now();
  // Redraw is off during the inserts. Turning it on again and processing the events stay inside
  // the timed span, so the figure covers the update after the fill too.
  list.SetRedraw(FALSE);
  char16_t buf[32];
  for (int i = 0; i < rows; ++i) {
    int n = 0;
    // Digits come out lowest first, so 120 becomes "021". The test for n == 0 lets the value 0
    // still give one digit.
    for (int v = i; n == 0 || v; v /= 10) buf[n++] = static_cast<char16_t>(u'0' + v % 10);
    buf[n] = 0;
    int r = list.InsertItem(i, buf);
    for (int c = 1; c < 5; ++c) list.SetItemText(r, c, buf);
    list.SetItemData(r, static_cast<DWORD_PTR>(i));
  }
  list.SetRedraw(TRUE);
  QCoreApplication::processEvents();
  std::printf("list: %d rows x 5 columns filled in %.3f s\n", rows, seconds(t0));

  CTreeCtrl tree;
  tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, CRect(0, 0, 780, 580), &frame, 2);
  t0 = std::chrono::steady_clock::now();
  tree.SetRedraw(FALSE);
  // 1,000 parents with 99 children each: 100,000 items.
  for (int p = 0; p < 1000; ++p) {
    HTREEITEM parent = tree.InsertItem(u"parent", TVI_ROOT, TVI_LAST);
    for (int c = 0; c < 99; ++c) tree.InsertItem(u"child item", parent, TVI_LAST);
  }
  tree.SetRedraw(TRUE);
  QCoreApplication::processEvents();
  std::printf("tree: %u items inserted in %.3f s\n", tree.GetCount(), seconds(t0));

  L5 deep;
  deep.Create(nullptr, u"", WS_CHILD, CRect(0, 0, 10, 10), &frame, 3);
  const int sends = 2000000;
  t0 = std::chrono::steady_clock::now();
  // With a wParam of 1, hits ends at 2,000,000 if each send was handled.
  for (int i = 0; i < sends; ++i) deep.SendMessage(WM_BENCH, 1, 0);
  double s = seconds(t0);
  std::printf("SendMessage through a 5-deep message-map chain: %.1f ns per message (%lld handled)\n",
              s * 1e9 / sends, deep.hits);
  return 0;
}
