/*
 * Writes a synthetic ODX document of roughly a requested size; the same target gives the same
 * content. generateOdx prints through a small wrapper that counts the bytes, and that count
 * decides when to stop adding base variants and is also the result. One protocol comes first, then
 * the base variants, then one small ECU variant for each of them. IDs and the references to them
 * are built separately from the same numbers, so a changed count or ID pattern must be carried
 * over to the places that refer to it.
 */
#include "bench/odx/odx_generator.h"

#include <cstdio>

namespace odxbench {

namespace {

// Prints to a file and adds up what was written. It does not own the file: generateOdx opens and
// closes it.
class Out {
public:
    explicit Out(FILE* f) : m_f(f) {}
    template <class... A>
    void p(const char* fmt, A... a)
    {
        // The text is a printf format even without arguments, so a literal percent sign has to be
        // doubled, and the arguments must fit the placeholders in number, order and type. A failed
        // write returns a negative number and is not counted.
        int n = std::fprintf(m_f, fmt, a...);
        if (n > 0)
            m_bytes += static_cast<uint64_t>(n);
    }
    uint64_t bytes() const { return m_bytes; }

private:
    FILE* m_f;
    uint64_t m_bytes = 0;
};

// Chosen with s % 5 in the services, so the number of entries and that divisor belong together.
const char* kSemantics[] = {"DATA-READ", "DATA-WRITE", "IDENTIFICATION", "ROUTINE", "SESSION"};

// Shared by the data objects and the parameters. The base type is the same for all; only the bit
// length differs, with 8, 16 and 24 in use.
void codedType(Out& o, int bits)
{
    o.p("              <DIAG-CODED-TYPE xsi:type=\"STANDARD-LENGTH-TYPE\" BASE-DATA-TYPE=\"A_UINT32\">\n"
        "                <BIT-LENGTH>%d</BIT-LENGTH>\n              </DIAG-CODED-TYPE>\n", bits);
}

// Writes one base variant whose IDs start with BV. and v, which keeps them unique in the document.
// Several references point forward: data objects name units, and services name requests and
// responses, that are written further down.
void baseVariant(Out& o, int v)
{
    // The number of services is repeated as 150 in ecuVariant, and dops limits the references made
    // by table rows and responses.
    const int dops = 120, services = 150, dtcs = 250, tables = 6, rows = 25;
    o.p("    <BASE-VARIANT ID=\"BV.%d\">\n      <SHORT-NAME>BV_%d</SHORT-NAME>\n"
        "      <LONG-NAME>Engine control unit family %d</LONG-NAME>\n", v, v, v);
    o.p("      <DIAG-DATA-DICTIONARY-SPEC>\n        <DTC-DOPS>\n");
    o.p("          <DTC-DOP ID=\"BV.%d.DTCDOP\">\n            <SHORT-NAME>DTCDOP_%d</SHORT-NAME>\n", v, v);
    // The trouble codes start at 0x100000, which needs 21 bits, so 24 bits hold them.
    codedType(o, 24);
    o.p("            <PHYSICAL-TYPE BASE-DATA-TYPE=\"A_UINT32\"/>\n"
        "            <COMPU-METHOD>\n              <CATEGORY>IDENTICAL</CATEGORY>\n            </COMPU-METHOD>\n"
        "            <DTCS>\n");
    // For d = 5 the trouble code is 1048581, the display code P0005 and the level 1.
    for (int d = 0; d < dtcs; ++d)
        o.p("              <DTC ID=\"BV.%d.DTC.%d\">\n                <SHORT-NAME>DTC_%d_%d</SHORT-NAME>\n"
            "                <TROUBLE-CODE>%d</TROUBLE-CODE>\n"
            "                <DISPLAY-TROUBLE-CODE>P%04X</DISPLAY-TROUBLE-CODE>\n"
            "                <TEXT TI=\"DTC.%d\">Sensor circuit %d of family %d: signal out of range</TEXT>\n"
            "                <LEVEL>%d</LEVEL>\n              </DTC>\n",
            v, d, v, d, 0x100000 + d, d & 0xFFFF, d, d, v, d % 4);
    o.p("            </DTCS>\n          </DTC-DOP>\n        </DTC-DOPS>\n        <DATA-OBJECT-PROPS>\n");
    for (int d = 0; d < dops; ++d) {
        o.p("          <DATA-OBJECT-PROP ID=\"BV.%d.DOP.%d\">\n            <SHORT-NAME>DOP_%d</SHORT-NAME>\n"
            "            <LONG-NAME>Measured value %d</LONG-NAME>\n",
            v, d, d, d);
        // Data objects 0, 3, 6 and so on get a text table and the others a linear formula: 40 and
        // 80 of the 120.
        if (d % 3 == 0) {
            o.p("            <COMPU-METHOD>\n              <CATEGORY>TEXTTABLE</CATEGORY>\n"
                "              <COMPU-INTERNAL-TO-PHYS>\n                <COMPU-SCALES>\n");
            // Both limits are s, so each scale covers a single value: 2 reads as "state 2".
            for (int s = 0; s < 4; ++s)
                o.p("                  <COMPU-SCALE>\n                    <LOWER-LIMIT>%d</LOWER-LIMIT>\n"
                    "                    <UPPER-LIMIT>%d</UPPER-LIMIT>\n"
                    "                    <COMPU-CONST>\n                      <VT>state %d</VT>\n"
                    "                    </COMPU-CONST>\n                  </COMPU-SCALE>\n",
                    s, s, s);
            o.p("                </COMPU-SCALES>\n              </COMPU-INTERNAL-TO-PHYS>\n            </COMPU-METHOD>\n");
            codedType(o, 8);
            o.p("            <PHYSICAL-TYPE BASE-DATA-TYPE=\"A_UNICODE2STRING\"/>\n");
        } else {
            // The offset is -40 and the factor is made from the last digit of d: d = 7 gives 0.75,
            // so a coded value of 100 stands for 35.
            o.p("            <COMPU-METHOD>\n              <CATEGORY>LINEAR</CATEGORY>\n"
                "              <COMPU-INTERNAL-TO-PHYS>\n                <COMPU-SCALES>\n"
                "                  <COMPU-SCALE>\n                    <COMPU-RATIONAL-COEFFS>\n"
                "                      <COMPU-NUMERATOR>\n                        <V>-40</V>\n"
                "                        <V>0.%d5</V>\n                      </COMPU-NUMERATOR>\n"
                "                      <COMPU-DENOMINATOR>\n                        <V>1</V>\n"
                "                      </COMPU-DENOMINATOR>\n                    </COMPU-RATIONAL-COEFFS>\n"
                "                  </COMPU-SCALE>\n                </COMPU-SCALES>\n"
                "              </COMPU-INTERNAL-TO-PHYS>\n            </COMPU-METHOD>\n",
                d % 10);
            codedType(o, 16);
            // d % 4 picks one of the four units written after the data objects, so d = 7 refers to
            // UNIT.3, shown as V.
            o.p("            <PHYSICAL-TYPE BASE-DATA-TYPE=\"A_FLOAT64\"/>\n"
                "            <UNIT-REF ID-REF=\"BV.%d.UNIT.%d\"/>\n", v, d % 4);
        }
        o.p("          </DATA-OBJECT-PROP>\n");
    }
    o.p("        </DATA-OBJECT-PROPS>\n        <UNIT-SPEC>\n          <UNITS>\n");
    // The loop below and the d % 4 above both count on four entries.
    const char* units[] = {"km/h", "rpm", "degC", "V"};
    for (int u = 0; u < 4; ++u)
        o.p("            <UNIT ID=\"BV.%d.UNIT.%d\">\n              <SHORT-NAME>UNIT_%d</SHORT-NAME>\n"
            "              <DISPLAY-NAME>%s</DISPLAY-NAME>\n            </UNIT>\n", v, u, u, units[u]);
    o.p("          </UNITS>\n        </UNIT-SPEC>\n        <TABLES>\n");
    for (int t = 0; t < tables; ++t) {
        // The key data objects are 1, 4, 7, 10, 13 and 16. None is a multiple of three, so the
        // keys all use a linear formula.
        o.p("          <TABLE ID=\"BV.%d.TAB.%d\">\n            <SHORT-NAME>TAB_%d</SHORT-NAME>\n"
            "            <KEY-DOP-REF ID-REF=\"BV.%d.DOP.%d\"/>\n", v, t, t, v, t * 3 + 1);
        // Steps of seven spread the rows over the data objects, text tables and linear ones alike:
        // row 1 takes DOP 7, and row 18 takes 126 % 120 = 6.
        for (int r = 0; r < rows; ++r)
            o.p("            <TABLE-ROW ID=\"BV.%d.TAB.%d.ROW.%d\">\n              <SHORT-NAME>ROW_%d</SHORT-NAME>\n"
                "              <KEY>%d</KEY>\n              <DATA-OBJECT-PROP-REF ID-REF=\"BV.%d.DOP.%d\"/>\n"
                "            </TABLE-ROW>\n",
                v, t, r, r, r, v, (r * 7) % dops);
        o.p("          </TABLE>\n");
    }
    o.p("        </TABLES>\n      </DIAG-DATA-DICTIONARY-SPEC>\n      <DIAG-COMMS>\n");
    // Service s refers to request s and response s, which the two loops below write under the same
    // numbers; they must run equally far.
    for (int s = 0; s < services; ++s)
        o.p("        <DIAG-SERVICE ID=\"BV.%d.DS.%d\" SEMANTIC=\"%s\">\n          <SHORT-NAME>Read_%d</SHORT-NAME>\n"
            "          <LONG-NAME>Read data identifier %d</LONG-NAME>\n"
            "          <REQUEST-REF ID-REF=\"BV.%d.RQ.%d\"/>\n          <POS-RESPONSE-REFS>\n"
            "            <POS-RESPONSE-REF ID-REF=\"BV.%d.PR.%d\"/>\n          </POS-RESPONSE-REFS>\n"
            "        </DIAG-SERVICE>\n",
            v, s, kSemantics[s % 5], s, s, v, s, v, s);
    o.p("      </DIAG-COMMS>\n      <REQUESTS>\n");
    // The request is one byte of service id followed by a two-byte identifier at byte 1. For s = 7
    // the identifier is 0xF107, written as 61703; the highest, 61845, still fits 16 bits.
    for (int s = 0; s < services; ++s) {
        o.p("        <REQUEST ID=\"BV.%d.RQ.%d\">\n          <SHORT-NAME>RQ_Read_%d</SHORT-NAME>\n          <PARAMS>\n"
            "            <PARAM xsi:type=\"CODED-CONST\" SEMANTIC=\"SERVICE-ID\">\n              <SHORT-NAME>SID</SHORT-NAME>\n"
            "              <BYTE-POSITION>0</BYTE-POSITION>\n              <CODED-VALUE>34</CODED-VALUE>\n", v, s, s);
        codedType(o, 8);
        o.p("            </PARAM>\n            <PARAM xsi:type=\"CODED-CONST\" SEMANTIC=\"ID\">\n"
            "              <SHORT-NAME>DID</SHORT-NAME>\n              <BYTE-POSITION>1</BYTE-POSITION>\n"
            "              <CODED-VALUE>%d</CODED-VALUE>\n", 0xF100 + s);
        codedType(o, 16);
        o.p("            </PARAM>\n          </PARAMS>\n        </REQUEST>\n");
    }
    o.p("      </REQUESTS>\n      <POS-RESPONSES>\n");
    // The response id 98 is the request's 34 plus 64, as usual in UDS. The identifier repeats two
    // bytes of the request from byte 1, so the value starts at byte 3. There are more services
    // than data objects, so service 125 shares DOP 5 with service 5.
    for (int s = 0; s < services; ++s) {
        o.p("        <POS-RESPONSE ID=\"BV.%d.PR.%d\">\n          <SHORT-NAME>PR_Read_%d</SHORT-NAME>\n          <PARAMS>\n"
            "            <PARAM xsi:type=\"CODED-CONST\" SEMANTIC=\"SERVICE-ID\">\n              <SHORT-NAME>SID</SHORT-NAME>\n"
            "              <BYTE-POSITION>0</BYTE-POSITION>\n              <CODED-VALUE>98</CODED-VALUE>\n", v, s, s);
        codedType(o, 8);
        o.p("            </PARAM>\n            <PARAM xsi:type=\"MATCHING-REQUEST-PARAM\" SEMANTIC=\"ID\">\n"
            "              <SHORT-NAME>DID</SHORT-NAME>\n              <BYTE-POSITION>1</BYTE-POSITION>\n"
            "              <REQUEST-BYTE-POS>1</REQUEST-BYTE-POS>\n              <BYTE-LENGTH>2</BYTE-LENGTH>\n"
            "            </PARAM>\n            <PARAM xsi:type=\"VALUE\" SEMANTIC=\"DATA\">\n"
            "              <SHORT-NAME>Value</SHORT-NAME>\n              <BYTE-POSITION>3</BYTE-POSITION>\n"
            "              <DOP-REF ID-REF=\"BV.%d.DOP.%d\"/>\n            </PARAM>\n"
            "          </PARAMS>\n        </POS-RESPONSE>\n",
            v, s % dops);
    }
    // PR.UDS is the ID of the protocol written by generateOdx; the two have to stay equal.
    o.p("      </POS-RESPONSES>\n      <PARENT-REFS>\n"
        "        <PARENT-REF ID-REF=\"PR.UDS\" xsi:type=\"PROTOCOL-REF\"/>\n      </PARENT-REFS>\n"
        "    </BASE-VARIANT>\n");
}

// Writes a variant that inherits from base variant v except for one service. The remainder keeps
// the name within the base's 150 services: v = 152 leaves out Read_2.
void ecuVariant(Out& o, int v)
{
    o.p("    <ECU-VARIANT ID=\"EV.%d\">\n      <SHORT-NAME>EV_%d</SHORT-NAME>\n"
        "      <LONG-NAME>ECU variant of family %d</LONG-NAME>\n      <PARENT-REFS>\n"
        "        <PARENT-REF ID-REF=\"BV.%d\" xsi:type=\"BASE-VARIANT-REF\">\n"
        "          <NOT-INHERITED-DIAG-COMMS>\n            <NOT-INHERITED-DIAG-COMM>\n"
        "              <DIAG-COMM-SNREF SHORT-NAME=\"Read_%d\"/>\n            </NOT-INHERITED-DIAG-COMM>\n"
        "          </NOT-INHERITED-DIAG-COMMS>\n        </PARENT-REF>\n      </PARENT-REFS>\n    </ECU-VARIANT>\n",
        v, v, v, v, v % 150);
}

} // namespace

uint64_t generateOdx(const std::string& path, uint64_t targetBytes)
{
    // Binary mode avoids newline translation, so the counted bytes match the size on disk.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    Out o(f);
    o.p("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<ODX xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" MODEL-VERSION=\"2.2.0\" "
        "xsi:noNamespaceSchemaLocation=\"odx.xsd\">\n"
        "  <DIAG-LAYER-CONTAINER ID=\"DLC.Generated\">\n    <SHORT-NAME>Generated</SHORT-NAME>\n"
        "    <LONG-NAME>Generated benchmark data</LONG-NAME>\n  <PROTOCOLS>\n"
        "    <PROTOCOL ID=\"PR.UDS\">\n      <SHORT-NAME>UDS</SHORT-NAME>\n      <COMPARAM-REFS>\n");
    // The references name another document, a parameter subset that is not written here. The
    // values run from 0 to 190.
    for (int c = 0; c < 20; ++c)
        o.p("        <COMPARAM-REF ID-REF=\"ISO_15765_3.CP_%d\" DOCREF=\"ISO_15765_3\" DOCTYPE=\"COMPARAM-SUBSET\">\n"
            "          <SIMPLE-VALUE>%d</SIMPLE-VALUE>\n        </COMPARAM-REF>\n", c, c * 10);
    o.p("      </COMPARAM-REFS>\n"
        "      <COMPARAM-SPEC-REF ID-REF=\"ISO_15765_3_on_ISO_15765_2\" DOCREF=\"ISO_15765_3_on_ISO_15765_2\" "
        "DOCTYPE=\"COMPARAM-SPEC\"/>\n    </PROTOCOL>\n  </PROTOCOLS>\n  <BASE-VARIANTS>\n");
    // each base variant is about 1 MB; the ECU variants add little
    uint64_t perVariant = 0;
    int count = 0;
    // Another variant is added as long as at least half of it should fit, judged by the size of
    // the last one, so the result ends near the target on either side. With variants of 1 MB and a
    // target of 10 MB, it goes on at 9.4 MB and stops at 9.6 MB. A target smaller than the opening
    // part gives no variant.
    while (o.bytes() + perVariant / 2 < targetBytes) {
        uint64_t before = o.bytes();
        baseVariant(o, count++);
        perVariant = o.bytes() - before;
    }
    o.p("  </BASE-VARIANTS>\n  <ECU-VARIANTS>\n");
    // Not checked against the target: there are as many ECU variants as base variants, and number
    // v inherits from number v.
    for (int v = 0; v < count; ++v)
        ecuVariant(o, v);
    o.p("  </ECU-VARIANTS>\n  </DIAG-LAYER-CONTAINER>\n</ODX>\n");
    // Closing writes out what is still buffered, so a full disk may show only here. The count
    // would then be wrong, and 0 is returned as for a file that cannot be opened.
    bool ok = std::fclose(f) == 0;
    return ok ? o.bytes() : 0;
}

} // namespace odxbench
