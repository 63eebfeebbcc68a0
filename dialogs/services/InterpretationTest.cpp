/*
 * Decodes a response PDU against a diagnostic service or response and writes the result as
 * indented, coloured lines to the output view. InterpretTestPdu picks the response, runs the
 * decode and passes the result to listInterpretedResult, which walks the parameters recursively. A
 * thread-local level follows the walk, so that an exception becomes an error line at the depth
 * where it arose. The second half gathers inheritance paths of a layer as LocationHelper records,
 * turns a record into an ordered layer list for the decode, and normalizes typed PDU text.
 */
#include "dialogs/services/InterpretationTest.h"

#include <string>

#include "hub/DbManager.h"
#include "hub/OutputView.h"
#include "platform/bramkit/JqvTypes.h"
#include "platform/lorvane/JqvByteField.h"
#include "platform/orvadb/interpret.h"
#include "platform/orvadb/orvadb.h"
#include "platform/orvadb/param_lookup.h"
#include "platform/quenlor/QuenlorDiagTroubleCode.h"
#include "platform/tekrun/TekrunResponse.h"

namespace {

bool isHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// COLORREF keeps blue in the high byte and red in the low one, so 0x0000FF is red for errors and
// 0xC00000 is blue, which value and range lines get through the default.
COLORREF textColorOf(int kind) {
    switch (kind) {
        case kInterpretParameter: return 0x00C000;
        case kInterpretHeader: return 0x000000;
        case kInterpretError: return 0x0000FF;
        default: return 0xC00000;
    }
}

template <class E>
const char16_t* shortText(E value, const char16_t* fallback) {
    const char16_t* t = EnumToString::getShortString(value);
    return t ? t : fallback;
}

// The response of a service whose identifier is the byte: positive responses first.
ODBObjectPtr responseFor(OmxDiagService& service, uint8_t id) {
    // A null target or a response without a message identifier is no match. The identifier is
    // compared in full width, so 0x162 does not match the byte 0x62.
    auto matches = [id](const ODBObjectPtr& r) {
        uint32_t rid = 0;
        return r && orvadb::getMessageIdentifier(r.get(), rid) && rid == id;
    };
    for (uint32_t i = 0; i < service.getPosResponseRefsCount(); ++i)
        if (ODBObjectPtr r = service.getPosResponseRefsTarget(i); matches(r)) return r;
    for (uint32_t i = 0; i < service.getNegResponseRefsCount(); ++i)
        if (ODBObjectPtr r = service.getNegResponseRefsTarget(i); matches(r)) return r;
    return {};
}

// The level of the line being written, so that an exception of the walk is reported where it
// arose; each reader sets it before it reads.
thread_local int t_walkLevel = 0;

// The error line of the exception being handled, at the level where it arose.
void writeExceptionLine(DbManager* manager, int level) {
    CString text = u"unknown exception";
    try {
        // Rethrowing recovers the type of the current exception, so this function may be called
        // only from inside a catch block; without an active exception, the throw would terminate
        // the program.
        throw;
    } catch (const std::exception& e) {
        text = CString::FromUtf8(e.what());
    } catch (...) {
    }
    writeInterpretationLine(manager, kInterpretError, level, u"Error: %s", text);
}

// Inheritance paths are a few levels deep; deeper means parent references that go round.
constexpr int kDeepestPath = 32;

void collectTestLocationsAt(ODBObjectPtr layer, LocationHelper* record, TestPduLocationList& list, int depth) {
    if (!layer) return;
    if (!record) {
        record = new LocationHelper;
        list.locations.push_back(record);
    }
    // The parents must be fetched first, because the next statement moves layer away.
    const std::vector<ODBObjectPtr> parents = orvadb::getParentLayers(layer.get());
    placeLocationLayer(*record, std::move(layer));
    // At the limit the layer itself is still recorded, but its parents are not followed, which
    // ends a circular chain.
    if (depth >= kDeepestPath) return;
    bool first = true;
    for (const ODBObjectPtr& parent : parents) {
        if (!parent || parent->getClassId() == eOmxClass_EcuSharedData) continue;
        if (first) {
            first = false;
            collectTestLocationsAt(parent, record, list, depth + 1);
            continue;
        }
        // A further parent starts a path of its own, copied from what the record holds by now. If
        // base variant B has protocols P1 and P2, the first record ends with B and P1; the branch
        // copies both, and P2 then replaces P1 in the protocol slot.
        auto* branch = new LocationHelper;
        list.locations.push_back(branch);
        placeLocationLayer(*branch, record->protocol);
        placeLocationLayer(*branch, record->functionalGroup);
        placeLocationLayer(*branch, record->baseVariant);
        placeLocationLayer(*branch, record->ecuVariant);
        collectTestLocationsAt(parent, branch, list, depth + 1);
    }
}

}  // namespace

// The current callback is saved before it is replaced, and the destructor puts it back.
// Overlapping instances must therefore end in reverse order of creation, or a callback saved in
// between is restored last.
InterpretationTest::InterpretationTest() : m_previousFactory(getCreateDbDTCCallback()) {
    setCreateDbDTCCallback(&QuenlorDiagTroubleCode::createDbDiagTroubleCodeInstance);
}

InterpretationTest::~InterpretationTest() { setCreateDbDTCCallback(m_previousFactory); }

void InterpretationTest::InterpretTestPdu(ODBObjectPtr element, const TestLayerList* layers,
                                          const std::shared_ptr<JqvByteFieldImpl>& requestPdu,
                                          const std::shared_ptr<JqvByteFieldImpl>& responsePdu,
                                          DbManager* manager) const {
    if (!element) return;
    const std::shared_ptr<JqvByteFieldImpl> response = responsePdu ? responsePdu : JqvByteFieldImpl::createInstance();
    switch (element->getClassId()) {
        case eOmxClass_DiagService: {
            if (response->getLength() == 0) return;
            const uint8_t id = response->getBytes().front();
            // The first byte selects the response: for 62 01 02 the service is searched for
            // identifier 0x62, and without a match the error line ends in "ID 62".
            ODBObjectPtr chosen = responseFor(*OmxDiagServicePtr(element.get()), id);
            if (!chosen) {
                writeInterpretationLine(manager, kInterpretError, 0, u"Error: No matching response found for ID %02X", id);
                return;
            }
            element = chosen;
            break;
        }
        // An element that is already a response is decoded as given, without comparing its
        // identifier or requiring a non-empty PDU.
        case eOmxClass_GlobalNegResponse:
        case eOmxClass_PosResponse:
        case eOmxClass_NegResponse:
            break;
        default:
            return;
    }
    JqvPtr<TekrunResponse> result(new TekrunResponse);
    JqvPtr<TestRtComPrimitive> primitive(new TestRtComPrimitive);
    result->getResult()->setPdu(response);
    OmxResponsePtr omxResponse(element.get());
    // What the decode throws ends the interpretation with one error line; the objects of the
    // decode go with this call either way.
    try {
        OmxInterpretInfo info(false);
        info.setResponsePdu(response);
        info.setRequestPdu(requestPdu ? requestPdu : JqvByteFieldImpl::createInstance());
        info.setResult(result->getResult());
        info.setLayerContext({layers, 0});
        info.setSingleInterpretation(true);
        orvadb::decodeResponse(*omxResponse, info, primitive.get());
    } catch (...) {
        // Level 0 is given outright, as the thread-local level may still hold the depth of an
        // earlier walk.
        writeExceptionLine(manager, 0);
        return;
    }
    element = nullptr;
    omxResponse = OmxResponsePtr();
    listInterpretedResult(result.get(), manager);
}

void listInterpretedResult(TekrunResponse* result, DbManager* manager) {
    if (!result) return;
    t_walkLevel = 0;
    try {
        writeInterpretationLine(manager, kInterpretHeader, 0, u"Results of Response %s", result->getName());
        // Vendor codes are cut to their low 16 bits, so 0x12345 is printed as 2345.
        if (JqvPtr<TekrunError> e = result->getResult()->getError())
            writeInterpretationLine(manager, kInterpretError, 0,
                                    u"Error: Severity %s, Code %X, CodeDescription %s, VendorCode: %X, VendorCodeDescription: %s",
                                    shortText(e->getSeverity(), u"[Unknown Severity]"), e->getCode(), e->getCodeDescription(),
                                    e->getVendorCode() & 0xFFFF, e->getVendorCodeDescription());
        for (uint32_t i = 0; i < result->getParameterCount(); ++i) {
            // The previous parameter left the level at 1 or deeper; without the reset, a failing
            // getParameter would be reported at that depth.
            t_walkLevel = 0;
            if (JqvPtr<TekrunParameter> p = result->getParameter(i)) listInterpretedParameter(p.get(), manager, 0);
        }
    } catch (...) {
        // Lines written so far stay, the error line follows them, and the remaining parameters are
        // not listed.
        writeExceptionLine(manager, t_walkLevel);
    }
}

void writeInterpretationLineArgs(DbManager* manager, int kind, int level, const char16_t* format,
                                 const CStringFormatArg* args, size_t count) {
    COutputView* out = manager ? manager->getOutputView() : nullptr;
    if (!format || !out) return;
    CString text;
    text.FormatArgs(format, args, count);
    // Four spaces a level, so level 3 gives 12. The cap at the line limit keeps the length passed
    // to Left from going negative, and a negative level counts as 0.
    const int indent = level > 0 ? std::min(level * 4, kInterpretationLineLimit) : 0;
    auto* line = new COutputLine;
    line->m_text = CString(u' ', indent) + text.Left(kInterpretationLineLimit - indent);
    line->m_channel = kOutputInterpretation;
    line->m_background = 0xE0E0E0;
    line->m_textColor = textColorOf(kind);
    out->queueLine(line);
}

void printInterpretedValue(DbManager* manager, int level, TekrunValue* value, const char16_t* unitText, int radix) {
    if (!value) return;
    t_walkLevel = level;
    const char16_t* unit = unitText && *unitText ? unitText : u"-";
    const char16_t* type = shortText(value->getDataType(), u"[Unknown DataType]");
    CString text = u"<invalid value>";
    if (value->isConverted()) {
        // A JqvException here costs just this value, which prints as "<invalid value>"; in the
        // branches below an exception leaves the function and ends the walk.
        try {
            text = CString(value->getText());
        } catch (const JqvException&) {
        }
    } else if (value->getDataType() == 11) {
        // Radix 16 prints 26 as 1A; any other radix prints it in decimal.
        text.Format(radix == 16 ? u"%X" : u"%d", value->getInt32());
    } else {
        text = CString(value->getText());
    }
    writeInterpretationLine(manager, kInterpretValue, level, u"Value of type %s, %s [%s]", type, text, unit);
}

void listInterpretedParameter(TekrunParameter* parameter, DbManager* manager, int level) {
    if (!parameter) return;
    // A caller passes its own level, so top-level parameters are written at 1 and their children
    // at 2.
    const int at = level + 1;
    t_walkLevel = at;
    writeInterpretationLine(manager, kInterpretParameter, at, u"Parameter %s, Type %s", parameter->getShortName(),
                            shortText(parameter->getDataType(), u"[Unknown DataType]"));
    if (JqvPtr<TekrunValue> value = parameter->getValue())
        printInterpretedValue(manager, at, value.get(), parameter->getUnitText().c_str(), parameter->getDisplayRadix());
    writeInterpretationLine(manager, kInterpretRange, at, u"RangeInfo: %s",
                            shortText(parameter->getRangeInfo(), u"[Unknown RangeInfo]"));
    JqvPtr<TekrunError> error = parameter->getError();
    if (error)
        writeInterpretationLine(manager, kInterpretError, at, u"Error: Code %X, Desc: %s, VendorCode: %X VendorDesc: %s",
                                error->getCode(), error->getCodeDescription(), error->getVendorCode() & 0xFFFF,
                                error->getVendorCodeDescription());
    for (uint32_t i = 0; i < parameter->getChildCount(); ++i) {
        if (JqvPtr<TekrunParameter> child = parameter->getChild(i)) listInterpretedParameter(child.get(), manager, at);
        // The child's walk has set a deeper level, so it is put back before the next child is
        // fetched.
        t_walkLevel = at;
    }
}

TestPduLocationList::TestPduLocationList(ODBObject* currentLayer) {
    if (currentLayer) collectTestLocations(ODBObjectPtr(currentLayer), nullptr, *this);
}

TestPduLocationList::~TestPduLocationList() {
    // The collecting functions put each new record into this list, which owns it and frees it
    // here.
    for (LocationHelper* l : locations) delete l;
}

void collectTestLocations(ODBObjectPtr layer, LocationHelper* record, TestPduLocationList& list) {
    collectTestLocationsAt(std::move(layer), record, list, 0);
}

// A null layer or another class, such as ECU shared data, leaves the record unchanged; a second
// layer of the same class replaces the first.
void placeLocationLayer(LocationHelper& record, ODBObjectPtr layer) {
    if (!layer) return;
    switch (layer->getClassId()) {
        case eOmxClass_Protocol: record.protocol = layer; break;
        case eOmxClass_FunctionalGroup: record.functionalGroup = layer; break;
        case eOmxClass_BaseVariant: record.baseVariant = layer; break;
        case eOmxClass_EcuVariant: record.ecuVariant = layer; break;
        default: break;
    }
}

void collectLocationLayers(const LocationHelper& record, TestLayerList& layers) {
    layers.clear();
    // The order runs from the most specific layer to the most general, with its shared data right
    // after each one. Variant E with shared data S and base variant B gives E, S, B; shared data
    // referenced by two layers appears twice.
    const ODBObjectPtr order[] = {record.ecuVariant, record.baseVariant, record.functionalGroup, record.protocol};
    for (const ODBObjectPtr& layer : order) {
        if (!layer) continue;
        layers.push_back(layer);
        appendSharedDataLayers(layers, layer);
    }
}

void appendSharedDataLayers(TestLayerList& layers, ODBObjectPtr layer) {
    if (!layer) return;
    // Direct parents alone are looked at; shared data further up comes in with the layer that
    // refers to it.
    for (const ODBObjectPtr& parent : orvadb::getParentLayers(layer.get()))
        if (parent && parent->getClassId() == eOmxClass_EcuSharedData) layers.push_back(parent);
}

bool isPduTextCharacter(char16_t c) { return isHexDigit(c) || c == u',' || c == u' '; }

// Turns separators into single commas: " 22 f1, 90 " becomes "22,f1,90". Other characters are
// dropped without splitting, so "2x2" gives "22", and digits are neither grouped nor padded:
// "22f190" stays one token.
CString normalizePduText(const CString& text) {
    std::u16string kept;
    CString trimmed = text;
    trimmed.Trim();
    for (int i = 0; i < trimmed.GetLength(); ++i)
        if (char16_t c = trimmed[i]; isPduTextCharacter(c)) kept += c;
    std::u16string result, token;
    for (char16_t c : kept) {
        if (c == u' ' || c == u',') {
            // The space after a comma meets an empty token and adds nothing, which keeps double
            // separators from leaving empty entries.
            if (!token.empty()) result += token + u",";
            token.clear();
        } else {
            token += c;
        }
    }
    result += token;
    return CString(result.c_str());
}
