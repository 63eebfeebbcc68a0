// The one prompter: every message box, modal dialog and file dialog goes through it. In normal
// runs it shows them; a test installs a script that answers them; the hidden mode (serving an
// automation client) answers with the safe default, shows nothing and writes the text to the
// output sink. Prompts from worker threads are carried to the user-interface thread.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "platform/mfc/afxwin.h"

enum class AfxPromptKind { MessageBox, ModalDialog, FileOpen, FileSave, Folder, Color, Font };

struct AfxPromptRequest {
  AfxPromptKind kind = AfxPromptKind::MessageBox;
  CString text;       // message text
  CString caption;
  UINT type = MB_OK;  // MB_ flags of a message box
  UINT templateId = 0;
  CDialog* dialog = nullptr;
  CString className;  // run-time class name of the dialog
  // File dialogs.
  CString initialDir;
  CString fileName;
  CString filter;     // "Text (*.txt)|*.txt|All (*.*)|*.*||"
  CString defExt;
  CString okText;     // the OK button's text, when not the default
  DWORD flags = 0;
  // An extra drop-down below the file-type list: its label, its texts and the one selected.
  CString choiceLabel;
  std::vector<CString> choices;
  int choiceSelected = 0;
  // Colour and font dialogs: what they open on.
  COLORREF color = 0;
  COLORREF* customColors = nullptr;  // 16 entries, kept by the caller
  LOGFONT font{};
};

struct AfxPromptAnswer {
  int result = IDCANCEL;
  std::vector<CString> paths;
  COLORREF color = 0;  // the colour or font chosen
  LOGFONT font{};
  CString choice;      // the text of the extra drop-down when the dialog ended
};

class CPrompter {
 public:
  virtual ~CPrompter() = default;
  virtual void Prompt(const AfxPromptRequest& request, AfxPromptAnswer& answer) = 0;
};

enum class AfxPromptMode { Normal, Hidden, Script };

// One scripted answer. An empty match takes any prompt of the kind; otherwise the text (or the
// caption, or the dialog's class name) must contain it. For a modal dialog, onDialog runs
// inside the dialog's loop once OnInitDialog is done and gives the result.
struct AfxPromptStep {
  AfxPromptKind kind = AfxPromptKind::MessageBox;
  CString match;
  UINT templateId = 0;
  int answer = IDOK;
  std::function<int(CDialog&)> onDialog;
  std::vector<CString> paths;
  COLORREF color = 0;
  LOGFONT font{};
  // A file dialog's extra drop-down: the text chosen (empty keeps the selected one).
  CString choice;
};

AfxPromptMode AfxGetPromptMode();
void AfxSetPromptMode(AfxPromptMode mode);
// Replaces the prompter of the normal mode (null restores the built-in one).
void AfxSetPrompter(CPrompter* prompter);
// Where the hidden mode writes its texts (the output area); null writes to standard error.
void AfxSetHiddenOutput(std::function<void(const CString&)> sink);

// Script mode: the queue of expected prompts.
void AfxPromptScriptClear();
void AfxPromptScriptAdd(const AfxPromptStep& step);
size_t AfxPromptScriptRemaining();
// Called for a prompt the script did not expect (after it was answered with the safe default).
void AfxSetUnexpectedPromptHandler(std::function<void(const AfxPromptRequest&)> handler);
// Every prompt seen so far in script mode, as "kind: text".
const std::vector<CString>& AfxPromptLog();

// Runs a request through the current mode (used by AfxMessageBox, DoModal, CFileDialog).
void AfxRunPrompt(const AfxPromptRequest& request, AfxPromptAnswer& answer);
// The safe default answer of a message box type: Cancel, No or Abort where offered.
int AfxSafeMessageBoxAnswer(UINT type);

// Tests pick the command of a pop-up menu while it is open (0 closes it); null: the user picks.
void AfxSetPopupMenuChooser(std::function<UINT(CMenu*)> chooser);

constexpr DWORD OFN_READONLY = 0x1, OFN_OVERWRITEPROMPT = 0x2, OFN_HIDEREADONLY = 0x4,
                OFN_NOCHANGEDIR = 0x8, OFN_ALLOWMULTISELECT = 0x200, OFN_PATHMUSTEXIST = 0x800,
                OFN_FILEMUSTEXIST = 0x1000, OFN_CREATEPROMPT = 0x2000, OFN_EXPLORER = 0x80000,
                OFN_ENABLESIZING = 0x800000;

// The common file dialog through the prompter.
class CFileDialog : public CCmdTarget {
 public:
  CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
              DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
              CWnd* pParentWnd = nullptr);
  virtual INT_PTR DoModal();
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  CString GetFolderPath() const;
  int GetPathCount() const { return static_cast<int>(m_paths.size()); }
  CString GetPathAt(int i) const { return m_paths[static_cast<size_t>(i)]; }
  struct {
    DWORD Flags;
    LPCTSTR lpstrInitialDir;
    LPCTSTR lpstrTitle;
    DWORD nFilterIndex;
  } m_ofn{};
  CString m_initialDir;
  CString m_title;
  CString m_okText;
  // Adds a drop-down with a label below the file-type list (the dialog is then not the
  // desktop's own); GetChoiceText gives the text it showed when the dialog ended.
  void AddChoice(LPCTSTR label, const std::vector<CString>& texts, int selected = 0);
  CString GetChoiceText() const { return m_choice; }

 protected:
  BOOL m_bOpen;
  CString m_choiceLabel, m_choice;
  std::vector<CString> m_choices;
  int m_choiceSelected = 0;
  CString m_defExt, m_fileName, m_filter;
  std::vector<CString> m_paths;
};


