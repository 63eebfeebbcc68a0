// The offline interpretation of a response PDU against a response of the database: each
// parameter of the response at its byte position, written as lines of the output area's
// "Interpretation" channel. Only coded lengths are decoded; values are shown as raw bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/types.h"

class DbManager;

// Kept while interpretations may run.
class InterpretationTest {
 public:
  InterpretationTest() = default;
  ~InterpretationTest() = default;
};

// The layers of one inheritance path of a layer, the layer itself first.
std::vector<ODBObjectPtr> collectLocationLayers(ODBObject* layer);
// A PDU text as the byte field takes it: characters other than hexadecimal digits, commas and
// blanks dropped, tokens joined by commas (" 62 F1-90 ,01" gives "62,F190,01").
CString normalizePduText(const CString& text);
// The bytes of a normalised text: each token read as hexadecimal, two digits a byte (an odd
// count takes a leading 0); false when it gives no byte.
bool pduBytesOf(const CString& normalized, std::vector<uint8_t>& bytes);
// Interprets the response PDU against the element (a response, or a service whose response is
// chosen by the PDU's first byte) and writes the lines to channel 5 of the manager's output area.
void InterpretTestPdu(InterpretationTest& test, ODBObject* element, const std::vector<ODBObjectPtr>* layers,
                      const std::vector<uint8_t>& request, const std::vector<uint8_t>& response, DbManager* manager,
                      int repeat);
