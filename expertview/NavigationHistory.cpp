#include "expertview/NavigationHistory.h"

void NavigationHistory::record(const tagBACK_FORWARD_STRUCT& entry) {
    if (m_navigating) return;
    const int64_t count = m_entries.GetSize();
    if (count > 0 && entry.objectId != 0 && m_entries[m_index].objectId == entry.objectId) return;
    if (m_index < count - 1) {
        ++m_index;
        // Going to the place that was next only moves forward; anything else forgets the rest.
        if (entry.objectId != 0 && m_entries[m_index].objectId == entry.objectId) return;
        m_entries.RemoveAt(m_index, count - m_index);
    }
    m_index = m_entries.Add(entry);
}

void NavigationHistory::walk(const Navigators& navigators, int step) {
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(m_navigating);
    while (step < 0 ? m_index > 0 : m_index < static_cast<int64_t>(m_entries.GetSize()) - 1) {
        m_index += step;
        // A copy: selecting may record nothing, but the caller's tree code may run anything.
        const tagBACK_FORWARD_STRUCT entry = m_entries[m_index];
        if (!navigators.selectLocation || !navigators.selectLocation(entry.locationPath)) continue;
        if (navigators.selectNode && navigators.selectNode(entry)) break;
    }
}
