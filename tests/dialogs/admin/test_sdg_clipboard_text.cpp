// The clipboard text of special data, written and read over the object model without a window:
// the exact text, what a paste recreates, and foreign text that must end a paste cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "dialogs/admin/SdgClipboardText.h"
#include "dialogs/admin/SdgHolders.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"

namespace {

std::string u8(std::u16string_view s) { return orvadb::toUtf8(s); }
MString u16(std::string_view s) { return orvadb::fromUtf8(s); }

// Stands in for the SDG tree: it selects every SDG and SD the database announces as inserted.
struct FakeTree : SdgPasteContext, OdbEventCallback {
  // False plays a tree with nothing selected, which differs from a selected Root: there this stays
  // true and the selected object is null.
  bool hasSelection = true;
  ODBObjectPtr selected;   // null: the Root
  ODBObjectPtr element;
  bool currentSelection(ODBObjectPtr& object) override {
    object = selected;
    return hasSelection;
  }
  ODBObjectPtr rootElement() override { return element; }
  // Moves the selection to each new SDG or SD. A paste asks for the selection through this same
  // object, so what it has just inserted can change where its next item goes.
  void objectInserted(ODBObject* o) override {
    if (o->isA(eOmxClass_SpecialData)) selected = o;
  }
};

// One database holds both sides: objects are built in the source container, and pastes at the Root
// go to the target, so the counts there show just what a paste made.
struct Model {
  ODB* db = createKelmotDb(nullptr);
  OmxDiagLayerContainerPtr source = db->getRoot()->appendDiagLayerContainers();
  OmxDiagLayerContainerPtr target = db->getRoot()->appendDiagLayerContainers();
  FakeTree tree;
  Model() {
    source->setShortName(u"SRC");
    target->setShortName(u"DST");
    tree.element = ODBObjectPtr(target.object());
    // The tree listens to the database from here on, so SDGs and SDs that a test builds itself
    // move the selection as well. Tests therefore set the selection again right before they paste.
    db->setEventCallback(&tree);
  }
  ~Model() {
    // The callback is taken out first, so nothing announced during the release reaches the tree.
    db->setEventCallback(nullptr);
    db->release();
  }
  // Pastes as the tree's Paste does, after its framing checks.
  bool paste(const MString& text) {
    // Text without proper framing is refused before the parser sees it. True means only that the
    // text was framed, not that anything was inserted.
    if (!isSdgClipboardText(text)) return false;
    parseSdgClipboardText(nullptr, sdgClipboardBody(text), tree);
    return true;
  }
};

// A null long name leaves the long name object out, and the ti text is then ignored; an empty
// string creates the object with empty content.
OmxSdgPtr sdgWithCaption(const OmxSdgPtr& sdg, const char16_t* sn, const char16_t* ln, const char16_t* ti) {
  OmxSdgCaptionPtr cap = sdg->getOrCreateSdgCaption();
  cap->setShortName(sn);
  if (ln) {
    cap->getOrCreateLongName()->setContent(ln);
    cap->getOrCreateLongName()->setTi(ti);
  }
  return sdg;
}

OmxSdPtr addSd(const OmxSdgPtr& sdg, const char16_t* si, const char16_t* value, const char16_t* ti) {
  OmxSdPtr sd(sdg->appendSpecialDatas(eOmxClass_Sd));
  sd->setSi(si);
  sd->setContent(value);
  sd->setTi(ti);
  return sd;
}

// Builds the frame exactly as the check expects it: the start marker is the very first text, each
// marker is parted from the body by a line break, and nothing follows the end marker.
MString framed(std::string_view body) { return u16("?-/~!start\r\n" + std::string(body) + "\r\n?-/~!end"); }

}  // namespace

TEST(SdgClipboardText, RoundTripsWriteTheExactTextAndRecreateTheObjects) {
  struct Case {
    const char* name;
    std::function<ODBObjectPtr(Model&)> build;   // the object copied
    bool rootSelected;                           // else the target's first SDG is selected
    // An SDG reads #~[ short name #~ long name #~ its ti #~ and then its content up to the closing
    // bracket; an SD reads #~( si #~ content #~ ti #~). The #~ after the third field also
    // introduces the next marker, so an SDG with no texts and no content is #~[#~#~#~].
    const char* body;                            // the written item
  } cases[] = {
      {"own caption",
       [](Model& m) {
         OmxSdgPtr g = sdgWithCaption(appendSdgToHolder(m.source.object()), u"SN", u"LN", u"LT");
         // The format has no place for the SI of an SDG, so this text must be missing from the
         // written item and from the pasted SDG.
         g->setSi(u"not carried");
         addSd(g, u"A", u"V", u"T");
         return ODBObjectPtr(g.object());
       },
       true, "#~[SN#~LN#~LT#~(A#~V#~T#~)#~]"},
      {"caption reference",
       [](Model& m) {
         OmxSdgPtr a = sdgWithCaption(appendSdgToHolder(m.source.object()), u"CAP", u"Cap long", u"CT");
         a->getSdgCaption()->setOdxId(u"CAP_ID");
         // This SDG has no caption of its own; the expected text holds the three texts of the
         // caption it refers to.
         OmxSdgPtr b = appendSdgToHolder(m.source.object());
         EXPECT_TRUE(b->setSdgCaptionRefTarget(a->getSdgCaption().object()));
         return ODBObjectPtr(b.object());
       },
       true, "#~[CAP#~Cap long#~CT#~]"},
      {"no long name",
       [](Model& m) { return ODBObjectPtr(sdgWithCaption(appendSdgToHolder(m.source.object()), u"S", nullptr, nullptr).object()); },
       true, "#~[S#~#~#~]"},
      {"no caption",
       [](Model& m) { return ODBObjectPtr(appendSdgToHolder(m.source.object()).object()); },
       true, "#~[#~#~#~]"},
      {"nested SDGs and SDs",
       [](Model& m) {
         OmxSdgPtr g = sdgWithCaption(appendSdgToHolder(m.source.object()), u"G", u"", u"");
         addSd(g, u"a", u"1", u"");
         OmxSdgPtr inner = sdgWithCaption(OmxSdgPtr(g->appendSpecialDatas(eOmxClass_Sdg)), u"I", u"In", u"IT");
         addSd(inner, u"b", u"2", u"t2");
         // An SDG without a caption that holds an SD without texts, two levels down: the empty
         // fields must still be written so that the parser can count them.
         OmxSdgPtr deeper(inner->appendSpecialDatas(eOmxClass_Sdg));
         addSd(deeper, u"", u"", u"");
         addSd(g, u"c", u"3", u"t3");
         return ODBObjectPtr(g.object());
       },
       true, "#~[G#~#~#~(a#~1#~#~)#~[I#~In#~IT#~(b#~2#~t2#~)#~[#~#~#~(#~#~#~)#~]#~]#~(c#~3#~t3#~)#~]"},
      {"SD onto an SDG",
       [](Model& m) {
         OmxSdgPtr g = appendSdgToHolder(m.source.object());
         return ODBObjectPtr(addSd(g, u"X", u"val", u"ti").object());
       },
       false, "#~(X#~val#~ti#~)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m;
    ODBObjectPtr copied = c.build(m);
    const MString text = makeSdgClipboardText(copied.get());
    EXPECT_EQ(u8(text), u8(framed(c.body)));

    OmxSdgPtr existing;
    if (c.rootSelected) {
      // Building the source object has moved the fake tree's selection, so it is set back to the
      // Root here.
      m.tree.selected = ODBObjectPtr();
    } else {
      existing = appendSdgToHolder(m.target.object());
      // Gives the target SDG one child, so that the pasted SD must show up at index 1 and a paste
      // in front of it would fail.
      addSd(existing, u"first", u"", u"");
      m.tree.selected = ODBObjectPtr(existing.object());
    }
    ASSERT_TRUE(m.paste(text));
    ODBObjectPtr pasted;
    if (c.rootSelected) {
      ASSERT_EQ(m.target->getSdgsCount(), 1u);
      pasted = m.target->getSdgs(0);
      OmxSdgPtr sdg(pasted);
      EXPECT_TRUE(sdg->getSdgCaption()) << "a pasted SDG always has an own caption";
      EXPECT_FALSE(sdg->hasSdgCaptionRef());
      // Holds for the cases without a long name or a caption too: the paste creates both objects,
      // with empty texts.
      EXPECT_TRUE(sdg->getSdgCaption()->getLongName());
      EXPECT_FALSE(sdg->hasSi());
    } else {
      ASSERT_EQ(existing->getSpecialDatasCount(), 2u);
      pasted = existing->getSpecialDatas(1);   // shown last
    }
    // Writing the pasted object again must give the same item. The caption reference passes as
    // well, because the pasted caption carries the texts it was written with.
    EXPECT_EQ(u8(serializeSdgSubtree(pasted.get(), MString())), c.body);
  }
}

TEST(SdgClipboardText, WhereAPasteGoes) {
  Model m;
  OmxSdgPtr g = sdgWithCaption(appendSdgToHolder(m.source.object()), u"G", u"L", u"");
  OmxSdPtr sd = addSd(g, u"s", u"v", u"t");

  // nothing written without an object, nor for another class
  EXPECT_TRUE(makeSdgClipboardText(nullptr).empty());
  EXPECT_TRUE(makeSdgClipboardText(m.source.object()).empty());

  // an SD onto the Root, anything onto an SD, or without a selection: nothing
  m.tree.selected = ODBObjectPtr();
  // The framing is valid, so paste() returns true; that the SD found no place shows only in the
  // count below.
  ASSERT_TRUE(m.paste(makeSdgClipboardText(sd.object())));
  EXPECT_EQ(m.target->getSdgsCount(), 0u);
  OmxSdgPtr t = appendSdgToHolder(m.target.object());
  OmxSdPtr tsd = addSd(t, u"only", u"", u"");
  m.tree.selected = ODBObjectPtr(tsd.object());
  ASSERT_TRUE(m.paste(makeSdgClipboardText(g.object())));
  EXPECT_EQ(t->getSpecialDatasCount(), 1u);
  m.tree.hasSelection = false;
  ASSERT_TRUE(m.paste(makeSdgClipboardText(g.object())));
  EXPECT_EQ(t->getSpecialDatasCount(), 1u);
  EXPECT_EQ(m.target->getSdgsCount(), 1u);

  // two top-level items with the Root selected: the second goes where the selection stands
  // after the first (its last inserted SD), which takes nothing; with an SDG selected both go in
  m.tree.hasSelection = true;
  m.tree.selected = ODBObjectPtr();
  // Item A goes to the Root and its SD x becomes the selection, so B would have to go onto an SD
  // and is dropped. The target then holds the earlier SDG and A, two in all.
  ASSERT_TRUE(m.paste(framed("#~[A#~#~#~(x#~#~#~)#~]#~[B#~#~#~]")));
  ASSERT_EQ(m.target->getSdgsCount(), 2u);
  EXPECT_EQ(u8(m.target->getSdgs(1)->getSdgCaption()->getShortName()), "A");
  m.tree.selected = ODBObjectPtr(t.object());
  // Here y must land beside C and not inside it, although inserting C has moved the selection to
  // C: the SDG selected at the start stays the destination.
  ASSERT_TRUE(m.paste(framed("#~[C#~#~#~]#~(y#~#~#~)")));
  ASSERT_EQ(t->getSpecialDatasCount(), 3u);
  EXPECT_EQ(u8(serializeSdgSubtree(t->getSpecialDatas(1).get(), MString())), "#~[C#~#~#~]");
  EXPECT_EQ(u8(serializeSdgSubtree(t->getSpecialDatas(2).get(), MString())), "#~(y#~#~#~)");
  ASSERT_EQ(m.target->getSdgsCount(), 2u);
}

TEST(SdgClipboardText, ForeignAndMalformedTextEndsThePasteWithoutHarm) {
  struct Case {
    const char* name;
    std::string text;
    bool framedOk;
    // The SDG is made before its fields are complete, so framed but broken text can leave one
    // behind. In the case with D, the parser has read A, B and C and finds D where a marker
    // belongs; the SDG A stays. With hello there is no marker at all and nothing is made.
    uint32_t sdgsMade;   // top-level SDGs in the target afterwards
  } cases[] = {
      {"no framing", "#~[A#~#~#~]", false, 0},
      {"start not at the beginning", " ?-/~!start\r\n#~[A#~#~#~]\r\n?-/~!end", false, 0},
      {"end marker misplaced", "?-/~!start\r\n#~[A#~#~#~]\r\n?-/~!end\r\n", false, 0},
      {"end marker inside", "?-/~!start\r\n#~[?-/~!end#~#~#~]\r\n?-/~!end", false, 0},
      {"empty", "", false, 0},
      {"a field holding #~", "?-/~!start\r\n#~[A#~B#~C#~D#~]\r\n?-/~!end", true, 1},
      {"early end", "?-/~!start\r\n#~[A#~B\r\n?-/~!end", true, 1},
      {"garbage where a marker belongs", "?-/~!start\r\nhello\r\n?-/~!end", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m;
    m.tree.selected = ODBObjectPtr();
    const MString text = u16(c.text);
    EXPECT_EQ(isSdgClipboardText(text), c.framedOk);
    if (c.framedOk) {
      // Framed text is parsed directly; for the rest, paste() must refuse and leave the target
      // empty.
      parseSdgClipboardText(nullptr, sdgClipboardBody(text), m.tree);
    } else {
      m.paste(text);
    }
    EXPECT_EQ(m.target->getSdgsCount(), c.sdgsMade);
  }
  {
    // text that runs out inside an SD: the SDG and SD made so far stay
    Model m;
    m.tree.selected = ODBObjectPtr();
    // Goes to the parser without the frame. The text ends after the SI of the SD, so content and
    // ti are missing, yet the SD counts.
    parseSdgClipboardText(nullptr, u"#~[A#~B#~C#~(s#~", m.tree);
    ASSERT_EQ(m.target->getSdgsCount(), 1u);
    EXPECT_EQ(m.target->getSdgs(0)->getSpecialDatasCount(), 1u);
  }

  // 100,000 nested SDGs: the paste stops at its nesting limit with what it made
  Model m;
  m.tree.selected = ODBObjectPtr();
  std::string deep = "?-/~!start\r\n";
  // Each round opens an SDG and closes none. It gives only two separators, because the #~ in front
  // of the next bracket ends the third field.
  for (int i = 0; i < 100000; ++i) deep += "#~[#~#~";
  deep += "\r\n?-/~!end";
  const MString text = u16(deep);
  ASSERT_TRUE(isSdgClipboardText(text));
  parseSdgClipboardText(nullptr, sdgClipboardBody(text), m.tree);
  ASSERT_EQ(m.target->getSdgsCount(), 1u);
  int depth = 1;
  // Follows the first child at each level, starting at 1 for the top SDG. The walk ends at an SDG
  // without content or at a child that is no SDG.
  for (OmxSdgPtr s = m.target->getSdgs(0); s && s->getSpecialDatasCount() > 0; s = OmxSdgPtr(s->getSpecialDatas(0)))
    ++depth;
  // The two bounds leave open whether the top SDG counts towards the limit, but reject a paste
  // that stops too early or runs on.
  EXPECT_LE(depth, kMaxSdgPasteDepth + 1);
  EXPECT_GE(depth, kMaxSdgPasteDepth);
}

#include "dialogs/admin/DocumentationCollector.h"
#include "platform/orvadb/odx/odx_import.h"
#include "tests/support/kelmot_test_support.h"

namespace {
// Serves as the progress callback of both the settings and the import, and reports 0 each time.
long quietProgress(const char16_t*, long, long) { return 0; }
}  // namespace

TEST(SdgClipboardText, RealSdgsWithAnOwnCaptionAndACaptionReference) {
  const std::filesystem::path file = kelmot::test::testdataDir() / "odxtools/from-tests/multiple_ecu_jobs.odx-m";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "test data absent: " << file;
  Model m;
  ImportSettings settings(quietProgress);
  settings.setImportProperties(false, false, false, true, true, false, false, false);
  ASSERT_TRUE(importODXToDatabase(m.db, {u16(file.string())}, nullptr, settings, quietProgress, false));
  OmxMultipleEcuJobPtr job = m.db->getRoot()->getMultipleEcuJobSpecs(0)->getMultipleEcuJobs(0);
  ASSERT_TRUE(job);

  OmxAdminDataPtr admin;
  CompanyDataArray companies;
  SdgArray sdgs;
  ProjectInfoArray infos;
  EXPECT_TRUE(collectDocumentationItems(job.object(), admin, companies, sdgs, infos));
  // The two SDGs of the job are taken in this order, and the checks below rely on it: both are
  // called foo and differ in the content of their SD.
  ASSERT_EQ(sdgs.GetSize(), 2);
  EXPECT_TRUE(admin);
  EXPECT_EQ(companies.GetSize(), 0);

  // the caption reference writes the referenced caption's texts; the paste gets an own caption
  EXPECT_EQ(u8(makeSdgClipboardText(sdgs[0].object())), u8(framed("#~[foo#~#~#~(#~bla bla#~#~)#~]")));
  const MString text = makeSdgClipboardText(sdgs[1].object());
  EXPECT_EQ(u8(text), u8(framed("#~[foo#~#~#~(#~blab blab#~#~)#~]")));
  // The import ran with the fake tree listening, so the selection may stand on an imported object;
  // the Root is chosen anew.
  m.tree.selected = ODBObjectPtr();
  ASSERT_TRUE(m.paste(text));
  ASSERT_EQ(m.target->getSdgsCount(), 1u);
  OmxSdgPtr pasted = m.target->getSdgs(0);
  EXPECT_FALSE(pasted->hasSdgCaptionRef());
  ASSERT_TRUE(pasted->getSdgCaption());
  EXPECT_EQ(u8(pasted->getSdgCaption()->getShortName()), "foo");
  // Equal names are not enough: the pasted caption must be a new object and not the one that the
  // first SDG owns.
  EXPECT_NE(pasted->getSdgCaption().object(), sdgs[0]->getSdgCaption().object());
}
