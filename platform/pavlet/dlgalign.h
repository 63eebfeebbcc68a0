// Layout rules for the items of a resizable dialog, page or view: each rule places one edge
// or size of an item relative to a reference (another item, or 0 for the window's client
// area). Rules run in the order they were added; a rule sees the positions the rules before
// it gave.
// Moving rules keep the item's size; the others change one of its sizes. "First" distances are
// those when InitItems ran (or the first AlignItems, when InitItems was not called). In the
// rules, a is the first figure given and b the second.
#pragma once

#include <map>
#include <vector>

#include "platform/win32/windef.h"

class CWnd;

// The numbers are those of the rule tables callers were written with.
enum class AlignKind {
  LeftAtLeft = 0,         // left at the reference's left + a
  LeftAtRight = 1,        // left at the reference's right + a
  TopAtTop = 2,           // top at the reference's top + a
  TopAtBottom = 3,        // top at the reference's bottom + a
  MoveKeepRight = 4,      // right keeps its first distance to the reference's right (+ a), moving the item
  MoveKeepBottom = 5,     // bottom keeps its first distance to the reference's bottom (+ a), moving the item
  WidthOf = 6,            // width of the reference + a
  HeightOf = 7,           // height of the reference + a
  RightAtRight = 8,       // right at the reference's right + a
  WidthPercent = 9,       // width a percent of the reference's width + b
  HeightFixed = 10,       // height b
  StretchKeepRight = 11,  // right keeps its first distance to the reference's right (+ a), stretching the item
  StretchKeepBottom = 12, // bottom keeps its first distance to the reference's bottom (+ a), stretching the item
  BottomAtBottom = 13,    // bottom at the reference's bottom + a
  HeightPercent = 14,     // height a percent of the reference's height + b
};

class CDlgAlign {
 public:
  void AddItem(int id, int referenceId, AlignKind kind, int a, int b = 0, int c = 0, int d = 0);
  // Records the items' first positions and the window's first client size.
  void InitItems(CWnd* window);
  // Places the items for the window's current client size.
  void AlignItems(CWnd* window);
  void DeleteAllItems();
  int GetItemCount() const { return static_cast<int>(m_rules.size()); }

  // The rule engine on its own: rects holds the items' rectangles in client coordinates
  // (changed in place); first holds their first rectangles and firstClient the first
  // client size (for the rules that keep a first distance).
  void Compute(const RECT& client, std::map<int, RECT>& rects, const std::map<int, RECT>& first,
               const RECT& firstClient) const;

 private:
  struct Rule {
    int id, ref;
    AlignKind kind;
    int a, b;
  };
  bool capture(CWnd* window, std::map<int, RECT>& rects, RECT& client) const;
  std::vector<Rule> m_rules;
  std::map<int, RECT> m_first;
  RECT m_firstClient{0, 0, 0, 0};
  bool m_initialised = false;
};
