/*
 * Keeps visited places as a line of entries with one current index, and replays them through
 * callbacks that select a location and then a node. While a walk runs, m_navigating makes record
 * return at once, so the selections it causes add no entries.
 */
#include "expertview/NavigationHistory.h"

#include "platform/mfc/afxcoll.h"

void NavigationHistory::record(const tagBACK_FORWARD_STRUCT& entry) {
    if (m_navigating) return;
    const int64_t count = size();
    if (count > 0 && entry.objectId != 0 && m_entries[m_index].objectId == entry.objectId) return;
    if (m_index < count - 1) {
        ++m_index;
        // Going to the place that was next only moves forward; anything else forgets the rest.
        if (entry.objectId != 0 && m_entries[m_index].objectId == entry.objectId) return;
        const Entry& first = m_entries[m_index];
        // The texts and locations are cut by values read from the first forgotten entry, so
        // m_entries, which owns that entry, is cut last. With four entries and the index moved
        // from 1 to 2, entries 2 and 3 go.
        m_texts.resize(first.textStart);
        m_locations.resize(first.location + 1);
        m_entries.resize(m_index);
    }
    if (m_locations.empty() || m_locations.back() != entry.locationPath) m_locations.push_back(entry.locationPath);
    const std::u16string_view text = entry.itemText.view();
    m_entries.push_back({entry.objectId, entry.byText, static_cast<uint32_t>(m_locations.size() - 1), m_texts.size(),
                         text.size()});
    m_texts.append(text);
    m_index = size() - 1;
}

tagBACK_FORWARD_STRUCT NavigationHistory::at(int64_t i) const {
    if (i < 0 || i >= size()) AfxThrowInvalidArgException();
    const Entry& e = m_entries[static_cast<size_t>(i)];
    tagBACK_FORWARD_STRUCT out;
    out.objectId = e.objectId;
    out.byText = e.byText;
    out.itemText = std::u16string_view(m_texts).substr(e.textStart, e.textLength);
    out.locationPath = m_locations[e.location];
    return out;
}

void NavigationHistory::walk(const Navigators& navigators, int step) {
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(m_navigating);
    // The index moves before each attempt, so a place that is not found is passed over, and a walk
    // without success stops at the end.
    while (step < 0 ? m_index > 0 : m_index < size() - 1) {
        m_index += step;
        const tagBACK_FORWARD_STRUCT entry = at(m_index);
        if (!navigators.selectLocation || !navigators.selectLocation(entry.locationPath)) continue;
        if (navigators.selectNode && navigators.selectNode(entry)) break;
    }
}
