// The back/forward history of the Expert-View: the places (a location of the Category Navigator
// and a node of the Data Navigator) the author visited, and the walk back and forth over them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/afxstr.h"

struct tagBACK_FORWARD_STRUCT {
    uint32_t objectId = 0;  // 0: the node is named by its caption
    CString itemText;       // the element's path text, or the node's caption
    CString locationPath;   // path text of the current location
    bool byText = false;
};

class NavigationHistory {
public:
    // What a walk asks of the navigators; every call answers whether it found and selected.
    struct Navigators {
        std::function<bool(const CString& locationPath)> selectLocation;
        std::function<bool(const tagBACK_FORWARD_STRUCT& entry)> selectNode;
    };

    // Adds the place unless it is the current one or the next one (then only the index moves).
    void record(const tagBACK_FORWARD_STRUCT& entry);
    // Steps back (or forward) to the nearest entry whose location and node are still found.
    void goBack(const Navigators& navigators) { walk(navigators, -1); }
    void goForward(const Navigators& navigators) { walk(navigators, +1); }
    bool canGoBack() const { return m_index > 0; }
    bool canGoForward() const { return m_index < size() - 1; }

    // Set while a walk moves the navigators: their selection changes are not recorded then.
    bool isNavigating() const { return m_navigating; }
    int64_t index() const { return m_index; }
    int64_t size() const { return static_cast<int64_t>(m_entries.size()); }
    tagBACK_FORWARD_STRUCT at(int64_t i) const;

private:
    // An entry keeps its texts in the history's two pools: a place is recorded at every selection
    // change, and most of them share the location of the one before.
    struct Entry {
        uint32_t objectId;
        bool byText;
        uint32_t location;   // index into m_locations
        size_t textStart;    // of the item text in m_texts
        size_t textLength;
    };
    void walk(const Navigators& navigators, int step);
    std::vector<Entry> m_entries;
    std::vector<CString> m_locations;
    std::u16string m_texts;
    int64_t m_index = 0;
    bool m_navigating = false;
};
