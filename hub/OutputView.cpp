/*
 * Collects text lines from any thread, keeps them per channel and leads from a line to the element
 * it names. A line goes from addLine into a locked queue and then, by a posted message and a timer
 * or at once by flush, into its channel's list, from which getLineData serves the display. The
 * lists belong to the user-interface thread, and runOnUiThread takes other callers there. A
 * results list is tied to its database by its first line, the path, or for imports by a stored
 * owner; setting aside, renaming and marking as out of date depend on that tie.
 */
#include "hub/OutputView.h"

#include <algorithm>
#include <optional>
#include <set>

#include "hub/DbDocumentOps.h"
#include "hub/DbManager.h"
#include "hub/NavigatorTrees.h"
#include "hub/OutputCheckFilter.h"
#include "platform/mfc/afxdocview.h"
#include "platform/pavlet/redrawstopper.h"

namespace {

const UINT g_addLineMessage = RegisterWindowMessage(u"COutputView::addLineMessage");
// To be sent, not posted: its lParam points to a function object that is sure to live only while
// the sender waits.
constexpr UINT kCallOnUiThread = WM_USER + 0x4712;
// The view initialised last, unless setJobOutputView chose another; that view's destructor resets
// it.
COutputView* g_jobOutputView = nullptr;

bool startsWith(const CString& text, const char16_t* prefix) {
    const std::u16string_view t(text.GetString(), static_cast<size_t>(text.GetLength()));
    const std::u16string_view p(prefix);
    return t.size() >= p.size() && t.compare(0, p.size(), p) == 0;
}

bool startsWithBlanks(const CString& t) { return startsWith(t, u"    "); }

bool isErrorLine(const CString& t) { return startsWith(t, u"Error") || startsWith(t, u"Fatal Error"); }

// A new record with the text, channel and colours of another.
COutputLine* copyOf(const COutputLine* l) {
    // Each list owns its records, so a line that is to stand in two lists needs a copy; a shared
    // pointer would be deleted twice.
    auto* c = new COutputLine;
    c->m_text = l->m_text;
    c->m_channel = l->m_channel;
    c->m_background = l->m_background;
    c->m_textColor = l->m_textColor;
    return c;
}

}  // namespace

UINT outputViewAddLineMessage() { return g_addLineMessage; }

// A null text becomes an empty line. Colour values are in blue-green-red order, so 0x0000FF is red
// and 0x008000 green. The prefix test is case-sensitive.
COutputLine::COutputLine(LPCTSTR text, int channel) : m_text(text ? text : u""), m_channel(channel) {
    if (isErrorLine(m_text))
        m_textColor = 0x0000FF;
    else if (startsWith(m_text, u"Warning"))
        m_textColor = 0x008000;
}

// Indexed by channel number, as are kFlags in OnInitialUpdate and m_lines, so the order must agree
// in all three.
const char16_t* const COutputView::kChannelNames[kOutputChannelCount] = {
    u"Info", u"Import", u"Export", u"Consistency", u"Find", u"Interpretation"};

IMPLEMENT_DYNCREATE(COutputView, CFastTabbedView)

BEGIN_MESSAGE_MAP(COutputView, CFastTabbedView)
    ON_WM_TIMER()
    ON_MESSAGE(WM_KEYDOWN, OnKeyDownMessage)
    ON_WM_HELPINFO()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_CONTEXTMENU()
    ON_REGISTERED_MESSAGE(g_addLineMessage, OnAddLineMessage)
    ON_MESSAGE(kCallOnUiThread, OnCallOnUiThread)
END_MESSAGE_MAP()

namespace {
// The views alive, so that a frame that goes can be forgotten by each (user-interface thread).
std::set<COutputView*>& liveOutputViews() {
    static std::set<COutputView*> views;
    return views;
}
}  // namespace

COutputView::COutputView() { liveOutputViews().insert(this); }

COutputView::~COutputView() {
    liveOutputViews().erase(this);
    if (g_jobOutputView == this) g_jobOutputView = nullptr;
    for (auto& list : m_lines)
        for (COutputLine* l : list) delete l;
    for (COutputLine* l : m_savedConsistency) delete l;
    for (auto& [path, aside] : m_setAside)
        for (COutputLineList* list : {&aside.find, &aside.consistency, &aside.savedConsistency, &aside.import})
            for (COutputLine* l : *list) delete l;
    for (COutputLine* l : m_pending) delete l;
    // Backlog records before m_backlogPos already belong to a channel or are deleted; starting at
    // 0 would free them twice.
    for (size_t i = m_backlogPos; i < m_backlog.size(); ++i) delete m_backlog[i];
}

COutputView* COutputView::jobOutputView() { return g_jobOutputView; }

// The frame pointers are borrowed. Without this call the next navigation from a line would use a
// destroyed frame.
void COutputView::forgetFrame(const CChildFrame* frame) {
    for (COutputView* v : liveOutputViews())
        if (frame && v->m_activeChildFrame == frame) v->m_activeChildFrame = nullptr;
}

void COutputView::forgetFrame(const CECUViewFrame* frame) {
    for (COutputView* v : liveOutputViews())
        if (frame && v->m_activeEcuViewFrame == frame) v->m_activeEcuViewFrame = nullptr;
}
void COutputView::setJobOutputView(COutputView* view) { g_jobOutputView = view; }

BOOL COutputView::CreateView(CWnd* parent, UINT id) {
    if (!Create(WS_CHILD | WS_VISIBLE, CRect(), parent, id)) return FALSE;
    // No document frame sends this view its initial update, so it is called here; the
    // m_initialised test makes a second call harmless.
    OnInitialUpdate();
    return TRUE;
}

void COutputView::OnInitialUpdate() {
    if (m_initialised) return;
    m_initialised = true;
    // Flags 257: the channel follows its selection, so new lines scroll into view; Import and
    // Export (1) stay where the user scrolled.
    static constexpr UINT kFlags[kOutputChannelCount] = {257, 1, 1, 257, 257, 257};
    for (int c = 0; c < kOutputChannelCount; ++c) {
        AddTab(kChannelNames[c], c);
        CFastViewChannel* ch = GetChannel(c);
        ch->number = c;
        ch->flags = kFlags[c];
        ch->lineLimit = 0x7FFFFFFF;
        ch->lineLength = 2048;
        // A flush can store lines before the tabs exist, so the count comes from the list and does
        // not start at 0.
        ch->lineCount = static_cast<int>(m_lines[c].size());
    }
    g_jobOutputView = this;
    if (m_hWnd) {
        SetCurrentChannel(m_currentChannel);
        GetTabCtrl().SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(m_currentChannel), 0);
    }
    // Lines queued while the view had no window appear now.
    startFlushTimer();
}

// Until the tabs are ready the remembered channel answers, so lines and selection can be used
// without a window.
int COutputView::getCurrentChannel() const { return tabsReady() ? GetCurrentChannel() : m_currentChannel; }

// False means that there is no such line; data is then left unchanged.
bool COutputView::getLineData(int line, CFastViewLineData& data, int channel) {
    if (channel < 0 || channel > 6 || line < 0 || line >= static_cast<int>(m_lines[channel].size()))
        return false;
    auto it = m_lines[channel].begin();
    std::advance(it, line);
    const COutputLine* l = *it;
    if (!l) return false;
    data.valid = 1;
    data.text = l->m_text;
    data.textColor = l->m_textColor;
    data.backColor = l->m_background;
    return true;
}

int COutputView::getSelectedLine() { return GetChannel(getCurrentChannel())->selLine; }

void COutputView::selectLine(int line, bool scroll) {
    const int shown = getCurrentChannel();
    if (tabsReady() && shown == GetCurrentChannel()) {
        if (line < 0) DeSelLine();
        else ChangeSelLine(line, scroll);
        return;
    }
    // Before the tabs exist the selection is kept in the channel's state all the same.
    CFastViewChannel* ch = GetChannel(shown);
    // With 10 lines, 9 is kept, while 10 and -1 both become -1, no selection.
    ch->selLine = line >= 0 && line < ch->lineCount ? line : -1;
}

bool COutputView::onUiThread() const { return AfxIsUIThread(); }

// ---------------------------------------------------------------- any thread

void COutputView::addLine(LPCTSTR text, int channel) { queueLine(new COutputLine(text, channel)); }

// Takes ownership of the line. Once it is in the queue and the lock is released, the
// user-interface thread may store or delete it at any moment, so a worker must not touch it again.
void COutputView::queueLine(COutputLine* line) {
    if (!line) return;
    {
        Bramkit::Semaphore::Lock lock(m_lock);
        // The capacity grows 0, 128, 256 and so on, which keeps reallocations under the lock rare.
        if (m_pending.size() + 1 > m_pending.capacity())
            m_pending.reserve(std::max<size_t>(128, m_pending.capacity() * 2));
        m_pending.push_back(line);
    }
    // Posting happens outside the lock. One message stands for every line queued until the
    // user-interface thread takes it, so a long import does not flood the message queue.
    if (!onUiThread()) {
        // The exchange lets a single worker post until the message is taken. A failed post clears
        // the flag, so that the next line tries again. Without a window the lines wait for
        // OnInitialUpdate or a flush.
        if (m_hWnd && !m_messagePosted.exchange(true) && !PostMessage(g_addLineMessage, 0, 0))
            m_messagePosted = false;
    } else {
        startFlushTimer();
    }
}

// ---------------------------------------------------------------- user-interface thread

LRESULT COutputView::OnAddLineMessage(WPARAM, LPARAM) {
    // Cleared before the queue is looked at, so that a line queued after that look posts a new
    // message. In the other order it could find the flag still set, post nothing and stay unseen.
    m_messagePosted = false;
    startFlushTimer();
    return 0;
}

void COutputView::startFlushTimer() {
    if (m_flushTimerSet || !m_hWnd) return;
    bool empty;
    {
        Bramkit::Semaphore::Lock lock(m_lock);
        empty = m_pending.empty();
    }
    if (empty) return;
    // Lines that arrive within these 100 ms are stored in the same pass.
    SetTimer(kFlushTimer, 100);
    m_flushTimerSet = true;
}

void COutputView::OnTimer(UINT_PTR id) {
    // A timer repeats until it is killed, so each tick ends it and sets a new one, after 1 ms
    // instead of 100, only while lines remain.
    m_flushTimerSet = false;
    KillTimer(id);
    // A long burst is stored in slices, so that the user-interface thread stays responsive.
    if (!storeQueued(kFlushSlice)) {
        SetTimer(kFlushTimer, 1);
        m_flushTimerSet = true;
    }
}

void COutputView::flush() {
    // Without a slice limit the pass also takes the lines that workers add meanwhile, until it
    // finds the queue empty.
    runOnUiThread([this] { storeQueued(SIZE_MAX); });
}

// Moves up to limit queued records into their channels; true when none is left. A record with line
// breaks counts once, however many lines it becomes.
bool COutputView::storeQueued(size_t limit) {
    std::vector<bool> touched(7, false);
    size_t stored = 0;
    // Redrawing waits until the whole slice is stored; it starts only when there are lines.
    std::optional<RedrawStopper> stopper;
    for (;;) {
        if (m_backlogPos == m_backlog.size()) {
            // The emptied backlog becomes the new queue in the swap and brings its memory along.
            m_backlog.clear();
            m_backlogPos = 0;
            // Take the queue under the lock and store outside it: workers never wait for a flush.
            Bramkit::Semaphore::Lock lock(m_lock);
            m_backlog.swap(m_pending);
        }
        // Tested before the limit: when the last queued record uses up the slice, the refill finds
        // nothing and the result is true. With a limit of 2 and 3 records queued, one stays in the
        // backlog, the result is false and the next tick goes on with it.
        if (m_backlog.empty()) break;
        if (stored == limit) break;
        if (!stopper && m_hWnd) stopper.emplace(this);
        // The position moves on before the call, because storeLine takes over the record and may
        // delete it.
        storeLine(m_backlog[m_backlogPos++], touched);
        ++stored;
    }
    // The redraw stopper lives until the method returns, so the updates below still happen under
    // it.
    const int shown = getCurrentChannel();
    if (tabsReady() && shown >= 0 && shown < 7 && touched[shown]) {
        // Once per flush: the scroll range, the layout and the last line selected (which
        // scrolls to the end in the channels that follow their selection).
        UpdateVScroll(-1);
        UpdateLayout();
        ChangeSelLine(GetChannel()->lineCount - 1, false);
    }
    return m_backlog.empty();
}

void COutputView::storeLine(COutputLine* line, std::vector<bool>& touched) {
    // A record with line breaks is stored as one line per non-empty piece: "A", a blank line and
    // "B" give two lines. The pieces keep the channel and colours of the whole, so the second line
    // of an error stays red.
    if (line->m_text.Find(u'\n') >= 0) {
        const std::u16string_view t(line->m_text.GetString(), static_cast<size_t>(line->m_text.GetLength()));
        size_t start = 0;
        while (start <= t.size()) {
            size_t end = t.find(u'\n', start);
            if (end == std::u16string_view::npos) end = t.size();
            if (end > start) {
                COutputLine* piece = copyOf(line);
                piece->m_text = CString(t.substr(start, end - start));
                storeLine(piece, touched);
            }
            start = end + 1;
        }
        delete line;
        return;
    }
    // A negative channel means the one shown when the line is stored, not when it was added.
    if (line->m_channel < 0) line->m_channel = getCurrentChannel();
    // An error brings its channel to the front. The upper bound matters, as a line for a channel
    // that does not exist is dropped only below.
    if (isErrorLine(line->m_text) && line->m_channel != getCurrentChannel() && line->m_channel < 7)
        showChannel(line->m_channel);
    if (line->m_channel >= 7) {
        delete line;
        return;
    }
    CFastViewChannel* ch = GetChannel(line->m_channel);
    ch->lineLength = std::min(line->m_text.GetLength(), 32767);
    m_lines[line->m_channel].push_back(line);
    ch->lineCount = static_cast<int>(m_lines[line->m_channel].size());
    touched[line->m_channel] = true;
}

void COutputView::showChannel(int channel) {
    // Before the tabs are ready the channel is only remembered.
    m_currentChannel = channel;
    if (!tabsReady()) return;
    if (static_cast<int>(GetTabCtrl().SendMessage(TCM_GETCURSEL, 0, 0)) == channel) return;
    // Setting the tab by message sends no selection change back, so the channel and the tab each
    // need their own call.
    SetCurrentChannel(channel);
    GetTabCtrl().SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(channel), 0);
}

void COutputView::runOnUiThread(const std::function<void()>& fn) {
    if (onUiThread()) {
        fn();
        return;
    }
    if (m_hWnd) {
        // SendMessage returns only after the handler has run, which keeps the pointer to fn valid.
        // The caller must not hold m_lock: a function that stores queued lines needs it on the
        // other thread, and both would wait forever.
        SendMessage(kCallOnUiThread, 0, reinterpret_cast<LPARAM>(&fn));
        return;
    }
    // A view without a window has no message queue: the application's thread runs it all the
    // same (without an application there is no other thread to run it).
    AfxRunOnUIThread([](void* f) { (*static_cast<const std::function<void()>*>(f))(); },
                     const_cast<std::function<void()>*>(&fn));
}

LRESULT COutputView::OnCallOnUiThread(WPARAM, LPARAM lParam) {
    (*reinterpret_cast<const std::function<void()>*>(lParam))();
    return 0;
}

void COutputView::clearChannel(int channel, bool show, const CString& owner) {
    const std::u16string by(owner.GetString());
    runOnUiThread([=, this] { clearChannelHere(channel, show, by); });
}

void COutputView::clearChannelHere(int channel, bool show, const std::u16string& owner) {
    // Lines queued before the call are stored first and so cleared as well; otherwise they would
    // turn up in the emptied channel.
    storeQueued(SIZE_MAX);
    if (channel > 6) return;
    if (channel < 0) channel = getCurrentChannel();
    // This owner ties the import list to its database, in place of a path in the first line. An
    // empty owner ties it to none, and showResultsOfDocument then leaves it where it is.
    if (channel == kOutputImport) m_importOwner = owner;
    // Findings that go need no mark.
    if (channel == kOutputConsistency && !m_lines[channel].empty())
        m_checkedSteps.erase(std::u16string(m_lines[channel].front()->m_text.GetString()));
    if (show && channel != getCurrentChannel()) showChannel(channel);
    for (COutputLine* l : m_lines[channel]) delete l;
    m_lines[channel].clear();
    Clear(channel);
}

void COutputView::selectChannel(int channel) {
    if (channel < 0 || channel > 6) return;
    runOnUiThread([=, this] {
        if (channel != getCurrentChannel()) showChannel(channel);
    });
}

// Counts stored lines only; nothing is flushed here, so lines still queued are missing from the
// number.
int COutputView::getLineCount(int channel) {
    if (channel == -1) channel = getCurrentChannel();
    if (channel < 0 || channel > 6) return 0;
    return static_cast<int>(m_lines[channel].size());
}

// The flush makes the list complete up to now. The list and its records stay the view's, and the
// records last only until the channel is next cleared, filtered or rebuilt. Channel 0, Info, gives
// null.
COutputLineList* COutputView::getChannelLines(int channel) {
    flush();
    if (channel < 1 || channel > 6) return nullptr;
    return &m_lines[channel];
}

// Keeps its own copies of the unfiltered findings. The filter and its reset rebuild the channel
// from them, so they must survive the deletion of the shown lines.
void COutputView::setConsistencyLines(const COutputLineList& lines) {
    for (COutputLine* l : m_savedConsistency) delete l;
    m_savedConsistency.clear();
    for (const COutputLine* l : lines) m_savedConsistency.push_back(copyOf(l));
    m_filtered = false;
}

void COutputView::resetCheckFilter() {
    // Lines still queued are stored first, so that they go with the rest instead of mixing with
    // the restored ones. The copies queued at the end appear with the next timer tick or flush.
    flush();
    for (COutputLine* l : m_lines[kOutputConsistency]) delete l;
    m_lines[kOutputConsistency].clear();
    Clear(kOutputConsistency);
    m_filtered = false;
    for (const COutputLine* l : m_savedConsistency) queueLine(copyOf(l));
}

namespace {

// The paths of the open documents.
std::set<std::u16string> openDocumentPaths() {
    std::set<std::u16string> paths;
    CWinApp* app = AfxGetApp();
    // Documents without a path are left out; without an application the set stays empty.
    for (POSITION tp = app ? app->GetFirstDocTemplatePosition() : nullptr; tp;) {
        CDocTemplate* t = app->GetNextDocTemplate(tp);
        for (POSITION dp = t ? t->GetFirstDocPosition() : nullptr; dp;)
            if (CDocument* doc = t->GetNextDoc(dp); doc && !doc->GetPathName().IsEmpty())
                paths.insert(std::u16string(doc->GetPathName().GetString()));
    }
    return paths;
}

void deleteLines(COutputLineList& lines) {
    for (COutputLine* l : lines) delete l;
    lines.clear();
}

}  // namespace

// Puts aside the lists of other open databases, then brings back those of the given one. With A's
// findings shown and B's path passed, A's list moves to m_setAside under A, and a list kept for B
// takes its place. The lists are swapped, not copied.
void COutputView::showResultsOfDocument(const CString& path) {
    if (path.IsEmpty()) return;
    // Queued lines must reach their list before it is moved, or they would end up under the next
    // database.
    flush();
    const std::u16string shown(path.GetString());
    const std::set<std::u16string> open = openDocumentPaths();
    // What a closed database left aside goes with it.
    for (auto it = m_setAside.begin(); it != m_setAside.end();) {
        if (open.count(it->first)) {
            ++it;
            continue;
        }
        for (COutputLineList* list : {&it->second.find, &it->second.consistency, &it->second.savedConsistency, &it->second.import})
            deleteLines(*list);
        m_checkedSteps.erase(it->first);
        it = m_setAside.erase(it);
    }
    struct Channel {
        int number;
        COutputLineList SetAside::*lines;
    };
    const Channel channels[] = {{kOutputFind, &SetAside::find}, {kOutputConsistency, &SetAside::consistency},
                                {kOutputImport, &SetAside::import}};
    for (const Channel& c : channels) {
        COutputLineList& lines = m_lines[c.number];
        const std::u16string owner = c.number == kOutputImport ? m_importOwner
                                     : lines.empty()           ? std::u16string()
                                                               : std::u16string(lines.front()->m_text.GetString());
        // A list stays when it has no owner, belongs to this database already, or names something
        // that is not an open document.
        if (owner.empty() || owner == shown || !open.count(owner)) continue;
        SetAside& aside = m_setAside[owner];
        // The older list is deleted before the swap, so the channel gets an empty list back and no
        // record is left without an owner.
        deleteLines(aside.*c.lines);
        (aside.*c.lines).swap(lines);
        if (c.number == kOutputImport) m_importOwner.clear();
        if (c.number == kOutputConsistency) {
            // The unfiltered copies and the filter state go along; otherwise resetting the filter
            // would show another database's findings.
            deleteLines(aside.savedConsistency);
            aside.savedConsistency.swap(m_savedConsistency);
            aside.filtered = std::exchange(m_filtered, false);
        }
        Clear(c.number);
    }
    auto mine = m_setAside.find(shown);
    if (mine == m_setAside.end()) return;
    for (const Channel& c : channels) {
        COutputLineList& kept = mine->second.*c.lines;
        // Lines written meanwhile for this database, or for none, stay.
        if (kept.empty() || !m_lines[c.number].empty()) continue;
        m_lines[c.number].swap(kept);
        if (c.number == kOutputImport) m_importOwner = shown;
        if (c.number == kOutputConsistency) {
            deleteLines(m_savedConsistency);
            m_savedConsistency.swap(mine->second.savedConsistency);
            m_filtered = mine->second.filtered;
        }
        CFastViewChannel* ch = GetChannel(c.number);
        ch->lineLength = std::min(m_lines[c.number].back()->m_text.GetLength(), 32767);
        // A list swapped in does not pass through storeLine, so the channel learns its line count
        // here.
        ch->lineCount = static_cast<int>(m_lines[c.number].size());
        if (c.number == getCurrentChannel() && m_hWnd) {
            UpdateVScroll(-1);
            UpdateLayout();
            Invalidate();
        }
    }
    SetAside& rest = mine->second;
    // Saved findings alone do not keep an entry; they are of use only with the list they belong
    // to.
    if (rest.find.empty() && rest.consistency.empty() && rest.import.empty()) {
        deleteLines(rest.savedConsistency);
        m_setAside.erase(mine);
    }
}

// What is tied to the path follows it: first lines, import owner, lists put aside and noted step
// counts. A list left with the old path would count as that of a closed database.
void COutputView::renameDatabase(const CString& from, const CString& to) {
    if (from.IsEmpty() || from == to) return;
    const std::u16string was(from.GetString()), now(to.GetString());
    runOnUiThread([=, this] {
        // A path line still in the queue must be stored first, or it would keep the old name.
        storeQueued(SIZE_MAX);
        // A list that names its database in its first line names the new path.
        auto rename = [&](COutputLineList& lines) {
            if (!lines.empty() && lines.front()->m_text == from) lines.front()->m_text = to;
        };
        for (COutputLineList* lines : {&m_lines[kOutputFind], &m_lines[kOutputConsistency], &m_savedConsistency}) rename(*lines);
        if (m_importOwner == was) m_importOwner = now;
        // Taking the node out changes its key without copying the lists, whose pointers own their
        // records.
        if (auto node = m_setAside.extract(was)) {
            for (COutputLineList* lines : {&node.mapped().find, &node.mapped().consistency, &node.mapped().savedConsistency})
                rename(*lines);
            node.key() = now;
            m_setAside.insert(std::move(node));
        }
        if (auto node = m_checkedSteps.extract(was)) {
            node.key() = now;
            m_checkedSteps.insert(std::move(node));
        }
        if (m_hWnd) Invalidate();
    });
}

// Notes the undo and redo counts at which the database's findings hold; checkStillCurrent compares
// later counts with them.
void COutputView::noteCheckedSteps(const CString& path, uint32_t undoCount, uint32_t redoCount) {
    m_checkedSteps[std::u16string(path.GetString())] = {undoCount, redoCount};
}

void COutputView::checkStillCurrent(const CString& path, uint32_t undoCount, uint32_t redoCount) {
    if (m_checkedSteps.empty()) return;  // asked at every idle pass
    auto it = m_checkedSteps.find(std::u16string(path.GetString()));
    if (it == m_checkedSteps.end() || it->second == std::make_pair(undoCount, redoCount)) return;
    // Noted at (5, 0), another step gives (6, 0) and an undo (4, 1); both differ and lead here.
    // Removing the entry makes the remark appear once, until new counts are noted.
    m_checkedSteps.erase(it);
    flush();
    // The findings are shown, or put aside with their database.
    COutputLineList& shown = m_lines[kOutputConsistency];
    if (!shown.empty() && shown.front()->m_text == path) {
        queueLine(new COutputLine(kConsistencyOutOfDate, kOutputConsistency));
        flush();
        return;
    }
    // A list put aside is not on display, so the remark is appended directly instead of through
    // the queue.
    auto aside = m_setAside.find(std::u16string(path.GetString()));
    if (aside != m_setAside.end() && !aside->second.consistency.empty())
        aside->second.consistency.push_back(new COutputLine(kConsistencyOutOfDate, kOutputConsistency));
}

namespace {

// Removes the findings (lines that begin with "Error" or "Warning", with their indented
// continuation lines) whose element does not exist; true when one went.
bool dropGoneFindings(COutputLineList& lines, const std::function<bool(const CString&)>& exists) {
    // dropping carries the fate of a finding over to the indented lines after it. Of "Error <A>",
    // "  detail" and "Done", with <A> gone, the first two go, and "Done" ends the run and stays. A
    // finding that names no element is kept.
    bool dropped = false, dropping = false;
    for (auto it = lines.begin(); it != lines.end();) {
        const CString& text = (*it)->m_text;
        const bool finding = text.Find(u"Error") == 0 || text.Find(u"Warning") == 0;
        const bool continuation = !text.IsEmpty() && (text[0] == u' ' || text[0] == u'\t');
        if (finding) {
            const CString element = COutputView::pathOfLine(text);
            dropping = !element.IsEmpty() && !exists(element);
        } else if (!continuation) {
            dropping = false;
        }
        if (dropping) {
            delete *it;
            it = lines.erase(it);
            dropped = true;
        } else {
            ++it;
        }
    }
    return dropped;
}

}  // namespace

void COutputView::dropFindingsOfGoneElements(const CString& path, const std::function<bool(const CString&)>& exists) {
    flush();
    COutputLineList& shown = m_lines[kOutputConsistency];
    if (!shown.empty() && shown.front()->m_text == path) {
        // The unfiltered copies lose the findings too, or a later filter or reset would bring them
        // back.
        dropGoneFindings(m_savedConsistency, exists);
        COutputLineList kept;
        // The search works on copies, so that the shown list and its selection stay untouched when
        // nothing has to go.
        for (const COutputLine* l : shown) kept.push_back(copyOf(l));
        if (!dropGoneFindings(kept, exists)) {
            deleteLines(kept);
            return;
        }
        deleteLines(shown);
        Clear(kOutputConsistency);
        // The queue takes over the copies, so kept must not be deleted afterwards.
        for (COutputLine* l : kept) queueLine(l);
        flush();
        return;
    }
    auto aside = m_setAside.find(std::u16string(path.GetString()));
    if (aside == m_setAside.end()) return;
    dropGoneFindings(aside->second.consistency, exists);
    dropGoneFindings(aside->second.savedConsistency, exists);
}

bool COutputView::isAdminDataReference(LPCTSTR text) {
    if (!text) return false;
    const std::u16string_view t(text);
    // The keys lack the closing bracket, so a tag that goes on with more text after one of them
    // matches as well.
    for (const char16_t* key : {u"<CompanyDocInfo", u"<DocRevision", u"<CompanyRevisionInfo",
                                u"<ProjectInfo", u"<ProjectIdent", u"<AdminData", u"<Role",
                                u"<Modification", u"<Sdg", u"<Sd", u"<CompanySpecificInfo"})
        if (t.find(key) != std::u16string_view::npos) return true;
    return false;
}

// Takes the text from the first "<" up to the first ">" that no "<" follows: "Error 12: <A><B>
// missing" gives "<A><B>". What stands before and in "<Undefined>" is skipped. Without a "<" the
// result is empty; without such a ">" it runs to the end of the line.
CString COutputView::pathOfLine(const CString& line) {
    std::u16string_view t(line.GetString(), static_cast<size_t>(line.GetLength()));
    const std::u16string_view undefined = u"<Undefined>";
    if (size_t u = t.find(undefined); u != std::u16string_view::npos) t = t.substr(u + undefined.size());
    const size_t lt = t.find(u'<');
    if (lt == std::u16string_view::npos) return CString();
    t = t.substr(lt);
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == u'>' && (i + 1 >= t.size() || t[i + 1] != u'<')) return CString(t.substr(0, i + 1));
    return CString(t);
}

// An index out of range gives an empty text, which names no path. Enter without a selection and
// the searches from a line rely on this.
CString COutputView::getLineText(int channel, int line) const {
    if (channel < 0 || channel > 6 || line < 0 || line >= static_cast<int>(m_lines[channel].size()))
        return CString();
    auto it = m_lines[channel].begin();
    std::advance(it, line);
    return (*it)->m_text;
}

void COutputView::matchDocumentOfChannel() {
    // The first line serves as the database's path; the frame of the document with that path
    // becomes the target of the navigation that follows.
    const CString first = getLineText(getCurrentChannel(), 0);
    CWinApp* app = AfxGetApp();
    // An empty channel names no document, not even one without a file yet.
    if (!app || first.IsEmpty()) return;
    for (POSITION tp = app->GetFirstDocTemplatePosition(); tp;) {
        CDocTemplate* t = app->GetNextDocTemplate(tp);
        for (POSITION dp = t ? t->GetFirstDocPosition() : nullptr; dp;) {
            CDocument* doc = t->GetNextDoc(dp);
            if (!doc || doc->GetPathName() != first) continue;
            auto* kelDoc = dynamic_cast<DbDocumentOps*>(doc);
            CChildFrame* frame = kelDoc ? kelDoc->getExpertViewFrame() : nullptr;
            if (!frame) continue;
            frame->bringToFront();
            setActiveChildFrame(frame);
        }
    }
}

template <class Frame> Frame* COutputView::frameAmongParents() const {
    for (CWnd* w = m_hWnd ? GetParent() : nullptr; w; w = w->GetParent())
        if (auto* f = dynamic_cast<Frame*>(w)) return f;
    return nullptr;
}

// True ends the search in navigateFromClickedLine, even when the element could not be selected.
// False says that this line leads nowhere and a neighbouring one may be tried.
bool COutputView::navigateFromLine(LPCTSTR text) {
    matchDocumentOfChannel();
    const CString path = pathOfLine(CString(text ? text : u""));
    if (path.IsEmpty()) return false;
    // The Expert-View frame goes first; the ECU-view frame is looked for only when there is none.
    if (!m_activeChildFrame) m_activeChildFrame = frameAmongParents<CChildFrame>();
    if (!m_activeChildFrame && !m_activeEcuViewFrame) m_activeEcuViewFrame = frameAmongParents<CECUViewFrame>();
    auto showProperties = [] {
        if (auto& f = dbHubServices().showElementProperties) f();
    };
    if (m_activeChildFrame) {
        LocationTreeOps* locations = m_activeChildFrame->getLocationTree();
        if (!locations || !locations->selectByPath(path, true)) return true;
        if (isAdminDataReference(path)) {
            showProperties();
            return true;
        }
        ItemTreeOps* items = m_activeChildFrame->getItemTree();
        HTREEITEM item = items ? items->findItemForPathPrefix(path) : nullptr;
        // The line led to its location; going on to the next line would select another element.
        if (!item) return true;
        items->focusAndSelect(item);
        // A line of an element inside the item's page (a parameter of a request) selects its row.
        m_activeChildFrame->selectInPropertyPage(path);
        return true;
    }
    // The ECU view follows administrative data references only; with other paths the caller may
    // try the next line.
    if (!m_activeEcuViewFrame || !isAdminDataReference(path)) return false;
    CECUViewTree* tree = m_activeEcuViewFrame->getTree();
    if (tree && tree->selectByPath(path)) {
        tree->takeFocus();
        showProperties();
    }
    return true;
}

void COutputView::stepToMessage(bool backwards) {
    const int shown = getCurrentChannel();
    const int count = getLineCount(shown);
    const int selected = getSelectedLine();
    auto isStop = [](const CString& t) {
        const std::u16string_view v(t.GetString(), static_cast<size_t>(t.GetLength()));
        return v.substr(0, 5) == u"Error" || v.substr(0, 7) == u"Warning";
    };
    int found = -1;
    if (!backwards) {
        for (int i = selected < 0 ? 0 : selected + 1; i < count && found < 0; ++i)
            if (isStop(getLineText(shown, i))) found = i;
    } else {
        for (int i = selected < 0 ? count - 1 : selected - 1; i >= 0 && found < 0; --i)
            if (isStop(getLineText(shown, i))) found = i;
    }
    // When nothing is found, -1 clears the selection, so the next step begins at the first line
    // again, or backwards at the last.
    selectLine(found, true);
    if (found < 0) {
        MessageBeep(0);
        if (m_hWnd) Invalidate(FALSE);
    }
    navigateFromLine(getLineText(shown, getSelectedLine()));
}

void COutputView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_RETURN) {
        navigateFromLine(getLineText(getCurrentChannel(), getSelectedLine()));
    } else if (nChar == 'C') {
        if (GetKeyState(VK_CONTROL) < 0) OnEditCopy();
    } else if (nChar == VK_F4) {
        stepToMessage((GetKeyState(VK_SHIFT) & 0x8000) != 0);
    } else {
        CFastTabbedView::OnKeyDown(nChar, nRepCnt, nFlags);
    }
}

void COutputView::takeKeyFromBar(const MSG& msg) {
    // The message is remembered because it may still reach OnKeyDownMessage, which then recognises
    // it and does not act a second time.
    m_barKey = msg;
    m_barKeyPending = true;
    OnKeyDown(static_cast<UINT>(msg.wParam), LOWORD(msg.lParam), HIWORD(msg.lParam));
}

LRESULT COutputView::OnKeyDownMessage(WPARAM wParam, LPARAM lParam) {
    // A key-down the bar already handed over on its way here acts once.
    const MSG* m = GetCurrentMessage();
    const bool handled = m_barKeyPending && m && m->hwnd == m_barKey.hwnd && m->wParam == m_barKey.wParam &&
                         m->lParam == m_barKey.lParam && m->time == m_barKey.time;
    // Cleared whichever key arrived, so that a remembered key holds back one message at most.
    m_barKeyPending = false;
    if (!handled) OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
    return 0;
}

BOOL COutputView::OnHelpInfo(HELPINFO* info) {
    if (auto& help = dbHubServices().showHelpTopic) help(CString(kHelpTopic));
    return CFastTabbedView::OnHelpInfo(info);
}

void COutputView::navigateFromClickedLine(int line) {
    const int shown = getCurrentChannel();
    const int count = getLineCount(shown);
    if (line < 0 || line >= count) return;
    selectLine(line);
    const CString text = getLineText(shown, line);
    if (navigateFromLine(text)) return;
    if (!startsWithBlanks(text)) {
        for (int i = line + 1; i <= count; ++i)
            if (navigateFromLine(getLineText(shown, i))) return;
    } else {
        for (int i = line - 1; i >= 1; --i)
            if (navigateFromLine(getLineText(shown, i))) return;
    }
}

void COutputView::OnLButtonDown(UINT, CPoint point) {
    // A click gives the area the focus, as a view takes it, so that its keys (Ctrl+C) act here.
    SetFocus();
    const int line = LineFromMousePosition(point.y);
    if (line >= 0) ChangeSelLine(line, false);
}

void COutputView::OnRButtonDown(UINT, CPoint point) {
    SetFocus();
    const int line = LineFromMousePosition(point.y);
    // The clicked line is selected before the context menu opens, so that Copy acts on it. With no
    // line under the mouse the selection stays.
    if (line >= 0) ChangeSelLine(line, false);
}

void COutputView::OnContextMenu(CWnd*, CPoint point) {
    constexpr UINT kCopy = 57634;   // the Copy command's id
    CMenu menu;
    if (!menu.CreatePopupMenu()) return;
    menu.AppendMenu(MF_STRING | (getSelectedLine() < 0 ? MF_GRAYED : 0), kCopy, u"&Copy\tCtrl+C");
    // From the keyboard the menu opens at the area's corner.
    if (point.x == -1 && point.y == -1) {
        point = CPoint(0, 0);
        ClientToScreen(&point);
    }
    if (menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, point.x, point.y, this) ==
        static_cast<BOOL>(kCopy))
        OnEditCopy();
}

void COutputView::OnLButtonDblClk(UINT, CPoint point) {
    navigateFromClickedLine(LineFromMousePosition(point.y));
    Default();
}

void COutputView::applyCheckFilter() {
    COutputCheckFilter dialog;
    // Cancel leaves the channel as it is. OK with nothing ticked passes no keys, and the channel
    // ends up empty.
    if (dialog.DoModal() != IDOK) return;
    std::vector<CString> keys;
    for (INT_PTR i = 0; i < dialog.m_patterns.GetSize(); ++i) keys.push_back(dialog.m_patterns[i]);
    filterConsistencyLines(keys);
}

// Reads the saved findings, so that a new filter starts from the full set and not from the last
// result. The output is grouped by key: the messages of the first rule, then those of the second.
void COutputView::filterConsistencyLines(const std::vector<CString>& keys) {
    flush();
    for (COutputLine* l : m_lines[kOutputConsistency]) delete l;
    m_lines[kOutputConsistency].clear();
    Clear(kOutputConsistency);
    auto isStop = [](const CString& t) { return startsWith(t, u"Error") || startsWith(t, u"Warning"); };
    // The last two saved lines are the check's summary.
    const std::vector<const COutputLine*> saved(m_savedConsistency.begin(), m_savedConsistency.end());
    const size_t end = saved.size() >= 2 ? saved.size() - 2 : 0;
    for (const CString& key : keys) {
        bool inMessage = false;
        for (size_t i = 0; i < end; ++i) {
            const COutputLine* l = saved[i];
            const bool match = l->m_text.Find(key) >= 0;
            // The match comes before the stop test, since the next message may be of the same
            // rule. With the key "Error QNT.0007 (E2):" each such line starts a run, and the lines
            // after it go along until an Error or Warning line without the key.
            if (match) {
                inMessage = true;
                queueLine(copyOf(l));
            } else if (inMessage) {
                if (isStop(l->m_text)) inMessage = false;
                else queueLine(copyOf(l));
            }
        }
    }
    m_filtered = true;
}
