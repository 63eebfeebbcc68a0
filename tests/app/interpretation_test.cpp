// The offline interpretation as the author sees it: which response a service PDU chooses, the
// indented and coloured lines of the Interpretation channel, the layers names are looked up in,
// and the window's Interpret button.
#include <string>
#include <vector>

#include <stdexcept>

#include <QApplication>
#include <QTest>

#include "appconfig/settings.h"
#include "dialogs/services/InterpretationTest.h"
#include "dialogs/services/SelectTestPdu.h"
#include "dialogs/services/resources/resource.h"
#include "hub/OutputView.h"
#include "navigators/ItemTree.h"
#include "platform/lorvane/JqvByteField.h"
#include "platform/orvadb/interpret.h"
#include "platform/quenlor/QuenlorDiagTroubleCode.h"
#include "platform/tekrun/TekrunParameter.h"
#include "platform/tekrun/TekrunResponse.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/interpretation_odx.h"

namespace shelltest {
namespace {

// A copy of one output line by value, so that a test can go on reading it after take() has cleared
// the channel.
struct Line {
  std::string text;
  // COLORREF keeps red in the low byte (0x00BBGGRR), so in the expectations below 0x0000FF is red,
  // 0x00C000 green and 0xC00000 blue.
  COLORREF color;
  COLORREF background;
};

// An empty text stands for an empty PDU. The caller shares ownership of the field; interpret()
// passes the result as a temporary, which lives until the call it is passed to has returned.
std::shared_ptr<JqvByteFieldImpl> field(const char16_t* text) {
  auto f = JqvByteFieldImpl::createInstance();
  f->init(text);
  return f;
}

// Gives each test an open document with the interpretation ODX imported, and handles on the first
// layer of three kinds in the container "I". Tests run a PDU through interpret() and read the
// channel back with take() or texts().
class Interpretation : public ShellWithDocument {
 protected:
  void SetUp() override {
    ShellWithDocument::SetUp();
    // A fatal failure inside openDocument() only leaves that function. The wrapper ends SetUp too,
    // before manager is used below.
    ASSERT_NO_FATAL_FAILURE(openDocument());
    ASSERT_TRUE(interptest::importInterpretationOdx(manager->getDatabase(), path("odx").toStdString()));
    OmxDiagLayerContainerPtr dlc;
    OmxKelmotDbPtr root = manager->getDatabaseRoot();
    for (uint32_t i = 0; i < root->getDiagLayerContainersCount(); ++i)
      if (root->getDiagLayerContainers(i)->getShortName() == u"I") dlc = root->getDiagLayerContainers(i);
    // The loop leaves the handle null when no container bears the name, and a fatal failure here
    // keeps the test body from running.
    ASSERT_TRUE(dlc);
    base = dlc->getBaseVariants(0);
    ecu = dlc->getEcuVariants(0);
    protocol = dlc->getProtocols(0);
    out = manager->getOutputView();
    ASSERT_NE(out, nullptr);
  }
  void TearDown() override {
    // Members die with the fixture object, which is after TearDown. The handles are dropped by
    // hand so that none of them still holds a layer while the base class tears the document down.
    base = nullptr;
    ecu = nullptr;
    protocol = nullptr;
    ShellWithDocument::TearDown();
  }
  // The lines of the channel since the last call.
  std::vector<Line> take() {
    out->flush();
    std::vector<Line> lines;
    // A channel without a list counts as a channel without lines: the result is then empty.
    if (COutputLineList* list = out->getChannelLines(kOutputInterpretation))
      for (COutputLine* l : *list) lines.push_back({l->m_text.ToUtf8(), l->m_textColor, l->m_background});
    // The lines are copied by now. Clearing is what makes the next call start afresh, and some
    // tests call texts() for this effect alone.
    out->clearChannel(kOutputInterpretation, false);
    return lines;
  }
  // Empties the channel as take() does, so a test keeps the result in a variable: a second call
  // would return only what was written in between.
  std::vector<std::string> texts() {
    std::vector<std::string> t;
    for (const Line& l : take()) t.push_back(l.text);
    return t;
  }
  // Searches the base variant by short name and returns the first match, or a null handle for an
  // unknown name, which the table tests assert against before use.
  ODBObjectPtr service(const char16_t* name) {
    for (uint32_t i = 0; i < base->getDiagCommsCount(); ++i)
      if (base->getDiagComms(i)->getShortName() == name) return base->getDiagComms(i);
    return {};
  }
  // Interprets the response PDU in the layers of the first inheritance path of the base variant.
  // The path list must not be empty, as front() is taken unchecked. The list is local, so the
  // layers handed over by pointer are valid for this one call.
  void interpret(ODBObjectPtr element, const char16_t* response, const char16_t* request = u"22 F1 90") {
    TestPduLocationList locations(base.object());
    collectLocationLayers(*locations.locations.front(), locations.layers);
    test.InterpretTestPdu(element, &locations.layers, field(request), field(response), manager);
  }

  InterpretationTest test;
  OmxBaseVariantPtr base;
  OmxEcuVariantPtr ecu;
  OmxProtocolPtr protocol;
  COutputView* out = nullptr;
};

// Thirty bytes, enough for every parameter of PR_Read. The decode error test below cuts the same
// bytes off after the twelfth.
const char16_t* const kReadPdu = u"62 F1 90 C8 00 25 AB FF FE 3F C0 00 00 41 42 00 00 48 00 69 02 DE AD 05 07 01 01 00 00 FF";

// Each row gives an element and a PDU and names the first line expected in the channel. A row with
// an empty expectation demands that nothing at all is written.
TEST_F(Interpretation, TheFirstByteChoosesTheResponsePositiveBeforeNegative) {
  struct Case {
    const char* what;
    ODBObjectPtr element;
    const char16_t* pdu;
    std::string first;   // "" for no line at all
  };
  // For the service Read, 62 leads to the positive response and 7F to the negative one, while 50
  // fits neither and is named in the error. An empty PDU has no first byte to choose by, so a
  // service writes nothing; a response given directly needs no choice and still writes its
  // heading.
  const Case cases[] = {
      {"positive", service(u"Read"), u"62 F1 90", "Results of Response PR_Read"},
      {"negative", service(u"Read"), u"7F 22 31", "Results of Response NR_Read"},
      {"no match", service(u"Read"), u"50 01", "Error: No matching response found for ID 50"},
      {"a tie", service(u"Tie"), u"62", "Results of Response PR_Short"},
      {"empty PDU, service", service(u"Read"), u"", ""},
      {"empty PDU, response", base->findPosResponses(u"PR_Short"), u"", "Results of Response PR_Short"},
      {"a request", base->getRequests(0), u"22 F1 90", ""},
      {"a structure", base->getDiagDataDictionarySpec()->getStructures(0), u"05 07", ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.element) << c.what;
    interpret(c.element, c.pdu);
    const std::vector<std::string> lines = texts();
    if (c.first.empty()) {
      // The message is built only when the expectation fails, that is when there is a line, so
      // front() is not reached on an empty vector.
      EXPECT_TRUE(lines.empty()) << c.what << ": " << lines.front();
      continue;
    }
    ASSERT_FALSE(lines.empty()) << c.what;
    EXPECT_EQ(lines.front(), c.first) << c.what;
    // rfind with position 0 is a test for the prefix. An error has to be the only line, with no
    // results after it.
    if (c.first.rfind("Error", 0) == 0) EXPECT_EQ(lines.size(), 1u) << c.what;
  }
  // The engine takes the element over: the caller's handle is all that is left of the call.
  ODBObjectPtr read = service(u"Read");
  // Counted while this handle is held. interpret() takes its element by value, so the count rises
  // during the call and has to be back at this number afterwards.
  const uint32_t refs = read->getRefCount();
  interpret(read, kReadPdu);
  EXPECT_EQ(read->getRefCount(), refs);
}

TEST_F(Interpretation, LinesAreIndentedByLevelAndColouredByKind) {
  interpret(service(u"Read"), kReadPdu);
  const std::vector<Line> lines = take();
  // Returns the first line with that text, or null after a non-fatal failure, so that one missing
  // line does not hide the results for the others. The pointer goes into lines, which outlives it.
  auto find = [&](const std::string& text) -> const Line* {
    for (const Line& l : lines)
      if (l.text == text) return &l;
    ADD_FAILURE() << "no line \"" << text << "\"";
    return nullptr;
  };
  // Each level indents by four spaces. The heading is black, parameter lines are green, value and
  // range lines blue. The value -2 is what the bytes FF FE give as a signed 16-bit number.
  const struct {
    std::string text;
    COLORREF color;
  } expected[] = {
      {"Results of Response PR_Read", 0x000000},
      {"    Parameter SID, Type A_UINT32", 0x00C000},
      {"    Value of type A_UINT32, 62 [-]", 0xC00000},   // shown in hexadecimal, no unit
      {"    RangeInfo: VALID", 0xC00000},
      {"    Value of type A_FLOAT64, 60.0 [degC]", 0xC00000},
      {"    Value of type A_UNICODE2STRING, Busy [-]", 0xC00000},
      {"    Value of type A_UINT32, 11 [-]", 0xC00000},    // decimal without a display radix
      {"    Value of type A_INT32, -2 [-]", 0xC00000},
      {"    Parameter Pair, Type STRUCTURE", 0x00C000},
      {"    RangeInfo: NO_VALUE", 0xC00000},
      {"        Parameter First, Type A_UINT32", 0x00C000},
      {"        Value of type A_UINT32, 5 [-]", 0xC00000},
      {"            Parameter Last, Type A_UINT32", 0x00C000},
      {"    Value of type DTC, P0100 Mass air flow [-]", 0xC00000},
  };
  for (const auto& e : expected)
    if (const Line* l = find(e.text)) {
      EXPECT_EQ(l->color, e.color) << e.text;
      // The background is the same light grey for every kind of line; only the text colour tells
      // them apart.
      EXPECT_EQ(l->background, 0xE0E0E0u) << e.text;
    }
  // The structure has no value line: its range line follows its parameter line.
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].text == "    Parameter Pair, Type STRUCTURE") EXPECT_EQ(lines[i + 1].text, "    RangeInfo: NO_VALUE");
  // One heading and three lines (parameter, value, range) for each of 17 parameters, nested ones
  // included, less the two missing value lines: 1 + 51 - 2 = 50.
  EXPECT_EQ(lines.size(), 1u + 17u * 3u - 2u);   // two structures without value lines
}

// The PDU stops after twelve bytes. Counted from one, 3F C0 00 are bytes 10 to 12, so F32, which
// needs bytes 10 to 13, lacks its last byte. The failure is listed twice: once for the response at
// level 0, once indented at the parameter.
TEST_F(Interpretation, DecodeErrorsAreRedLinesOfTheResponseAndOfTheParameter) {
  interpret(service(u"Read"), u"62 F1 90 C8 00 25 AB FF FE 3F C0 00");
  const std::vector<Line> lines = take();
  // Fatal, because the next checks index the second line.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1].text,
            "Error: Severity ERROR, Code 101, CodeDescription Parameter F32: the PDU is too short: bytes 10 to 13 are "
            "needed, it holds 12 bytes, VendorCode: 0, VendorCodeDescription: ");
  EXPECT_EQ(lines[1].color, 0x0000FFu);
  // Stays false when the line is missing as well as when it has another colour, so the one
  // expectation after the loop covers both.
  bool parameterError = false;
  for (const Line& l : lines)
    if (l.text == "    Error: Code 101, Desc: the PDU is too short: bytes 10 to 13 are needed, it holds 12 bytes, "
                  "VendorCode: 0 VendorDesc: ")
      parameterError = l.color == 0x0000FF;
  EXPECT_TRUE(parameterError);
}

// Calls the printing of one value directly, without a decode, so that type, unit and radix can be
// combined freely.
TEST_F(Interpretation, ValueLinesFollowTheStatusTypeAndRadix) {
  struct Case {
    TekrunValue* value;
    const char16_t* unit;
    int radix;
    const char* line;
  };
  // Radix 16 turns the unsigned 255 into FF, but leaves the signed -5 and the text "On" as they
  // are; radix 8 and 10 keep the decimal text. A null unit and an empty one both print as [-]. An
  // invalid value and an unknown type have fixed wordings of their own.
  const Case cases[] = {
      {new TekrunValue(eJQV_A_UINT32, 255, u"255"), u"", 16, "Value of type A_UINT32, FF [-]"},
      {new TekrunValue(eJQV_A_UINT32, 255, u"255"), nullptr, 10, "Value of type A_UINT32, 255 [-]"},
      {new TekrunValue(eJQV_A_UINT32, 255, u"255"), u"rpm", 8, "Value of type A_UINT32, 255 [rpm]"},
      {new TekrunValue(eJQV_A_INT32, -5, u"-5"), u"K", 16, "Value of type A_INT32, -5 [K]"},
      {new TekrunValue(eJQV_A_UINT32, 1, u"On", true), u"", 16, "Value of type A_UINT32, On [-]"},
      {new TekrunValue(eJQV_A_UNICODE2STRING, 0, u"", false), u"", 10, "Value of type A_UNICODE2STRING, <invalid value> [-]"},
      {new TekrunValue(static_cast<JqvDataType>(99), 0, u"x"), u"", 10, "Value of type [Unknown DataType], x [-]"},
  };
  for (const Case& c : cases) {
    // The table holds plain pointers; the smart pointer takes over the value of this row for the
    // rest of the pass.
    JqvPtr<TekrunValue> v(c.value);
    printInterpretedValue(manager, 2, v.get(), c.unit, c.radix);
    const std::vector<std::string> lines = texts();
    ASSERT_EQ(lines.size(), 1u) << c.line;
    // Level 2 gives eight spaces in front.
    EXPECT_EQ(lines[0], std::string("        ") + c.line);
  }
  // A null value is accepted and writes no line, not even an empty one.
  printInterpretedValue(manager, 1, nullptr, u"", 10);
  EXPECT_TRUE(texts().empty());
}

// Three calls, two lines: the one with the null format leaves no trace.
TEST_F(Interpretation, ALineIsBoundedAndANullFormatWritesNothing) {
  // Far longer than the limit and pure ASCII, so that the UTF-8 size compared below equals the
  // number of characters.
  const std::u16string longText(5000, u'x');
  writeInterpretationLine(manager, kInterpretError, 3, u"%s", longText.c_str());
  // A negative level counts as no indentation: the text starts in the first column.
  writeInterpretationLine(manager, kInterpretValue, -2, u"flat %d", 7);
  writeInterpretationLine(manager, kInterpretValue, 1, nullptr);
  const std::vector<std::string> lines = texts();
  ASSERT_EQ(lines.size(), 2u);
  // The limit holds for the whole line with its indentation: the twelve spaces of level 3 are part
  // of it, and the text is cut to fit the rest.
  EXPECT_EQ(lines[0].size(), static_cast<size_t>(kInterpretationLineLimit));
  EXPECT_EQ(lines[0].substr(0, 13), "            x");
  EXPECT_EQ(lines[1], "flat 7");
}

// The short names in search order, for comparing a whole layer list in one expectation.
std::vector<std::string> names(const TestLayerList& layers) {
  std::vector<std::string> n;
  for (const ODBObjectPtr& l : layers) n.push_back(CString(l->getShortName()).ToUtf8());
  return n;
}

// The four places of a record, always from the ECU variant to the protocol, with "-" for a place
// left empty, so that a gap shows in the comparison.
std::vector<std::string> names(const LocationHelper& r) {
  std::vector<std::string> n;
  for (ODBObject* l : {r.ecuVariant.object(), r.baseVariant.object(), r.functionalGroup.object(), r.protocol.object()})
    n.push_back(l ? CString(l->getShortName()).ToUtf8() : "-");
  return n;
}

// The ECU variant reaches its protocols by two ways, through FG1 to P1 and through FG2 to P2, and
// each way makes a record of its own that repeats EV and BV.
TEST_F(Interpretation, EveryInheritancePathIsARecordAndTheFirstGivesTheSearchOrder) {
  using V = std::vector<std::string>;
  TestPduLocationList fromEcu(ecu.object());
  ASSERT_EQ(fromEcu.locations.size(), 2u);   // shared data opens no record
  // The parentheses around the braced list are needed: without them the preprocessor would split
  // the macro argument at the commas.
  EXPECT_EQ(names(*fromEcu.locations[0]), (V{"EV", "BV", "FG1", "P1"}));
  EXPECT_EQ(names(*fromEcu.locations[1]), (V{"EV", "BV", "FG2", "P2"}));
  collectLocationLayers(*fromEcu.locations[0], fromEcu.layers);
  // Each layer is followed directly by its shared data. FG2 and P2 of the other path have none,
  // which is why that list is shorter.
  EXPECT_EQ(names(fromEcu.layers), (V{"EV", "ESD_EV", "BV", "ESD_BV", "FG1", "ESD_FG1", "P1", "ESD_P1"}));
  // Collecting again replaces the list.
  collectLocationLayers(*fromEcu.locations[1], fromEcu.layers);
  EXPECT_EQ(names(fromEcu.layers), (V{"EV", "ESD_EV", "BV", "ESD_BV", "FG2", "P2"}));

  // Starting at the protocol, the more specific places stay empty and the search covers P1 and its
  // shared data only.
  TestPduLocationList fromProtocol(protocol.object());
  ASSERT_EQ(fromProtocol.locations.size(), 1u);
  EXPECT_EQ(names(*fromProtocol.locations[0]), (V{"-", "-", "-", "P1"}));
  collectLocationLayers(*fromProtocol.locations[0], fromProtocol.layers);
  EXPECT_EQ(names(fromProtocol.layers), (V{"P1", "ESD_P1"}));

  // No layer gives no record, so front() must not be taken on such a list.
  EXPECT_TRUE(TestPduLocationList(nullptr).locations.empty());
}

// Drives the window's handlers directly, without mouse or keyboard: first with no current layer,
// then with the ECU variant as the current one.
TEST_F(Interpretation, TheWindowInterpretsTheTypedPdusAgainstTheSelection) {
  frame()->showInterpretationTest();
  CSelectTestPdu* window = frame()->interpretationTestWindow();
  ASSERT_NE(window, nullptr);
  window->onElementSelected(service(u"Read").get());
  window->responseList().SetWindowText(u"62 F1-90 ,C8");
  window->requestList().SetWindowText(u"22 F1 90");
  // Without a current layer nothing happens.
  const int entries = window->responseList().GetCount();
  // With a null layer, Interpret neither writes a line nor adds the typed PDU to the list, hence
  // the two checks after the call.
  manager->setCurrentDiagLayer(OmxDiagLayerPtr());
  window->onInterpret();
  EXPECT_TRUE(texts().empty());
  EXPECT_EQ(window->responseList().GetCount(), entries);
  manager->setCurrentDiagLayer(OmxDiagLayerPtr(ecu.object()));
  window->onInterpret();
  out->flush();
  out->selectChannel(kOutputInterpretation);
  kelmot::test::captureWindow(frame(), "interpretation_output.png");
  // Read after the picture is taken, because texts() empties the channel that the picture is to
  // show.
  const std::vector<std::string> lines = texts();
  ASSERT_GE(lines.size(), 5u);
  // The hyphen is left out, and the author hears so.
  EXPECT_EQ(lines[0].rfind("Warning: The response \"62 F1-90 ,C8\"", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "Results of Response PR_Read");
  EXPECT_EQ(lines[4], "    Value of type A_UINT32, 62 [-]");
  // A PDU that was interpreted joins the entries of its list, exactly once.
  EXPECT_EQ(window->responseList().GetCount(), entries + 1);
  frame()->closeInterpretationTest();
}


// Each opening starts from the entry shown last: typing replaces its text, as in the first
// opening, instead of running on behind it.
TEST_F(Interpretation, AReopenedWindowStartsFromTheShownEntry) {
  // Layer and element are set before the window exists, so it has to take up the current selection
  // when it opens; the enabled request list below confirms this.
  manager->setCurrentDiagLayer(OmxDiagLayerPtr(ecu.object()));
  manager->selectElement(service(u"Read").get(), false);
  // Used for both openings. The window has to be fetched again each time, as the pointer from
  // before a close is no longer valid.
  auto open = [&] {
    frame()->showInterpretationTest();
    CSelectTestPdu* window = frame()->interpretationTestWindow();
    kelmot::test::showActive(window);
    kelmot::test::pump();
    return window;
  };
  // Types through the focus as an author would and returns the complete text of the list, so
  // leftovers of an older entry would show up in the result.
  auto typed = [](CComboBox& list, const char* text) {
    list.SetFocus();
    kelmot::test::pump();
    kelmot::test::typeText(&list, text);
    CString shown;
    list.GetWindowText(shown);
    return kelmot::test::utf8(shown);
  };
  CSelectTestPdu* window = open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->requestList().IsWindowEnabled());
  EXPECT_EQ(typed(window->requestList(), "22 F1 90"), "22 F1 90");
  EXPECT_EQ(typed(window->responseList(), "62 F1 90 C8"), "62 F1 90 C8");
  window->onInterpret();
  frame()->closeInterpretationTest();
  window = open();
  ASSERT_NE(window, nullptr);
  CString shown;
  window->requestList().GetWindowText(shown);
  EXPECT_EQ(kelmot::test::utf8(shown), "22 F1 90");
  // The list shows "22 F1 90" at this point. If typing ran on behind it, the text would be "22 F1
  // 9022 F1 91".
  EXPECT_EQ(typed(window->requestList(), "22 F1 91"), "22 F1 91");
  EXPECT_EQ(typed(window->responseList(), "7F"), "7F");
  frame()->closeInterpretationTest();
}


// A converted value whose text conversion fails with something else than the runtime's own
// exception.
struct ThrowingValue : TekrunValue {
  ThrowingValue() : TekrunValue(eJQV_A_UINT32, 1, u"1", true) {}
  // A standard exception, to show that the listing also copes with types the runtime does not
  // define itself.
  std::u16string getText() const override { throw std::runtime_error("no text conversion"); }
};

// Makes a decode that reaches a trouble code fail from inside the factory.
TekrunDiagTroubleCode* failingDtcFactory(ODBObject*) { throw std::runtime_error("the DTC factory failed"); }
// Serves as a marker: the test that installs it only compares its address.
TekrunDiagTroubleCode* otherDtcFactory(ODBObject*) { return nullptr; }

// Keeps the DTC factory of the process as the test found it.
struct FactoryKept {
  // Saved when the object is made, so it has to be declared before the test installs a factory.
  // The destructor puts it back even when a fatal assertion leaves the test early.
  CreateDbDTCCallback saved = getCreateDbDTCCallback();
  ~FactoryKept() { setCreateDbDTCCallback(saved); }
};

// Covers two places for an exception: the decode, before any result line is written, and the
// listing, when some lines are already out.
TEST_F(Interpretation, AnExceptionEndsTheLinesWithOneErrorLineWhereItArose) {
  FactoryKept kept;
  // Out of the decode: one red line at level 0, no result lines.
  setCreateDbDTCCallback(&failingDtcFactory);
  interpret(service(u"Read"), kReadPdu);
  std::vector<Line> lines = take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "Error: the DTC factory failed");
  EXPECT_EQ(lines[0].color, 0x0000FFu);
  // The next interpretation runs as usual, and the element was released either way.
  setCreateDbDTCCallback(&QuenlorDiagTroubleCode::createDbDiagTroubleCodeInstance);
  ODBObjectPtr read = service(u"Read");
  const uint32_t refs = read->getRefCount();
  interpret(read, kReadPdu);
  EXPECT_EQ(read->getRefCount(), refs);
  // Also empties the channel, so that the five lines counted below come from the hand-made result
  // alone.
  ASSERT_FALSE(texts().empty());

  // Out of a value's text two levels down: the lines so far, then the error at that level.
  JqvPtr<TekrunResponse> result(new TekrunResponse);
  // The tree is R with Outer and After, and Inner below Outer. Inner is the one whose text throws.
  result->setName(u"R");
  auto* outer = new TekrunParameter(u"Outer", eJQV_STRUCTURE);
  auto* inner = new TekrunParameter(u"Inner", eJQV_A_UINT32);
  inner->setValue(new ThrowingValue);
  outer->addChild(inner);
  result->addParameter(outer);
  // Follows the failing parameter to prove that the listing stops there: its lines must be missing
  // from the count.
  result->addParameter(new TekrunParameter(u"After", eJQV_A_UINT32));
  listInterpretedResult(result.get(), manager);
  lines = take();
  // The heading, two lines for Outer, the parameter line of Inner and the error. Nothing of After
  // follows.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].text, "Results of Response R");
  EXPECT_EQ(lines[1].text, "    Parameter Outer, Type STRUCTURE");
  EXPECT_EQ(lines[3].text, "        Parameter Inner, Type A_UINT32");
  // Eight spaces, the level of Inner: the error stands where the value would have been.
  EXPECT_EQ(lines[4].text, "        Error: no text conversion");
  EXPECT_EQ(lines[4].color, 0x0000FFu);
}

// Follows the factory of the process through the window's life: the marker, then Quenlor's while
// the window is open, during an automation call too, and the marker again after closing. What
// comes back is the factory found at opening, not a default.
TEST_F(Interpretation, TheFactoryFoundIsBackWhenTheLastTestGoes) {
  FactoryKept kept;
  setCreateDbDTCCallback(&otherDtcFactory);
  frame()->showInterpretationTest();
  ASSERT_NE(frame()->interpretationTestWindow(), nullptr);
  const CreateDbDTCCallback quenlor = &QuenlorDiagTroubleCode::createDbDiagTroubleCodeInstance;
  EXPECT_EQ(getCreateDbDTCCallback(), quenlor);
  // An automation call while the window is open leaves the window's factory in place.
  ASSERT_TRUE(dbHubServices().interpretTestPdu(base.object(), service(u"Read"), field(u"22 F1 90"), field(kReadPdu), manager));
  EXPECT_FALSE(texts().empty());
  EXPECT_EQ(getCreateDbDTCCallback(), quenlor);
  frame()->closeInterpretationTest();
  EXPECT_EQ(getCreateDbDTCCallback(), &otherDtcFactory);
}

// The window is told of the element directly, one class after another in the same window, so each
// row also checks that the state of the row before is undone.
TEST_F(Interpretation, TheWindowEnablesItsControlsByTheClassOfTheElement) {
  frame()->showInterpretationTest();
  CSelectTestPdu* window = frame()->interpretationTestWindow();
  ASSERT_NE(window, nullptr);
  struct Case {
    const char* what;
    ODBObjectPtr element;
    bool request, response, interpret;
  };
  // Interpret is enabled whenever at least one of the two lists is. The multiplexer and the field
  // are not looked up but appended to the database for this test.
  const Case cases[] = {
      {"nothing", ODBObjectPtr(), false, false, false},
      {"a request", base->getRequests(0), true, false, true},
      {"a service", service(u"Read"), true, true, true},
      {"a response", base->findPosResponses(u"PR_Short"), false, true, true},
      {"a structure", base->getDiagDataDictionarySpec()->getStructures(0), false, true, true},
      {"a multiplexer", base->getDiagDataDictionarySpec()->appendMuxs(), false, true, true},
      {"a field", base->getDiagDataDictionarySpec()->appendDynamicLengthFields(), false, true, true},
      {"a layer", ODBObjectPtr(ecu.object()), false, false, false},
  };
  for (const Case& c : cases) {
    window->onElementSelected(c.element.get());
    // BOOL is an integer; comparing with FALSE makes a real bool of it, so that any non-zero
    // answer counts as enabled.
    EXPECT_EQ(window->requestList().IsWindowEnabled() != FALSE, c.request) << c.what;
    EXPECT_EQ(window->responseList().IsWindowEnabled() != FALSE, c.response) << c.what;
    EXPECT_EQ(window->GetDlgItem(1655)->IsWindowEnabled() != FALSE, c.interpret) << c.what;
  }
  frame()->closeInterpretationTest();
}

// The entries are stored when the window closes and read back when it opens, so the test closes
// it, looks at the stored strings and opens it again.
TEST_F(Interpretation, AtMostFiftyEntriesAreStoredAndAnEditTextThatIsNoEntryChoosesNone) {
  frame()->showInterpretationTest();
  CSelectTestPdu* window = frame()->interpretationTestWindow();
  ASSERT_NE(window, nullptr);
  // Entries run from "62 00" to "62 3B", ten more than are kept. The last one kept has index 49,
  // which is 31 in hexadecimal: "62 31".
  for (int i = 0; i < 60; ++i) {
    CString entry;
    entry.Format(u"62 %02X", i);
    window->responseList().AddString(entry);
  }
  // Matches none of the entries, so the stored default index is -1 and the reopened list has no
  // selection.
  window->responseList().SetWindowText(u"62 FF FF");
  frame()->closeInterpretationTest();
  EXPECT_EQ(getInterpretationString(u"Response49"), CString(u"62 31"));
  EXPECT_TRUE(getInterpretationString(u"Response50").IsEmpty());
  EXPECT_EQ(getInterpretationNoDefResponse(), -1);
  frame()->showInterpretationTest();
  window = frame()->interpretationTestWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->responseList().GetCount(), 50);
  EXPECT_EQ(window->responseList().GetCurSel(), -1);
  frame()->closeInterpretationTest();
}

// Records what the main window is handed.
struct RecordingMainWindow : CWnd {
  // Counts Tab key presses only. Every message is answered with TRUE, meaning it has been dealt
  // with, so the key goes no further.
  int tabs = 0;
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) ++tabs;
    return TRUE;
  }
};

TEST_F(Interpretation, TheWindowShowsItsIconAndHelpAndHandsCtrlTabToTheMainWindow) {
  frame()->showInterpretationTest();
  CSelectTestPdu* window = frame()->interpretationTestWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_NE(window->SendMessage(WM_GETICON, ICON_SMALL, 0), 0);

  std::vector<std::string> topics;
  // The replacement refers to the local vector, so the saved handler has to be back before this
  // test ends; it is restored straight after the one message.
  auto savedHelp = dbHubServices().showHelpTopic;
  dbHubServices().showHelpTopic = [&topics](const CString& topic) { topics.push_back(topic.ToUtf8()); };
  HELPINFO info{};
  info.cbSize = sizeof info;
  window->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  dbHubServices().showHelpTopic = savedHelp;
  EXPECT_EQ(topics, std::vector<std::string>{"Kelmot.chm::/Html/Kelmot.html"});

  kelmot::test::showActive(window);
  window->responseList().SetFocus();
  kelmot::test::pump();
  RecordingMainWindow main;
  CWnd* savedMain = std::exchange(app_->m_pMainWnd, &main);
  kelmot::test::pressKey(&window->responseList(), Qt::Key_Tab, Qt::ControlModifier);
  app_->m_pMainWnd = savedMain;
  EXPECT_EQ(main.tabs, 1);
  frame()->closeInterpretationTest();
}

// The author clicks into a list or tabs to it, types, and clicks "&Interpret": the bytes land in
// the list clicked, and the results come to the front in their own tab, the clean-output option
// clearing that tab alone.
TEST_F(Interpretation, FocusFollowsTheClickAndTabAndTheResultsShow) {
  // The element is selected through the manager before the window opens, so both lists should be
  // ready for a service.
  manager->setCurrentDiagLayer(OmxDiagLayerPtr(ecu.object()));
  manager->selectElement(service(u"Read").get(), false);
  frame()->showInterpretationTest();
  CSelectTestPdu* window = frame()->interpretationTestWindow();
  ASSERT_NE(window, nullptr);
  kelmot::test::showActive(window);
  kelmot::test::pump();
  CComboBox &request = window->requestList(), &response = window->responseList();
  // Earlier entries may be shown on opening; the typed text is to be compared alone.
  request.SetWindowText(u"");
  response.SetWindowText(u"");
  // The focus may be on the list itself or on the edit field inside it, so the parent of the
  // focused window is accepted too.
  auto focusIn = [](CComboBox& list) {
    CWnd* focus = CWnd::GetFocus();
    return focus && (focus == &list || focus->GetParent() == &list);
  };
  // Clicks near the left edge at half height, which is in the text part of a list and away from
  // the arrow at its right end.
  auto clickInto = [](CWnd& control) {
    CRect r;
    control.GetClientRect(&r);
    kelmot::test::systemClick(&control, 8, r.Height() / 2);
    kelmot::test::pump();
  };
  auto text = [](CWnd& control) {
    CString t;
    control.GetWindowText(t);
    return t.ToUtf8();
  };

  // Keys go where the focus is, as the author's do.
  auto typeHere = [](const char* keys) {
    // The keys are not addressed to a list. If a click failed to move the focus, the bytes would
    // land in the wrong list and the two text comparisons would show it.
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(keys));
  };
  clickInto(request);
  ASSERT_TRUE(focusIn(request));
  typeHere("22 F1 90");
  clickInto(response);
  EXPECT_TRUE(focusIn(response)) << "the click moves the caret";
  typeHere("62 F1 90 C8");
  EXPECT_EQ(text(request), "22 F1 90");
  EXPECT_EQ(text(response), "62 F1 90 C8");
  clickInto(request);
  kelmot::test::pressKey(&request, Qt::Key_Tab);
  kelmot::test::pump();
  EXPECT_TRUE(focusIn(response)) << "Tab moves the caret";

  // Gives the Info tab something to lose: without a line in it, a clearing could not be noticed.
  out->addLine(u"kept", kOutputInfo);
  out->flush();
  const int infoLines = out->getLineCount(kOutputInfo);
  ASSERT_GT(infoLines, 0);
  // Another tab is put in front first, so that the change to the Interpretation tab can only come
  // from the click on Interpret.
  out->selectChannel(kOutputInfo);
  window->CheckDlgButton(IDC_TEST_CLEAN_OUTPUT, BST_CHECKED);
  clickInto(*window->GetDlgItem(IDC_TEST_INTERPRET));
  EXPECT_EQ(out->getCurrentChannel(), kOutputInterpretation) << "the results come to the front";
  const std::vector<std::string> lines = texts();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Results of Response PR_Read");
  EXPECT_EQ(out->getLineCount(kOutputInfo), infoLines) << "the Info tab is not cleared";
  frame()->closeInterpretationTest();
}

// What Interpret cannot take as it was typed, or cannot interpret, it says in the channel: a text
// with characters that are no PDU's, an element that is no service or response. A service
// without a response PDU gets no line: there is nothing to interpret.
TEST_F(Interpretation, TheWindowSaysWhyItInterpretsNothingOrLessThanWasTyped) {
  manager->setCurrentDiagLayer(OmxDiagLayerPtr(ecu.object()));
  frame()->showInterpretationTest();
  CSelectTestPdu* window = frame()->interpretationTestWindow();
  ASSERT_NE(window, nullptr);
  kelmot::test::showActive(window);
  // A null text means that the list is not typed into, as it is not enabled for that element; an
  // empty text demands an enabled list that is left blank. The lines are a prefix of what has to
  // appear, except where the checks in the loop want an exact count.
  const struct {
    const char* what;
    ODBObjectPtr element;
    const char* request;
    const char* response;
    std::vector<std::string> lines;   // the first ones
  } cases[] = {
      {"a request, typed ZZ", base->getRequests(0), "ZZ", nullptr,
       {"Warning: The request \"ZZ\" holds characters that are no hexadecimal digits, blanks or commas; it is read as "
        "\"\".",
        "Error: \"RQ_Read\" is not interpreted: a response PDU is interpreted against a service or a response."}},
      {"a service, request ZZ", service(u"Read"), "ZZ", "62 F1 90 C8",
       {"Warning: The request \"ZZ\" holds characters that are no hexadecimal digits, blanks or commas; it is read as "
        "\"\".",
        "Results of Response PR_Read"}},
      {"a service, a response with a hyphen", service(u"Read"), "22 F1 90", "62 F1-90 C8",
       {"Warning: The response \"62 F1-90 C8\" holds characters that are no hexadecimal digits, blanks or commas; it is "
        "read as \"62,F190,C8\".",
        "Results of Response PR_Read"}},
      // The engine interprets nothing without a response: no line, the request's as typed kept.
      {"a service without a response PDU", service(u"Read"), "22 F1 90", "", {}},
      {"a structure", base->getDiagDataDictionarySpec()->getStructures(0), nullptr, "01 02",
       {"Error: \"Pair\" is not interpreted: a response PDU is interpreted against a service or a response."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    manager->selectElement(c.element.get(), false);
    kelmot::test::pump();
    // Both lists are cleared in each pass, also the one without a text, so that nothing typed for
    // the row before is interpreted again.
    for (auto [list, typed] : {std::pair{&window->requestList(), c.request}, std::pair{&window->responseList(), c.response}}) {
      list->SetWindowText(u"");
      if (!typed) continue;
      ASSERT_TRUE(list->IsWindowEnabled());
      list->SetFocus();
      kelmot::test::typeText(list, typed);
    }
    // Called for its side effect: whatever is in the channel before the click is thrown away.
    texts();
    CWnd* button = window->GetDlgItem(IDC_TEST_INTERPRET);
    kelmot::test::systemClick(button, 8, 8);
    kelmot::test::pump();
    const std::vector<std::string> lines = texts();
    // Fatal, because the next line builds a range of that many lines from the beginning.
    ASSERT_GE(lines.size(), c.lines.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + c.lines.size()), c.lines);
    // No expected line, or an error as the last one, means that no results may follow. The test
    // for empty comes first, since back() needs an element.
    if (c.lines.empty() || c.lines.back().rfind("Error", 0) == 0)
      EXPECT_EQ(lines.size(), c.lines.size()) << "nothing is interpreted";
  }
  frame()->closeInterpretationTest();
}

// The handles are released before the close, so that the fixture holds no layer of a database that
// is going away. TearDown sets them to null once more, which does no harm.
TEST_F(Interpretation, ClosingTheDatabaseByAnyRoadClosesTheWindow) {
  frame()->showInterpretationTest();
  ASSERT_NE(frame()->interpretationTestWindow(), nullptr);
  base = nullptr;
  ecu = nullptr;
  protocol = nullptr;
  // The manager's own close, as the document's close road does not run here.
  ASSERT_TRUE(manager->closeDatabase(true, false));
  kelmot::test::pump();
  EXPECT_EQ(frame()->interpretationTestWindow(), nullptr);
}

// The window opened from the Check menu and closed by its button, by Escape or by its title bar
// gives the activation back to the main window, with the focus where it was: the next key goes
// to the Data Navigator the author left.
TEST_F(Interpretation, ClosingTheWindowActivatesTheMainWindowAgain) {
  // Brings the base variant into the Data Navigator, so that the service has an item there to be
  // selected in each pass.
  manager->setCurrentLocation(base.object());
  kelmot::test::pump(5);
  auto* items = dynamic_cast<CItemTree*>(doc->getItemTree());
  ASSERT_NE(items, nullptr);
  const struct {
    const char* what;
    std::function<void(CSelectTestPdu&)> close;
  } roads[] = {
      {"its Close button", [](CSelectTestPdu& w) {
         CWnd* button = w.GetDlgItem(IDCLOSE);
         CRect r;
         button->GetClientRect(&r);
         kelmot::test::systemClick(button, r.CenterPoint().x, r.CenterPoint().y);
       }},
      {"Escape", [](CSelectTestPdu& w) { kelmot::test::pressKey(&w.responseList(), Qt::Key_Escape); }},
      {"its title bar", [](CSelectTestPdu& w) { w.SendMessage(WM_CLOSE); }},
  };
  // Every pass starts from the same state, the main window active and the focus in the Data
  // Navigator, and checks it before opening the window, so that a later match means the focus came
  // back.
  for (const auto& road : roads) {
    SCOPED_TRACE(road.what);
    kelmot::test::showActive(frame());
    items->focusAndSelect(items->itemOfObject(service(u"Read").get()));
    kelmot::test::pump(5);
    ASSERT_EQ(CWnd::GetFocus(), items);
    // The window is opened by the frame's menu command here and not by a direct call, as the way
    // the activation travels is what is tested.
    frame()->SendMessage(WM_COMMAND, 32828);
    kelmot::test::pump(5);
    CSelectTestPdu* window = frame()->interpretationTestWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(CWnd::GetActiveWindow(), window);
    road.close(*window);
    kelmot::test::pump(5);
    // Fatal, since the next pass opens the window again and must not meet the old one.
    ASSERT_EQ(frame()->interpretationTestWindow(), nullptr);
    EXPECT_EQ(CWnd::GetActiveWindow(), frame());
    EXPECT_EQ(CWnd::GetFocus(), items);
  }
}

}  // namespace
// The window opens as a new window does, centred on the main window, wherever that stands: not
// at the main window's corner over its menu bar and toolbar.
TEST_F(Interpretation, TheWindowOpensCentredOnTheMainWindow) {
  // Away from the screen's corner, so that a window centred on the main window differs from one
  // placed at the origin. The centre asked for is x = 120 + 500 = 620 and y = 80 + 350 = 430.
  frame()->MoveWindow(120, 80, 1000, 700);
  kelmot::test::pump();
  frame()->showInterpretationTest();
  CSelectTestPdu* window = frame()->interpretationTestWindow();
  ASSERT_NE(window, nullptr);
  kelmot::test::pump();
  CRect main, shown;
  // Both rectangles are in screen coordinates and can be compared directly. The two pixels allowed
  // below leave room for the rounding when odd sizes are halved.
  frame()->GetWindowRect(&main);
  window->GetWindowRect(&shown);
  EXPECT_LE(std::abs(shown.CenterPoint().x - main.CenterPoint().x), 2) << shown.left << "," << shown.top;
  EXPECT_LE(std::abs(shown.CenterPoint().y - main.CenterPoint().y), 2) << shown.left << "," << shown.top;
  frame()->closeInterpretationTest();
}

}  // namespace shelltest
