// The clipboard text of special data: one SDG with its whole content, or one SD, framed by
// "?-/~!start" CR LF ... CR LF "?-/~!end". Fields are written as they are held, unescaped, so
// that other instances read what this one writes.
#pragma once

#include <string_view>

#include "platform/orvadb/classes.h"

// text with the object's item appended: an SDG with its content, an SD, nothing for others.
MString serializeSdgSubtree(ODBObject* object, MString text);
// The framed text of one object; empty when it writes no item.
MString makeSdgClipboardText(ODBObject* object);
// Whether a clipboard text may be pasted: framed at its very start, the first end marker
// directly after the last line feed.
bool isSdgClipboardText(std::u16string_view text);
// The text after its first line (what the reader takes).
std::u16string_view sdgClipboardBody(std::u16string_view text);

// What the reader asks of the SDG tree while it pastes; the selection moves with every item the
// tree shows, so it is asked at every step.
class SdgPasteContext {
 public:
  virtual ~SdgPasteContext() = default;
  // False when no item is selected; else the selected item's object, null for the Root.
  virtual bool currentSelection(ODBObjectPtr& object) = 0;
  // The element whose SDG list the Root stands for.
  virtual ODBObjectPtr rootElement() = 0;
};

// Reads one level below parent (none: the tree's selection decides) and creates what it reads;
// returns the text left. Malformed text, or nesting deeper than kMaxSdgPasteDepth, ends the
// whole paste: what was made so far stays.
constexpr int kMaxSdgPasteDepth = 1000;
std::u16string_view parseSdgClipboardText(ODBObject* parent, std::u16string_view text,
                                          SdgPasteContext& context);
