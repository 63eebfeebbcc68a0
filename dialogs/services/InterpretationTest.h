// The offline interpretation of a response PDU against a response of the database: the decode
// runs in the object database, its runtime result becomes indented, coloured lines of the
// output area's "Interpretation" channel.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/bramkit/JqvObject.h"
#include "platform/mfc/afxstr.h"
#include "platform/orvadb/classes.h"
#include "platform/tekrun/TekrunComPrimitive.h"

class DbManager;
class JqvByteFieldImpl;
class TekrunDiagTroubleCode;
class TekrunParameter;
class TekrunResponse;
class TekrunValue;

// The layers that names are looked up in, the most specific first.
using TestLayerList = std::vector<ODBObjectPtr>;

// The communication primitive of a decode without an ECU.
class TestRtComPrimitive : public TekrunComPrimitive, public JqvObjectImpl {
public:
    TestRtComPrimitive() : JqvObjectImpl(0, false) {}
};

// Kept while interpretations may run: the database makes its DTC objects through the runtime's
// factory from its construction on, and through the factory it found again after its end.
class InterpretationTest {
public:
    InterpretationTest();
    ~InterpretationTest();
    InterpretationTest(const InterpretationTest&) = delete;
    InterpretationTest& operator=(const InterpretationTest&) = delete;
    // Interprets the response PDU against the element (a response, or a service whose response
    // the PDU's first byte chooses) and writes the lines to channel 5 of the manager's output
    // area. The element's reference is taken over and released before the call returns. An
    // exception out of the decode is reported as one error line.
    void InterpretTestPdu(ODBObjectPtr element, const TestLayerList* layers,
                          const std::shared_ptr<JqvByteFieldImpl>& requestPdu,
                          const std::shared_ptr<JqvByteFieldImpl>& responsePdu, DbManager* manager) const;

private:
    TekrunDiagTroubleCode* (*m_previousFactory)(ODBObject*) = nullptr;
};

// One inheritance path of a layer.
struct LocationHelper {
    OmxProtocolPtr protocol;
    OmxFunctionalGroupPtr functionalGroup;
    OmxBaseVariantPtr baseVariant;
    OmxEcuVariantPtr ecuVariant;
};

// The inheritance paths of the current layer and the layer list of the chosen one.
class TestPduLocationList {
public:
    // Empty without a layer.
    explicit TestPduLocationList(ODBObject* currentLayer = nullptr);
    ~TestPduLocationList();
    TestPduLocationList(const TestPduLocationList&) = delete;
    TestPduLocationList& operator=(const TestPduLocationList&) = delete;
    std::vector<LocationHelper*> locations;   // owned
    TestLayerList layers;
};

// Line kinds of the interpretation.
enum InterpretationLineKind : int {
    kInterpretValue = 0, kInterpretParameter = 1, kInterpretHeader = 2, kInterpretError = 3, kInterpretRange = 5
};
// The longest line written, indentation included.
constexpr int kInterpretationLineLimit = 1024;

// Writes one line: 4 blanks per level, then the formatted text, cut at the line limit; a null
// format writes nothing.
void writeInterpretationLineArgs(DbManager* manager, int kind, int level, const char16_t* format,
                                 const CStringFormatArg* args, size_t count);
template <class... A>
void writeInterpretationLine(DbManager* manager, int kind, int level, const char16_t* format, const A&... args) {
    const CStringFormatArg list[] = {CStringFormatArg(args)..., CStringFormatArg(nullptr)};
    writeInterpretationLineArgs(manager, kind, level, format, list, sizeof...(A));
}
// The value line of a decoded value; an absent or empty unit shows as "-".
void printInterpretedValue(DbManager* manager, int level, TekrunValue* value, const char16_t* unitText, int radix);
// The lines of a decoded response: its header, its error and its parameters. An exception while
// they are read ends them with one error line at the level where it arose.
void listInterpretedResult(TekrunResponse* result, DbManager* manager);
// The lines of a decoded parameter and, one level further in, of its children.
void listInterpretedParameter(TekrunParameter* parameter, DbManager* manager, int level);

// Appends the records of every inheritance path of the layer to the list; record: the path being
// extended, null for a new one.
void collectTestLocations(ODBObjectPtr layer, LocationHelper* record, TestPduLocationList& list);
// Stores the layer in the record's field for its class; other classes are ignored.
void placeLocationLayer(LocationHelper& record, ODBObjectPtr layer);
// The search order of one record: ECU variant, base variant, functional group, protocol, each
// followed by its shared-data layers.
void collectLocationLayers(const LocationHelper& record, TestLayerList& layers);
// Appends the layer's parent layers that are ECU shared data.
void appendSharedDataLayers(TestLayerList& layers, ODBObjectPtr layer);

// Whether a character of a typed PDU text reaches the byte field: hexadecimal digits, commas, blanks.
bool isPduTextCharacter(char16_t c);
// A PDU text as the byte field takes it: characters other than hexadecimal digits, commas and
// blanks dropped, tokens joined by commas (" 62 F1-90 ,01" gives "62,F190,01").
CString normalizePduText(const CString& text);
