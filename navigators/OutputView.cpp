/*
 * Collects output lines from any thread, files them into numbered channels on the user-interface
 * thread, and turns a chosen line into a jump to the object its text names. A new line enters
 * m_pending under m_lock. A posted message and a timer then lead to storeQueued, which swaps the
 * queue into m_backlog and has storeLine split, route or drop each line. The lines of a
 * consistency check are also kept as separate copies, from which the filter methods refill that
 * channel.
 */
#include "navigators/OutputView.h"

#include <algorithm>

#include "navigators/NavigatorTrees.h"

namespace {

// The system assigns the number for this name at run time, so it cannot be a compile-time
// constant; the message map therefore takes it through ON_REGISTERED_MESSAGE, which reads the
// variable.
const UINT g_addLineMessage = RegisterWindowMessage(u"COutputView::addLineMessage");
// The lParam of this message is a pointer to a std::function in the sender's frame, so it must be
// sent and never posted.
constexpr UINT kCallOnUiThread = WM_USER + 0x4712;
COutputView* g_jobOutputView = nullptr;

bool startsWith(const CString& text, const char16_t* prefix) {
    const std::u16string_view t(text.GetString(), static_cast<size_t>(text.GetLength()));
    const std::u16string_view p(prefix);
    return t.size() >= p.size() && t.compare(0, p.size(), p) == 0;
}

// Four leading blanks mark a line that continues the message above it; navigateFromClickedLine
// picks its search direction by this.
bool startsWithBlanks(const CString& t) { return startsWith(t, u"    "); }

bool isErrorLine(const CString& t) { return startsWith(t, u"Error") || startsWith(t, u"Fatal Error"); }

}  // namespace

UINT outputViewAddLineMessage() { return g_addLineMessage; }

COutputLine::COutputLine(LPCTSTR text, int channel) : m_text(text ? text : u""), m_channel(channel) {
    // Only the start of the text counts: "Error in X" is coloured, "2 Errors" is not. Read as
    // Win32 COLORREF values (0x00BBGGRR), 0x0000FF is red and 0x008000 a dark green.
    if (isErrorLine(m_text))
        m_textColor = 0x0000FF;
    else if (startsWith(m_text, u"Warning"))
        m_textColor = 0x008000;
}

const char16_t* const COutputView::kChannelNames[kOutputChannelCount] = {
    u"Info", u"Import", u"Export", u"Consistency", u"Find", u"Interpretation"};

IMPLEMENT_DYNCREATE(COutputView, CWnd)

BEGIN_MESSAGE_MAP(COutputView, CWnd)
    ON_WM_TIMER()
    ON_WM_KEYDOWN()
    ON_REGISTERED_MESSAGE(g_addLineMessage, OnAddLineMessage)
    ON_MESSAGE(kCallOnUiThread, OnCallOnUiThread)
END_MESSAGE_MAP()

COutputView::COutputView() = default;

COutputView::~COutputView() {
    // A later view may have taken over as the job view, so the pointer is cleared only when it
    // still names this one.
    if (g_jobOutputView == this) g_jobOutputView = nullptr;
    for (auto& list : m_lines)
        for (COutputLine* l : list) delete l;
    for (COutputLine* l : m_savedConsistency) delete l;
    for (COutputLine* l : m_pending) delete l;
    // Entries before m_backlogPos were already handed to storeLine, which deleted them or moved
    // them into m_lines; starting at 0 would free them twice.
    for (size_t i = m_backlogPos; i < m_backlog.size(); ++i) delete m_backlog[i];
}

// Null until a view has run OnInitialUpdate, and again once that view is destroyed.
COutputView* COutputView::jobOutputView() { return g_jobOutputView; }

BOOL COutputView::CreateView(CWnd* parent, UINT id) {
    if (!Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(), parent, id)) return FALSE;
    OnInitialUpdate();
    return TRUE;
}

void COutputView::OnInitialUpdate() {
    // A second call changes nothing, so a view that was initialised earlier does not take the job
    // view back from a newer one.
    if (m_initialised) return;
    m_initialised = true;
    g_jobOutputView = this;
}

bool COutputView::onUiThread() const { return AfxIsUIThread(); }

// ---------------------------------------------------------------- any thread

void COutputView::addLine(LPCTSTR text, int channel) { queueLine(new COutputLine(text, channel)); }

// Takes ownership of the line, which from here on belongs to m_pending, then the backlog, then a
// channel list. Without a window no message or timer is started, and the line waits in the queue
// until a later line starts one or flush runs.
void COutputView::queueLine(COutputLine* line) {
    if (!line) return;
    {
        Bramkit::Semaphore::Lock lock(m_lock);
        // Room grows from 0 to 128, then 256, 512 and so on, which keeps reallocations under the
        // lock rare.
        if (m_pending.size() + 1 > m_pending.capacity())
            m_pending.reserve(std::max<size_t>(128, m_pending.capacity() * 2));
        m_pending.push_back(line);
    }
    // Posting happens outside the lock. One message stands for every line queued until the
    // user-interface thread takes it, so a long import does not flood the message queue.
    if (!onUiThread()) {
        // The exchange lets only the first of several workers post. If posting fails the flag is
        // taken back, otherwise no later line would post again.
        if (m_hWnd && !m_messagePosted.exchange(true) && !PostMessage(g_addLineMessage, 0, 0))
            m_messagePosted = false;
    } else {
        startFlushTimer();
    }
}

// ---------------------------------------------------------------- user-interface thread

LRESULT COutputView::OnAddLineMessage(WPARAM, LPARAM) {
    // Cleared before the queue is looked at: a line queued after this posts a new message. Cleared
    // afterwards, a line arriving in between would find the flag still set and announce itself to
    // nobody.
    m_messagePosted = false;
    startFlushTimer();
    return 0;
}

// Starts at most one timer at a time. The 100 ms delay gathers the lines of a burst into one store
// and one repaint.
void COutputView::startFlushTimer() {
    if (m_flushTimerSet || !m_hWnd) return;
    bool empty;
    {
        Bramkit::Semaphore::Lock lock(m_lock);
        empty = m_pending.empty();
    }
    if (empty) return;
    SetTimer(kFlushTimer, 100);
    m_flushTimerSet = true;
}

void COutputView::OnTimer(UINT_PTR id) {
    m_flushTimerSet = false;
    // A Windows timer repeats until killed. It is stopped here and set again only when lines
    // remain, then with 1 ms, so that input waiting in the message queue gets its turn between two
    // slices.
    KillTimer(id);
    // A long burst is stored in slices, so that the user-interface thread stays responsive.
    if (!storeQueued(kFlushSlice)) {
        SetTimer(kFlushTimer, 1);
        m_flushTimerSet = true;
    }
}

void COutputView::flush() {
    if (!onUiThread()) {
        runOnUiThread([this] { flush(); });
        return;
    }
    // Without a limit the loop ends only when backlog and queue are both empty, so every line
    // queued before the call is in its channel afterwards.
    storeQueued(SIZE_MAX);
}

// Stores up to limit lines in the order they were queued and returns true when nothing is left.
// The backlog keeps its position between calls, so a slice that stops early is continued by the
// next call, and newer lines are fetched only after it is used up.
bool COutputView::storeQueued(size_t limit) {
    std::vector<bool> touched(7, false);
    size_t stored = 0;
    for (;;) {
        if (m_backlogPos == m_backlog.size()) {
            m_backlog.clear();
            m_backlogPos = 0;
            // Take the queue under the lock and store outside it: workers never wait for a flush.
            Bramkit::Semaphore::Lock lock(m_lock);
            // The cleared backlog keeps its capacity, so the swap also hands the queue a buffer
            // that already has room.
            m_backlog.swap(m_pending);
        }
        if (m_backlog.empty()) break;
        // Tested after the refill, so a queue of exactly limit lines ends as empty and needs no
        // further timer.
        if (stored == limit) break;
        storeLine(m_backlog[m_backlogPos++], touched);
        ++stored;
    }
    // One repaint for the whole batch, and only when the channel on show received lines. storeLine
    // may have switched that channel, so it is read here and not before the loop.
    if (m_hWnd && m_currentChannel >= 0 && m_currentChannel < 7 && touched[m_currentChannel])
        Invalidate(FALSE);
    return m_backlog.empty();
}

// Takes ownership of the line and either appends it to its channel or deletes it. Text with line
// breaks is stored as one line per non-empty piece: "A\n\nB" gives "A" and "B", since the middle
// piece has no length.
void COutputView::storeLine(COutputLine* line, std::vector<bool>& touched) {
    if (line->m_text.Find(u'\n') >= 0) {
        const std::u16string_view t(line->m_text.GetString(), static_cast<size_t>(line->m_text.GetLength()));
        size_t start = 0;
        while (start <= t.size()) {
            size_t end = t.find(u'\n', start);
            if (end == std::u16string_view::npos) end = t.size();
            if (end > start) {
                auto* piece = new COutputLine;
                piece->m_text = CString(t.substr(start, end - start));
                piece->m_channel = line->m_channel;
                piece->m_background = line->m_background;
                // The piece takes the colour of the whole text, so the details after "Error ..."
                // in one text stay red although they do not start with that word themselves.
                piece->m_textColor = line->m_textColor;
                storeLine(piece, touched);
            }
            start = end + 1;
        }
        delete line;
        return;
    }
    // A negative channel means the one on show when the line is stored, not when it was queued; an
    // error line stored just before can have changed it.
    if (line->m_channel < 0) line->m_channel = m_currentChannel;
    // An error brings its channel to the front; warnings and plain lines leave the user where he
    // is.
    if (isErrorLine(line->m_text) && line->m_channel != m_currentChannel && line->m_channel < 7)
        showChannel(line->m_channel);
    if (line->m_channel >= 7) {
        delete line;
        return;
    }
    m_lines[line->m_channel].push_back(line);
    touched[line->m_channel] = true;
}

void COutputView::showChannel(int channel) {
    // The tabbed base is not there yet: the shown channel is kept here, also before the window
    // exists (then it is the channel to show once it does).
    m_currentChannel = channel;
    if (m_hWnd) Invalidate(FALSE);
}

void COutputView::runOnUiThread(const std::function<void()>& fn) {
    if (onUiThread() || !m_hWnd) {
        fn();
        return;
    }
    // SendMessage returns only after the handler has run, which keeps fn alive while the other
    // thread uses its address.
    SendMessage(kCallOnUiThread, 0, reinterpret_cast<LPARAM>(&fn));
}

LRESULT COutputView::OnCallOnUiThread(WPARAM, LPARAM lParam) {
    (*reinterpret_cast<const std::function<void()>*>(lParam))();
    return 0;
}

void COutputView::clearChannel(int channel, bool show) {
    if (!onUiThread() && m_hWnd) {
        runOnUiThread([=, this] { clearChannel(channel, show); });
        return;
    }
    // Lines queued before the call are filed first so that they are cleared too; otherwise they
    // would turn up in the emptied channel at the next timer.
    flush();
    if (channel > 6) return;
    if (channel < 0) channel = m_currentChannel;
    if (show && channel != m_currentChannel) showChannel(channel);
    for (COutputLine* l : m_lines[channel]) delete l;
    m_lines[channel].clear();
    if (m_hWnd) Invalidate(FALSE);
}

void COutputView::selectChannel(int channel) {
    if (channel < 0 || channel > 6) return;
    if (!onUiThread() && m_hWnd) {
        runOnUiThread([=, this] { selectChannel(channel); });
        return;
    }
    if (channel != m_currentChannel) showChannel(channel);
}

// Counts stored lines only; lines still waiting in the queue or the backlog are not included. -1
// stands for the channel on show.
int COutputView::getLineCount(int channel) {
    if (channel == -1) channel = m_currentChannel;
    if (channel < 0 || channel > 6) return 0;
    return static_cast<int>(m_lines[channel].size());
}

// Hands out the view's own list, not a copy: the lines stay owned by the view and are deleted when
// the channel is cleared. Channel 0 gives null, and -1 is not resolved to the shown channel.
COutputLineList* COutputView::getChannelLines(int channel) {
    flush();
    if (channel < 1 || channel > 6) return nullptr;
    return &m_lines[channel];
}

void COutputView::setConsistencyLines(const COutputLineList& lines) {
    for (COutputLine* l : m_savedConsistency) delete l;
    m_savedConsistency.clear();
    for (const COutputLine* l : lines) {
        // The caller keeps its lines. The view needs its own, since clearing the channel deletes
        // what is listed there.
        auto* copy = new COutputLine;
        copy->m_text = l->m_text;
        copy->m_channel = l->m_channel;
        copy->m_background = l->m_background;
        copy->m_textColor = l->m_textColor;
        m_savedConsistency.push_back(copy);
    }
    m_filtered = false;
}

void COutputView::resetCheckFilter() {
    flush();
    for (COutputLine* l : m_lines[kOutputConsistency]) delete l;
    m_lines[kOutputConsistency].clear();
    m_filtered = false;
    for (const COutputLine* l : m_savedConsistency) {
        auto* copy = new COutputLine;
        copy->m_text = l->m_text;
        copy->m_channel = l->m_channel;
        copy->m_background = l->m_background;
        copy->m_textColor = l->m_textColor;
        // Copies again, because storeLine takes ownership and may split or delete what it gets.
        // The lines show up with the next flush, not on return.
        queueLine(copy);
    }
}

// Looks for the element names anywhere in the text. The keys carry no closing bracket, so an
// element is also found when something follows its name.
bool COutputView::isAdminDataReference(LPCTSTR text) {
    if (!text) return false;
    const std::u16string_view t(text);
    for (const char16_t* key : {u"<CompanyDocInfo", u"<DocRevision", u"<CompanyRevisionInfo",
                                u"<ProjectInfo", u"<ProjectIdent", u"<AdminData", u"<Role",
                                u"<Modification", u"<Sdg", u"<Sd", u"<CompanySpecificInfo"})
        if (t.find(key) != std::u16string_view::npos) return true;
    return false;
}

// Cuts the element path out of a message: from the first "<" after a possible "<Undefined>" to the
// first ">" that no "<" follows. "Error: <A><B> missing" gives "<A><B>", since the ">" of A is
// followed by "<" and that of B by a blank. Without such an end the rest of the text is returned,
// without any "<" an empty string.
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

CString COutputView::getLineText(int channel, int line) const {
    if (channel < 0 || channel > 6 || line < 0 || line >= static_cast<int>(m_lines[channel].size()))
        return CString();
    auto it = m_lines[channel].begin();
    std::advance(it, line);
    return (*it)->m_text;
}

// True tells the caller to stop looking, not that something was selected: it is also returned when
// the location could not be selected. False means the line has no path, no child frame is active,
// or the item tree did not find the element. The location must be selected before the item tree is
// asked.
bool COutputView::navigateFromLine(LPCTSTR text) {
    const CString path = pathOfLine(CString(text ? text : u""));
    if (path.IsEmpty() || !m_activeChildFrame) return false;
    CLocationTree* locations = m_activeChildFrame->getLocationTree();
    if (!locations || locations->selectByPath(path, true) != 1) return true;
    // For administrative data selecting the location is enough; the item tree is not asked.
    if (isAdminDataReference(path)) return true;
    CItemTree* items = m_activeChildFrame->getItemTree();
    return items && items->selectByPath(path) == 1;
}

void COutputView::stepToMessage(bool backwards) {
    const int count = getLineCount(m_currentChannel);
    auto isStop = [](const CString& t) {
        const std::u16string_view v(t.GetString(), static_cast<size_t>(t.GetLength()));
        return v.substr(0, 5) == u"Error" || v.substr(0, 7) == u"Warning";
    };
    int found = -1;
    if (!backwards) {
        for (int i = m_selectedLine < 0 ? 0 : m_selectedLine + 1; i < count && found < 0; ++i)
            if (isStop(getLineText(m_currentChannel, i))) found = i;
    } else {
        for (int i = m_selectedLine < 0 ? count - 1 : m_selectedLine - 1; i >= 0 && found < 0; --i)
            if (isStop(getLineText(m_currentChannel, i))) found = i;
    }
    // A failed search leaves -1, so after the beep the next step begins again at the far end.
    // getLineText gives an empty text for -1, and the navigation below then does nothing.
    m_selectedLine = found;
    if (found < 0) {
        MessageBeep(0);
        if (m_hWnd) Invalidate(FALSE);
    }
    navigateFromLine(getLineText(m_currentChannel, m_selectedLine));
}

void COutputView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_RETURN) {
        navigateFromLine(getLineText(m_currentChannel, m_selectedLine));
    } else if (nChar == VK_F4) {
        // The high bit of GetKeyState is set while the key is held: F4 steps forward, Shift+F4
        // backwards.
        stepToMessage((GetKeyState(VK_SHIFT) & 0x8000) != 0);
    } else {
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
    }
}

void COutputView::navigateFromClickedLine(int line) {
    const int count = getLineCount(m_currentChannel);
    if (line < 0 || line >= count) return;
    // The selection stays on the clicked line even when a neighbour supplies the path, so F4 goes
    // on from where the user clicked.
    m_selectedLine = line;
    const CString text = getLineText(m_currentChannel, line);
    if (navigateFromLine(text)) return;
    // A message can name its path on another line: from its first line the search runs down, from
    // an indented detail line it runs up.
    if (!startsWithBlanks(text)) {
        for (int i = line + 1; i <= count; ++i)
            if (navigateFromLine(getLineText(m_currentChannel, i))) return;
    } else {
        for (int i = line - 1; i >= 1; --i)
            if (navigateFromLine(getLineText(m_currentChannel, i))) return;
    }
}

// Refills the consistency channel from the saved lines, key by key. The saved lines are not
// changed, so another filter or resetCheckFilter starts from the full result. A message that
// matches two keys appears once for each.
void COutputView::filterConsistencyLines(const std::vector<CString>& keys) {
    flush();
    for (COutputLine* l : m_lines[kOutputConsistency]) delete l;
    m_lines[kOutputConsistency].clear();
    auto copyOf = [](const COutputLine* l) {
        auto* c = new COutputLine;
        c->m_text = l->m_text;
        c->m_channel = l->m_channel;
        c->m_background = l->m_background;
        c->m_textColor = l->m_textColor;
        return c;
    };
    auto isStop = [](const CString& t) { return startsWith(t, u"Error") || startsWith(t, u"Warning"); };
    // The last two saved lines are the check's summary.
    const std::vector<const COutputLine*> saved(m_savedConsistency.begin(), m_savedConsistency.end());
    const size_t end = saved.size() >= 2 ? saved.size() - 2 : 0;
    for (const CString& key : keys) {
        bool inMessage = false;
        for (size_t i = 0; i < end; ++i) {
            const COutputLine* l = saved[i];
            const bool match = l->m_text.Find(key) >= 0;
            if (match) {
                inMessage = true;
                queueLine(copyOf(l));
            } else if (inMessage) {
                // A match also takes the lines below it, up to the next error or warning that
                // lacks the key. For "Error X", "    detail", "Warning Y" and the key "X", the
                // first two are queued.
                if (isStop(l->m_text)) inMessage = false;
                else queueLine(copyOf(l));
            }
        }
    }
    m_filtered = true;
}
