// The layout and the field set that the comparam pages share.
#pragma once

#include "platform/pavlet/dlgalign.h"

class CDialog;
class CWnd;

// The naming frame across the top of a page: 86 dialog units of the page high under the Ravelle
// rule set, else 94.
void addNamingFrameRules(CDlgAlign& layout, const CDialog& host, unsigned frameId);
// An editor inside its group: 8 from its sides and 20 below its top, an edit also 10 above its
// bottom.
void addFieldInGroupRules(CDlgAlign& layout, unsigned fieldId, unsigned groupId, bool edit);
// The classification groups in one column 8 below aboveId, the first at leftId's left edge plus
// leftOffset, 8 apart, each 52 high and as wide as the first, which keeps its width.
void addGroupColumnRules(CDlgAlign& layout, unsigned aboveId, unsigned leftId, int leftOffset, const unsigned* groups,
                         int count);
// A group 8 right of leftId at its top, 52 high; its width is the caller's.
void addGroupBesideRules(CDlgAlign& layout, unsigned groupId, unsigned leftId);
// A group below aboveId (none: the top edge) from 8 inside the left edge to 8 inside the right
// and bottom edges; its list inside it.
void addGroupWithListRules(CDlgAlign& layout, unsigned groupId, unsigned aboveId, unsigned listId);
// Shows or hides the controls of the list (ids ending in 0).
void showControls(CWnd* page, const unsigned* ids, bool show);
void showHelp(const char16_t* topic);
