/*
 * Turns special data into marker-delimited text and back. Writing recurses through the children of
 * a group and then adds the frame. Reading consumes one string view from its front and creates
 * each object as soon as its open marker is seen, so objects already exist before the rest of the
 * text is checked. The reader's methods share that view and a stop flag that, once set, unwinds
 * every level of the recursion.
 */
#include "dialogs/admin/SdgClipboardText.h"

#include "dialogs/admin/SdgHolders.h"
#include "hub/ClipboardText.h"
#include "platform/orvadb/omx.h"

namespace {

constexpr std::u16string_view kStart = u"?-/~!start";
constexpr std::u16string_view kEnd = u"?-/~!end";
constexpr std::u16string_view kCrLf = u"\r\n";
constexpr std::u16string_view kSep = u"#~";
constexpr std::u16string_view kSdgOpen = u"#~[";
constexpr std::u16string_view kSdgClose = u"#~]";
constexpr std::u16string_view kSdOpen = u"#~(";
constexpr std::u16string_view kSdClose = u"#~)";

// Falls back to the caption the group refers to, so that its texts are copied too; on paste,
// fillSdg writes them into the new group's caption.
OmxSdgCaptionPtr captionOf(const OmxSdgPtr& sdg) {
  if (OmxSdgCaptionPtr own = sdg->getSdgCaption()) return own;
  return OmxSdgCaptionPtr(sdg->getSdgCaptionRefTarget());
}

struct Reader {
  SdgPasteContext& context;
  std::u16string_view text;
  bool stopped = false;

  bool eat(std::u16string_view marker) {
    if (!text.starts_with(marker)) return false;
    text.remove_prefix(marker.size());
    return true;
  }
  // The text before the next separator; the separator goes too unless keepMarker.
  bool field(MString& out, bool keepMarker) {
    size_t at = text.find(kSep);
    if (at == std::u16string_view::npos) return false;
    out.assign(text.substr(0, at));
    text.remove_prefix(keepMarker ? at : at + kSep.size());
    return true;
  }
  // The third field keeps the marker that ends it, because that marker is a child's open or the
  // item's close and both begin with the separator: from "A#~B#~C#~]" this takes A, B and C and
  // leaves "#~]" for level.
  bool fields(MString& a, MString& b, MString& c) {
    return field(a, false) && field(b, false) && field(c, true);
  }

  void fillSdg(const OmxSdgPtr& sdg, int depth) {
    MString sn, ln, ti;
    if (!sdg || !fields(sn, ln, ti)) { stopped = true; return; }
    OmxSdgCaptionPtr caption = sdg->getOrCreateSdgCaption();
    if (!caption) { stopped = true; return; }
    caption->setShortName(sn);
    if (OmxLongNamePtr longName = caption->getOrCreateLongName()) {
      longName->setContent(ln);
      longName->setTi(ti);
    }
    level(sdg.object(), depth + 1);
  }

  // One new child of an SDG, as the text's next marker says.
  void childOf(const OmxSdgPtr& parent, int depth) {
    if (eat(kSdgOpen)) {
      fillSdg(OmxSdgPtr(parent->appendSpecialDatas(eOmxClass_Sdg)), depth);
    } else if (eat(kSdOpen)) {
      OmxSdPtr sd(parent->appendSpecialDatas(eOmxClass_Sd));
      MString si, value, ti;
      if (!sd || !fields(si, value, ti)) { stopped = true; return; }
      sd->setSi(si);
      sd->setContent(value);
      sd->setTi(ti);
      level(sd.object(), depth + 1);
    } else {
      stopped = true;
    }
  }

  void level(ODBObject* parent, int depth) {
    if (depth > kMaxSdgPasteDepth) { stopped = true; return; }
    const bool topLevel = parent == nullptr;
    // A line break ends the text only between items; inside a field it is ordinary content, since
    // field looks for the separator alone.
    while (!stopped && !text.starts_with(kCrLf)) {
      if (text.empty()) { stopped = true; return; }
      ODBObjectPtr selected;
      const bool hasSelection = context.currentSelection(selected);
      if (eat(kSdgClose) || eat(kSdClose)) return;
      if (!parent && hasSelection && !selected) {
        // the Root: only SDGs go into an element's SDG list
        if (!eat(kSdgOpen)) { stopped = true; return; }
        OmxSdgPtr sdg = appendSdgToHolder(context.rootElement().get());
        if (!sdg) { stopped = true; return; }
        fillSdg(sdg, depth);
        continue;
      }
      ODBObject* owner = parent;
      if (topLevel && !owner) {
        if (!hasSelection || !selected || !selected->isA(eOmxClass_SpecialData)) { stopped = true; return; }
        // Fixed on the first pass: the selection moves as new items are shown, so later siblings
        // must still go to the object that was selected at the start.
        owner = parent = selected.get();
      }
      OmxSdgPtr sdg(owner);
      if (!sdg) {
        // an SD holds nothing: what follows is not for it
        stopped = true;
        return;
      }
      childOf(sdg, depth);
    }
  }
};

}  // namespace

MString serializeSdgSubtree(ODBObject* object, MString text) {
  if (OmxSdgPtr sdg{object}) {
    text += kSdgOpen;
    if (OmxSdgCaptionPtr caption = captionOf(sdg)) {
      text += caption->getShortName();
      text += kSep;
      if (OmxLongNamePtr longName = caption->getLongName()) {
        text += longName->getContent();
        text += kSep;
        text += longName->getTi();
      } else {
        text += kSep;
      }
    } else {
      // Absent parts still leave their separators, since the reader needs three fields: a group
      // without caption and children becomes "#~[#~#~#~]", which reads back as three empty texts.
      text += kSep;
      text += kSep;
    }
    const uint32_t n = sdg->getSpecialDatasCount();
    for (uint32_t i = 0; i < n; ++i)
      if (ODBObjectPtr child = sdg->getSpecialDatas(i)) text = serializeSdgSubtree(child.get(), std::move(text));
    text += kSdgClose;
  } else if (OmxSdPtr sd{object}) {
    text += kSdOpen;
    text += sd->getSi();
    text += kSep;
    text += sd->getContent();
    text += kSep;
    text += sd->getTi();
    text += kSdClose;
  }
  return text;
}

MString makeSdgClipboardText(ODBObject* object) {
  MString body = serializeSdgSubtree(object, MString());
  // An object that is neither a group nor an SD gets no frame either, so an empty result means
  // there is nothing to copy.
  if (body.empty()) return body;
  MString text(kStart);
  text += kCrLf;
  text += body;
  text += kCrLf;
  text += kEnd;
  return text;
}

bool isSdgClipboardText(std::u16string_view text) { return isFramedClipboardText(text, kStart, kEnd); }

std::u16string_view sdgClipboardBody(std::u16string_view text) { return framedClipboardBody(text); }

// The result is a view into the caller's buffer, which must outlive it. After a complete read it
// begins with the line break before the end marker.
std::u16string_view parseSdgClipboardText(ODBObject* parent, std::u16string_view text,
                                          SdgPasteContext& context) {
  Reader reader{context, text};
  reader.level(parent, 0);
  return reader.text;
}
