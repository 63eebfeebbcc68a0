// The layout rules of the data object pages as tables: one row per control edge or size.
#pragma once

#include <cstddef>

#include "platform/pavlet/dlgalign.h"

struct LayoutRule {
    int id, reference, kind, a, b;
};

template <size_t N>
void addLayoutRules(CDlgAlign& layout, const LayoutRule (&rules)[N]) {
    for (const LayoutRule& r : rules) layout.AddItem(r.id, r.reference, r.kind, r.a, r.b);
}

// The naming frame across the top of the page, height pixels high.
inline void addNamingFrameRules(CDlgAlign& layout, int id, int height) {
    layout.AddItem(id, 0, 0, 0);
    layout.AddItem(id, 0, 2, 0);
    layout.AddItem(id, 0, 6, 0);
    layout.AddItem(id, 0, 10, 0, height);
}
