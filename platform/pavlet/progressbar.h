// A progress bar with a text, shown in the main window's status bar while the object lives.
// Any thread may step it (long jobs run on workers); the display follows on the user-interface
// thread. Without a main window the bar only counts.
#pragma once

#include <memory>
#include <mutex>

#include "platform/mfc/afxstr.h"

class CProgressBar {
 public:
  CProgressBar();
  // size: the bar's width in percent of the status bar; maxValue: the upper end of the range.
  CProgressBar(LPCTSTR text, int size = 100, int maxValue = 100, BOOL bSmooth = FALSE,
               int nPane = 0);
  ~CProgressBar();
  CProgressBar(const CProgressBar&) = delete;
  CProgressBar& operator=(const CProgressBar&) = delete;

  BOOL Create(LPCTSTR text, int size = 100, int maxValue = 100, BOOL bSmooth = FALSE,
              int nPane = 0);
  void SetRange(int lower, int upper, int step = 1);
  void GetRange(int& lower, int& upper) const;
  // Positions stay inside the range; each returns the position before.
  int SetPos(int pos);
  int OffsetPos(int delta);
  int SetStep(int step);
  int StepIt();
  int GetPos() const;
  void SetText(LPCTSTR text);
  CString GetText() const;
  void SetSize(int percent);
  // Empties the text and sets the position back to the start.
  void Clear();
  BOOL IsShown() const;

 private:
  struct Display;
  int setPosLocked(int pos);
  void update();
  mutable std::mutex m_lock;
  int m_lower = 0, m_upper = 100, m_pos = 0, m_step = 1, m_size = 100;
  CString m_text;
  std::unique_ptr<Display> m_display;
};
