// The output area: six channels of coloured lines. Lines may be added from any thread; they
// are queued under a lock and stored by the user-interface thread.
#pragma once

#include <map>
#include <string>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "platform/bramkit/Bramkit.h"
#include "platform/mfc/afxwin.h"
#include "platform/pavlet/fastview.h"

class CChildFrame;
class CECUViewFrame;

class COutputLine {
public:
    COutputLine() = default;
    // Sets text and channel and applies the colour rule.
    COutputLine(LPCTSTR text, int channel);
    CString m_text;
    int m_channel = -1;               // -1: the channel shown when the line is stored
    COLORREF m_background = 0xFFFFFF;
    COLORREF m_textColor = 0;
};

using COutputLineList = std::list<COutputLine*>;

// Channels by number; the numbers are the tab indices.
enum : int { kOutputInfo = 0, kOutputImport = 1, kOutputExport = 2, kOutputConsistency = 3,
             kOutputFind = 4, kOutputInterpretation = 5, kOutputChannelCount = 6 };

// The line that follows a check's findings once the database changed after the check.
inline constexpr const char16_t* kConsistencyOutOfDate =
    u"The data has changed since this check: its results may be out of date.";

// The registered message a worker posts; registered at start-up.
UINT outputViewAddLineMessage();

// The base draws the lines, owns the tabs, the per-channel display state, the selection,
// scrolling and copying; this view owns the lines and feeds them to it.
class COutputView : public CFastTabbedView {
    DECLARE_DYNCREATE(COutputView)
public:
    COutputView();
    ~COutputView() override;

    static const char16_t* const kChannelNames[kOutputChannelCount];
    static constexpr UINT_PTR kFlushTimer = 4711;
    static constexpr size_t kFlushSlice = 4096;   // lines stored per timer tick

    // ---- any thread
    void addLine(LPCTSTR text, int channel);
    void queueLine(COutputLine* line);

    // ---- user-interface thread (from another thread the call is carried over to it)
    // With an owner (the path of a database) the channel's new lines are that database's: put
    // aside while another database's frame is active (the Import channel; Find and Consistency
    // name theirs in their first line).
    void clearChannel(int channel, bool show, const CString& owner = CString());
    void selectChannel(int channel);
    int getLineCount(int channel);
    COutputLineList* getChannelLines(int channel);
    void setConsistencyLines(const COutputLineList& lines);
    // Shows the filter dialog; after OK the Consistency channel shows only the messages of
    // the rules ticked there.
    void applyCheckFilter();
    void resetCheckFilter();
    // The filter behind applyCheckFilter, once its dialog gave the keys: the Consistency
    // channel shows only the saved messages that contain a key.
    void filterConsistencyLines(const std::vector<CString>& keys);
    bool isFiltered() const { return m_filtered; }
    // The results shown are those of the database at that path: the Find and Consistency channels
    // of another open database (their first line names it) are put aside, and that database's own
    // come back. The frames call it as they become the active one.
    void showResultsOfDocument(const CString& path);
    // The database at from is at to now (a Save As): its results, shown or put aside, are
    // known by the new path, and the Find and Consistency channels' first line names it.
    void renameDatabase(const CString& from, const CString& to);
    // A check of the database at path ended with its undo and redo counts so; checkStillCurrent
    // marks its findings with kConsistencyOutOfDate, once, when the counts are no longer so.
    void noteCheckedSteps(const CString& path, uint32_t undoCount, uint32_t redoCount);
    // The findings of that document's check whose element does not exist (any more: an undo took
    // it) leave its Consistency lines, shown, saved for the filter or set aside.
    void dropFindingsOfGoneElements(const CString& path, const std::function<bool(const CString& elementPath)>& exists);
    void checkStillCurrent(const CString& path, uint32_t undoCount, uint32_t redoCount);
    void setActiveChildFrame(CChildFrame* frame) { m_activeChildFrame = frame; m_activeEcuViewFrame = nullptr; }
    void setActiveEcuViewFrame(CECUViewFrame* frame) { m_activeEcuViewFrame = frame; m_activeChildFrame = nullptr; }
    CChildFrame* getActiveChildFrame() const { return m_activeChildFrame; }
    // Every output view that navigates into the frame forgets it (called as a frame goes).
    static void forgetFrame(const CChildFrame* frame);
    static void forgetFrame(const CECUViewFrame* frame);
    static bool isAdminDataReference(LPCTSTR text);
    static constexpr const char16_t* kHelpTopic = u"Kelmot.chm::/Html/69B88C9695A1B04C82780C6D8BF0DFCE.html";
    // Goes to the object a line names; false when the caller may try another line.
    bool navigateFromLine(LPCTSTR text);
    // Enter navigates from the selected line; F4 and Shift+F4 step through "Error" and
    // "Warning" lines of the channel shown and navigate from the one found.
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    // The bar's pre-translation hands over a key-down bound for any window inside it.
    void takeKeyFromBar(const MSG& msg);
    void stepToMessage(bool backwards);
    // A double click on a line: that line, else its neighbours (forwards, or backwards from an
    // indented continuation line) until one leads somewhere.
    void navigateFromClickedLine(int line);
    int getSelectedLine();
    // Selects a line of the channel shown (-1: none).
    void selectLine(int line, bool scroll = false);
    CString getLineText(int channel, int line) const;
    // The object path a line names ("" when none).
    static CString pathOfLine(const CString& line);

    // The channel in front (the remembered one before the window is initialised).
    int getCurrentChannel() const;
    // Creates the six tabs once; publishes the view as the process-wide output view.
    virtual void OnInitialUpdate();
    BOOL CreateView(CWnd* parent, UINT id);
    // Stores every queued line now (user-interface thread).
    void flush();

    static COutputView* jobOutputView();
    // The output area a job's progress callbacks write to from now on.
    static void setJobOutputView(COutputView* view);

    bool getLineData(int line, CFastViewLineData& data, int channel) override;

protected:
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnAddLineMessage(WPARAM, LPARAM);
    afx_msg LRESULT OnCallOnUiThread(WPARAM, LPARAM);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    // A menu with "Copy" for the selected line.
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg LRESULT OnKeyDownMessage(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()
    friend class COutputViewBar;

private:
    void startFlushTimer();
    void storeLine(COutputLine* line, std::vector<bool>& touched);
    // Stores up to limit queued lines; true when nothing is left.
    bool storeQueued(size_t limit);
    void showChannel(int channel);
    // The base shows channels only once the window exists and is initialised.
    bool tabsReady() const { return m_initialised && m_hWnd; }
    bool onUiThread() const;
    // A document whose path is the first line of the channel shown becomes the target.
    void matchDocumentOfChannel();
    template <class Frame> Frame* frameAmongParents() const;
    // Runs fn on the user-interface thread and waits for it (without holding the queue lock).
    void runOnUiThread(const std::function<void()>& fn);
    void clearChannelHere(int channel, bool show, const std::u16string& owner);

    COutputLineList m_lines[7];
    std::vector<COutputLine*> m_pending;   // guarded by m_lock
    // Lines taken from the queue and not stored yet (user-interface thread only).
    std::vector<COutputLine*> m_backlog;
    size_t m_backlogPos = 0;
    Bramkit::Semaphore m_lock;
    std::atomic<bool> m_messagePosted{false};
    bool m_flushTimerSet = false;
    CChildFrame* m_activeChildFrame = nullptr;
    CECUViewFrame* m_activeEcuViewFrame = nullptr;
    int m_currentChannel = 0;   // the channel shown until the tabs are ready
    bool m_initialised = false;
    bool m_filtered = false;
    MSG m_barKey{};
    bool m_barKeyPending = false;
    COutputLineList m_savedConsistency;
    // The results of databases not shown, by the database's path.
    struct SetAside {
        COutputLineList find, consistency, savedConsistency, import;
        bool filtered = false;
    };
    std::map<std::u16string, SetAside> m_setAside;
    // The database the Import channel's lines belong to (empty: none named).
    std::u16string m_importOwner;
    // Per database path: the undo and redo counts its last check ended with.
    std::map<std::u16string, std::pair<uint32_t, uint32_t>> m_checkedSteps;
};
