// The layout rules of the data object pages as tables: one row per control edge or size.
#pragma once

#include <cstddef>

#include "platform/pavlet/dlgalign.h"

struct LayoutRule {
    int id, reference;
    AlignKind kind;
    int a;
    int b = 0;  // most rules leave the second figure out, as AddItem does
};

template <size_t N>
void addLayoutRules(CDlgAlign& layout, const LayoutRule (&rules)[N]) {
    for (const LayoutRule& r : rules) layout.AddItem(r.id, r.reference, r.kind, r.a, r.b);
}

// A field inside its group box: 8 in from the box's sides, 20 below its top and, for toBottom,
// 10 above its bottom.
struct GroupChild {
    int id, group;
    bool toBottom;
};

template <size_t N>
void addGroupChildRules(CDlgAlign& layout, const GroupChild (&children)[N]) {
    for (const GroupChild& c : children) {
        layout.AddItem(c.id, c.group, AlignKind::LeftAtLeft, 8);
        layout.AddItem(c.id, c.group, AlignKind::RightAtRight, -8);
        layout.AddItem(c.id, c.group, AlignKind::TopAtTop, 20);
        if (c.toBottom) layout.AddItem(c.id, c.group, AlignKind::BottomAtBottom, -10);
    }
}

// The naming frame across the top of the page, height pixels high.
inline void addNamingFrameRules(CDlgAlign& layout, int id, int height) {
    layout.AddItem(id, 0, AlignKind::LeftAtLeft, 0);
    layout.AddItem(id, 0, AlignKind::TopAtTop, 0);
    layout.AddItem(id, 0, AlignKind::WidthOf, 0);
    layout.AddItem(id, 0, AlignKind::HeightFixed, 0, height);
}
