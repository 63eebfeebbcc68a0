// A fast view of text lines in channels: the derived view owns the lines and hands out one
// line at a time (getLineData); this view keeps the per-channel display state, the selected
// line, scrolling, painting and copying. CFastTabbedView adds one tab per channel.
#pragma once

#include <map>
#include <vector>

#include "platform/mfc/afxwin.h"

struct CFastViewLineData {
  int valid = 0;
  CString text;
  COLORREF textColor = 0x000000;
  COLORREF backColor = 0xFFFFFF;
};

// Display state of one channel.
struct CFastViewChannel {
  enum : UINT { Shown = 0x001, FollowSelection = 0x100 };
  int number = 0;
  // Shown: the channel has lines to show. FollowSelection: a new selection is scrolled into
  // view even when the caller does not ask for it.
  UINT flags = Shown;
  int lineLimit = 0x7FFFFFFF;  // lines beyond are not shown
  int lineLength = 2048;       // characters of the longest line: the horizontal range
  int lineCount = 0;
  int selLine = -1;
  int topLine = 0;
  int leftColumn = 0;
};

class CFastView : public CWnd {
  DECLARE_DYNAMIC(CFastView)
 public:
  CFastView();
  ~CFastView() override;

  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // The display state of a channel (-1: the current one); made on first use.
  CFastViewChannel* GetChannel(int channel = -1);
  int GetCurrentChannel() const { return m_current; }
  virtual void SetCurrentChannel(int channel);
  // Forgets the channel's lines (its line count becomes 0) and its selection.
  void Clear(int channel = -1);
  // Selects a line of the current channel; with scroll, or when the channel follows its
  // selection, the line is brought into view.
  void ChangeSelLine(int line, bool scroll = false);
  void DeSelLine();
  int GetSelLine() const;
  CString GetSelLineText();
  void EnsureVisible(int line);
  void UpdateVScroll(int channel = -1);
  void UpdateLayout();
  // The line under a client y coordinate, or -1.
  int LineFromMousePosition(int y) const;
  int GetLineHeight() const { return m_lineHeight; }
  int GetVisibleLineCount() const;

  // Copies the selected line to the clipboard.
  void OnEditCopy();
  // Arrows, Page Up/Down, Ctrl+Home/End move the selection; other keys get the default.
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

  // The derived view's lines; false when the line does not exist.
  virtual bool getLineData(int line, CFastViewLineData& data, int channel);

 protected:
  virtual RECT linesRect() const;
  void scrollTo(int topLine);
  void scrollColumnTo(int column);
  int visibleColumns() const;

  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);

  std::map<int, CFastViewChannel> m_channels;
  int m_current = 0;
  int m_lineHeight = 17;
  int m_charWidth = 7;

  DECLARE_MESSAGE_MAP()
};

// The tab strip of CFastTabbedView: answers TCM_GETCURSEL, TCM_SETCURSEL (silent, as on
// Windows) and TCM_GETITEMCOUNT, and tells its parent TCN_SELCHANGE when the user picks a tab.
class CFastTabStrip : public CWnd {
  DECLARE_DYNAMIC(CFastTabStrip)
 public:
  int AddTab(LPCTSTR text);
  int GetCurSel() const { return m_cur; }
  int SetCurSel(int tab);
  int GetItemCount() const { return static_cast<int>(m_texts.size()); }
  CString GetItemText(int tab) const;
  RECT GetItemRect(int tab) const;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  std::vector<CString> m_texts;
  int m_cur = -1;

  DECLARE_MESSAGE_MAP()
};

class CFastTabbedView : public CFastView {
  DECLARE_DYNAMIC(CFastTabbedView)
 public:
  CFastTabbedView();
  // Adds a tab for a channel (-1: the tab's own index); returns the tab index.
  int AddTab(LPCTSTR text, int channel = -1);
  // Shows a tab and its channel.
  void SetCurrentTab(int tab);
  int GetCurrentTab() const { return m_tabs.GetCurSel(); }
  int GetTabCount() const { return m_tabs.GetItemCount(); }
  int GetTabChannel(int tab) const;
  CFastTabStrip& GetTabCtrl() { return m_tabs; }

 protected:
  RECT linesRect() const override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  void createTabs();

  CFastTabStrip m_tabs;
  std::vector<int> m_tabChannels;
  int m_tabHeight = 22;

  DECLARE_MESSAGE_MAP()
};
