// Writes what the start page offers beside the program: the protocol templates
// ("templates/odx/<protocol>/", one folder of ODX files per protocol) and the example project
// ("Examples/JQVProjects/Example_Project/db/Example_Project.qyd", made by importing its ODX files
// and the UDS template). Everything is written from the tables below; nothing is read.
// Also the default authoring rule sets ("Config/AuthoringRuleSets/<rule set>/"): each with the
// checker's configuration of the rules this program knows at their default severities, and its
// 160 x 40 "Image.bmp".
//
//   kelmot_examples <program folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"

namespace fs = std::filesystem;

namespace {

// One communication parameter of a table entry. The three texts are pasted into the XML as they
// stand, without escaping, so a value with <, & or a double quote would break the written file.
struct Comparam {
    const char* name;
    const char* paramClass;
    // Decimal text that must fit an unsigned 32-bit number, because subsetFile() ties each
    // parameter to DOP_UINT32. It is written twice: as the physical default in the subset file and
    // as the simple value in the protocol file, so a template starts with the defaults of its
    // subsets.
    const char* defaultValue;
};

// The name is at once the file name, the ID and the ID prefix of the parameters, as in
// "ISO_15765_2.CP_Baudrate". Two subsets of one protocol must not share a name: the second file
// would overwrite the first.
struct Subset {
    const char* name;
    std::vector<Comparam> comparams;
};

// A diagnostic service with one request and one positive response. The name is the tail of three
// IDs, for example PR.UDS_on_CAN.DS.TesterPresent, .RQ.TesterPresent and .PR.TesterPresent, so it
// must be unique within its protocol.
struct Service {
    const char* name;
    const char* semantic;
    // Byte 0 of the request; the response carries this value plus 0x40. It has to stay below 0xC0,
    // or the sum would no longer fit the 8-bit coded type.
    int sid;
    // Zero is a real value and still gets its parameter: TesterPresent of the first protocol is
    // sent as 3E 00, that of the second, with -1, as the single byte 3E.
    int subFunction;  // -1: none
};

// The name gives the template's folder, its files and its IDs. The PDU protocol type also serves
// as the short name of the protocol stack, by which the protocol file finds the stack in the
// comparam specification.
struct Protocol {
    const char* name;
    const char* pduProtocolType;
    const char* physicalLinkType;
    std::vector<Subset> subsets;
    std::vector<Service> services;
};

// The order counts: main() hands the files of entry 0 to the example database, and exampleFile()
// names PR.UDS_on_CAN as its parent. A new protocol therefore goes behind the first entry.
// Identifiers are decimal like the other values: 2016 is CAN identifier 0x7E0.
const std::vector<Protocol> kProtocols = {
    {"UDS_on_CAN", "ISO_15765_3_on_ISO_15765_2", "ISO_11898_2_DWCAN",
     {{"ISO_15765_3",
       {{"CP_P2Max", "TIMING", "50000"},
        {"CP_P2Star", "TIMING", "5000000"},
        {"CP_TesterPresentTime", "TIMING", "2000000"},
        {"CP_RepeatReqCountApp", "COM", "2"}}},
      {"ISO_15765_2",
       {{"CP_Baudrate", "BUSTYPE", "500000"},
        {"CP_CanPhysReqId", "UNIQUE_ID", "2016"},
        {"CP_CanRespUSDTId", "UNIQUE_ID", "2024"},
        {"CP_As", "TIMING", "1000000"}}}},
     {{"DiagnosticSessionControl_Default", "SESSION", 0x10, 0x01},
      {"ECUReset_HardReset", "ECU-RESET", 0x11, 0x01},
      {"TesterPresent", "TESTER-PRESENT", 0x3E, 0x00}}},
    {"KWP2000_on_KLine", "ISO_14230_3_on_ISO_14230_2", "ISO_9141_2_UART",
     {{"ISO_14230_3",
       {{"CP_P2Max", "TIMING", "50000"},
        {"CP_P3Min", "TIMING", "55000"},
        {"CP_TesterPresentTime", "TIMING", "2000000"}}},
      {"ISO_14230_2",
       {{"CP_Baudrate", "BUSTYPE", "10400"},
        {"CP_TesterAddress", "UNIQUE_ID", "241"},
        {"CP_W1Max", "TIMING", "300000"}}}},
     {{"StartDiagnosticSession_Default", "SESSION", 0x10, 0x81},
      {"TesterPresent", "TESTER-PRESENT", 0x3E, -1}}},
};

// Leaves the ODX element open: each function that starts with this text has to end its own with
// the closing tag. The model version is the one writeExampleDatabase() sets on the database.
constexpr const char* kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<ODX xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" MODEL-VERSION=\"2.2.0\">\n";

std::string uint8Type() {
    return "<DIAG-CODED-TYPE xsi:type=\"STANDARD-LENGTH-TYPE\" BASE-DATA-TYPE=\"A_UINT32\">"
           "<BIT-LENGTH>8</BIT-LENGTH></DIAG-CODED-TYPE>";
}

// Builds a constant one-byte parameter at the given offset. The stream writes the value in
// decimal, so 0x3E appears as 62, and the value must lie in 0 to 255 to fit the type from
// uint8Type().
std::string codedConst(const char* name, const char* semantic, int bytePos, int value) {
    std::ostringstream o;
    o << "          <PARAM xsi:type=\"CODED-CONST\" SEMANTIC=\"" << semantic << "\"><SHORT-NAME>" << name
      << "</SHORT-NAME><BYTE-POSITION>" << bytePos << "</BYTE-POSITION><CODED-VALUE>" << value << "</CODED-VALUE>"
      << uint8Type() << "</PARAM>\n";
    return o.str();
}

// Builds a subset whose parameters share a single data object, DOP_UINT32. They refer to it by ID
// before it is written further down in the same file.
std::string subsetFile(const Subset& s) {
    std::ostringstream o;
    o << kHeader << "  <COMPARAM-SUBSET ID=\"" << s.name << "\" CATEGORY=\"TRANSPORT\">\n    <SHORT-NAME>" << s.name
      << "</SHORT-NAME>\n    <LONG-NAME>Communication parameters of " << s.name << "</LONG-NAME>\n    <COMPARAMS>\n";
    // protocolFile() puts the same "subset.parameter" ID together for its references, so a change
    // of the pattern here has to be made there too.
    for (const Comparam& c : s.comparams)
        o << "      <COMPARAM ID=\"" << s.name << "." << c.name << "\" CPTYPE=\"STANDARD\" PARAM-CLASS=\"" << c.paramClass
          << "\" CPUSAGE=\"ECU-COMM\"><SHORT-NAME>" << c.name << "</SHORT-NAME><PHYSICAL-DEFAULT-VALUE>" << c.defaultValue
          << "</PHYSICAL-DEFAULT-VALUE><DATA-OBJECT-PROP-REF ID-REF=\"" << s.name << ".DOP_UINT32\"/></COMPARAM>\n";
    // The identity conversion makes the default text the coded number itself. The width of 32 bits
    // is needed: the 5000000 of CP_P2Star would not fit in 16.
    o << "    </COMPARAMS>\n    <DATA-OBJECT-PROPS>\n      <DATA-OBJECT-PROP ID=\"" << s.name
      << ".DOP_UINT32\"><SHORT-NAME>DOP_UINT32</SHORT-NAME><COMPU-METHOD><CATEGORY>IDENTICAL</CATEGORY></COMPU-METHOD>"
         "<DIAG-CODED-TYPE xsi:type=\"STANDARD-LENGTH-TYPE\" BASE-DATA-TYPE=\"A_UINT32\"><BIT-LENGTH>32</BIT-LENGTH>"
         "</DIAG-CODED-TYPE><PHYSICAL-TYPE BASE-DATA-TYPE=\"A_UINT32\"/></DATA-OBJECT-PROP>\n"
         "    </DATA-OBJECT-PROPS>\n  </COMPARAM-SUBSET>\n</ODX>\n";
    return o.str();
}

// Joins the subsets of a protocol into one stack. The "_CPS" suffix keeps the ID and the document
// name apart from those of the protocol itself, and protocolFile() and writeTemplate() rely on the
// same suffix.
std::string specFile(const Protocol& p) {
    std::ostringstream o;
    o << kHeader << "  <COMPARAM-SPEC ID=\"" << p.name << "_CPS\">\n    <SHORT-NAME>" << p.name
      << "_CPS</SHORT-NAME>\n    <PROT-STACKS>\n      <PROT-STACK ID=\"" << p.name << "_CPS." << p.pduProtocolType
      << "\"><SHORT-NAME>" << p.pduProtocolType << "</SHORT-NAME><PDU-PROTOCOL-TYPE>" << p.pduProtocolType
      << "</PDU-PROTOCOL-TYPE><PHYSICAL-LINK-TYPE>" << p.physicalLinkType << "</PHYSICAL-LINK-TYPE><COMPARAM-SUBSET-REFS>";
    // The document reference repeats the subset's name, since each subset stands in a file of its
    // own.
    for (const Subset& s : p.subsets)
        o << "<COMPARAM-SUBSET-REF ID-REF=\"" << s.name << "\" DOCREF=\"" << s.name << "\" DOCTYPE=\"COMPARAM-SUBSET\"/>";
    o << "</COMPARAM-SUBSET-REFS></PROT-STACK>\n    </PROT-STACKS>\n  </COMPARAM-SPEC>\n</ODX>\n";
    return o.str();
}

// Builds the layer with the services of a protocol. The table is walked three times because
// services, requests and responses stand in separate sections and find each other by ID, so the ID
// patterns of the three loops must agree.
std::string protocolFile(const Protocol& p) {
    std::ostringstream o;
    const std::string id = std::string("PR.") + p.name;
    o << kHeader << "  <DIAG-LAYER-CONTAINER ID=\"DLC." << p.name << "\">\n    <SHORT-NAME>" << p.name
      << "</SHORT-NAME>\n    <PROTOCOLS>\n      <PROTOCOL ID=\"" << id << "\">\n        <SHORT-NAME>" << p.name
      << "</SHORT-NAME>\n        <LONG-NAME>Protocol template " << p.name << "</LONG-NAME>\n        <DIAG-COMMS>\n";
    for (const Service& s : p.services)
        o << "          <DIAG-SERVICE ID=\"" << id << ".DS." << s.name << "\" SEMANTIC=\"" << s.semantic
          << "\"><SHORT-NAME>" << s.name << "</SHORT-NAME><REQUEST-REF ID-REF=\"" << id << ".RQ." << s.name
          << "\"/><POS-RESPONSE-REFS><POS-RESPONSE-REF ID-REF=\"" << id << ".PR." << s.name
          << "\"/></POS-RESPONSE-REFS></DIAG-SERVICE>\n";
    o << "        </DIAG-COMMS>\n        <REQUESTS>\n";
    for (const Service& s : p.services) {
        // For DiagnosticSessionControl_Default the parameters give the request bytes 10 01.
        o << "          <REQUEST ID=\"" << id << ".RQ." << s.name << "\"><SHORT-NAME>RQ_" << s.name
          << "</SHORT-NAME><PARAMS>\n" << codedConst("SID_RQ", "SERVICE-ID", 0, s.sid);
        if (s.subFunction >= 0) o << codedConst("SubFunction", "SUBFUNCTION", 1, s.subFunction);
        o << "          </PARAMS></REQUEST>\n";
    }
    o << "        </REQUESTS>\n        <POS-RESPONSES>\n";
    for (const Service& s : p.services) {
        // A positive response answers with the request's service identifier plus 0x40: 0x10
        // becomes 0x50, so the response to 10 01 starts with 50 01.
        o << "          <POS-RESPONSE ID=\"" << id << ".PR." << s.name << "\"><SHORT-NAME>PR_" << s.name
          << "</SHORT-NAME><PARAMS>\n" << codedConst("SID_PR", "SERVICE-ID", 0, s.sid + 0x40);
        if (s.subFunction >= 0) o << codedConst("SubFunction", "SUBFUNCTION", 1, s.subFunction);
        o << "          </PARAMS></POS-RESPONSE>\n";
    }
    o << "        </POS-RESPONSES>\n        <COMPARAM-REFS>\n";
    // Walks the subsets in table order and sets each parameter to its own default, so the protocol
    // states the values explicitly instead of leaving them to the subset.
    for (const Subset& sub : p.subsets)
        for (const Comparam& c : sub.comparams)
            o << "          <COMPARAM-REF ID-REF=\"" << sub.name << "." << c.name << "\" DOCREF=\"" << sub.name
              << "\" DOCTYPE=\"COMPARAM-SUBSET\"><SIMPLE-VALUE>" << c.defaultValue << "</SIMPLE-VALUE></COMPARAM-REF>\n";
    // The specification is referenced by ID and document, the stack inside it by short name;
    // specFile() writes the PDU protocol type as that short name.
    o << "        </COMPARAM-REFS>\n        <COMPARAM-SPEC-REF ID-REF=\"" << p.name << "_CPS\" DOCREF=\"" << p.name
      << "_CPS\" DOCTYPE=\"COMPARAM-SPEC\"/>\n        <PROT-STACK-SNREF SHORT-NAME=\"" << p.pduProtocolType
      << "\"/>\n      </PROTOCOL>\n    </PROTOCOLS>\n  </DIAG-LAYER-CONTAINER>\n</ODX>\n";
    return o.str();
}

// The example's own data: an engine control unit on the UDS template's protocol.
std::string exampleFile() {
    std::ostringstream o;
    // The numerators hold offset and factor of a linear conversion. Engine speed is 0 + 0.25 *
    // raw, so raw 3200 means 800 1/min; coolant temperature is -40 + raw, so raw 130 means 90 °C.
    // The degree sign must reach the file as UTF-8, the encoding the header declares.
    o << kHeader << R"(  <DIAG-LAYER-CONTAINER ID="DLC.Example_Project">
    <SHORT-NAME>Example_Project</SHORT-NAME>
    <LONG-NAME>Example project: an engine control unit</LONG-NAME>
    <BASE-VARIANTS>
      <BASE-VARIANT ID="BV.Engine_Control">
        <SHORT-NAME>Engine_Control</SHORT-NAME>
        <LONG-NAME>Engine control unit</LONG-NAME>
        <DIAG-DATA-DICTIONARY-SPEC>
          <DATA-OBJECT-PROPS>
            <DATA-OBJECT-PROP ID="BV.Engine_Control.DOP.EngineSpeed">
              <SHORT-NAME>EngineSpeed</SHORT-NAME>
              <LONG-NAME>Engine speed</LONG-NAME>
              <COMPU-METHOD><CATEGORY>LINEAR</CATEGORY><COMPU-INTERNAL-TO-PHYS><COMPU-SCALES><COMPU-SCALE><COMPU-RATIONAL-COEFFS><COMPU-NUMERATOR><V>0</V><V>0.25</V></COMPU-NUMERATOR><COMPU-DENOMINATOR><V>1</V></COMPU-DENOMINATOR></COMPU-RATIONAL-COEFFS></COMPU-SCALE></COMPU-SCALES></COMPU-INTERNAL-TO-PHYS></COMPU-METHOD>
              <DIAG-CODED-TYPE xsi:type="STANDARD-LENGTH-TYPE" BASE-DATA-TYPE="A_UINT32"><BIT-LENGTH>16</BIT-LENGTH></DIAG-CODED-TYPE>
              <PHYSICAL-TYPE BASE-DATA-TYPE="A_FLOAT64"/>
              <UNIT-REF ID-REF="BV.Engine_Control.UNIT.rpm"/>
            </DATA-OBJECT-PROP>
            <DATA-OBJECT-PROP ID="BV.Engine_Control.DOP.CoolantTemperature">
              <SHORT-NAME>CoolantTemperature</SHORT-NAME>
              <LONG-NAME>Coolant temperature</LONG-NAME>
              <COMPU-METHOD><CATEGORY>LINEAR</CATEGORY><COMPU-INTERNAL-TO-PHYS><COMPU-SCALES><COMPU-SCALE><COMPU-RATIONAL-COEFFS><COMPU-NUMERATOR><V>-40</V><V>1</V></COMPU-NUMERATOR><COMPU-DENOMINATOR><V>1</V></COMPU-DENOMINATOR></COMPU-RATIONAL-COEFFS></COMPU-SCALE></COMPU-SCALES></COMPU-INTERNAL-TO-PHYS></COMPU-METHOD>
              <DIAG-CODED-TYPE xsi:type="STANDARD-LENGTH-TYPE" BASE-DATA-TYPE="A_UINT32"><BIT-LENGTH>8</BIT-LENGTH></DIAG-CODED-TYPE>
              <PHYSICAL-TYPE BASE-DATA-TYPE="A_FLOAT64"/>
              <UNIT-REF ID-REF="BV.Engine_Control.UNIT.degC"/>
            </DATA-OBJECT-PROP>
          </DATA-OBJECT-PROPS>
          <UNIT-SPEC>
            <UNITS>
              <UNIT ID="BV.Engine_Control.UNIT.rpm"><SHORT-NAME>rpm</SHORT-NAME><DISPLAY-NAME>1/min</DISPLAY-NAME></UNIT>
              <UNIT ID="BV.Engine_Control.UNIT.degC"><SHORT-NAME>degC</SHORT-NAME><DISPLAY-NAME>°C</DISPLAY-NAME></UNIT>
            </UNITS>
          </UNIT-SPEC>
        </DIAG-DATA-DICTIONARY-SPEC>
        <DIAG-COMMS>
)";
    struct Read {
        const char* name;
        // Written in decimal as a 16-bit constant: 0xF40C appears as 62476 and takes bytes 1 and 2
        // of the request.
        int did;
        // The last part of the ID of a data object in the text above. A name without a data object
        // there would leave the response with a dangling reference.
        const char* dop;
    };
    const Read reads[] = {{"EngineSpeed", 0xF40C, "EngineSpeed"}, {"CoolantTemperature", 0xF405, "CoolantTemperature"}};
    const std::string bv = "BV.Engine_Control";
    // As in protocolFile(), the table is walked once for each section, and the IDs built here must
    // match those of the next two loops.
    for (const Read& r : reads)
        o << "          <DIAG-SERVICE ID=\"" << bv << ".DS.Read_" << r.name << "\" SEMANTIC=\"DATA-READ\"><SHORT-NAME>Read_"
          << r.name << "</SHORT-NAME><REQUEST-REF ID-REF=\"" << bv << ".RQ.Read_" << r.name
          << "\"/><POS-RESPONSE-REFS><POS-RESPONSE-REF ID-REF=\"" << bv << ".PR.Read_" << r.name
          << "\"/></POS-RESPONSE-REFS></DIAG-SERVICE>\n";
    o << "        </DIAG-COMMS>\n        <REQUESTS>\n";
    // The request is three bytes long: for EngineSpeed 22 F4 0C.
    for (const Read& r : reads)
        o << "          <REQUEST ID=\"" << bv << ".RQ.Read_" << r.name << "\"><SHORT-NAME>RQ_Read_" << r.name
          << "</SHORT-NAME><PARAMS>\n" << codedConst("SID_RQ", "SERVICE-ID", 0, 0x22)
          << "          <PARAM xsi:type=\"CODED-CONST\" SEMANTIC=\"ID\"><SHORT-NAME>DID</SHORT-NAME><BYTE-POSITION>1"
             "</BYTE-POSITION><CODED-VALUE>"
          << r.did
          << "</CODED-VALUE><DIAG-CODED-TYPE xsi:type=\"STANDARD-LENGTH-TYPE\" BASE-DATA-TYPE=\"A_UINT32\"><BIT-LENGTH>16"
             "</BIT-LENGTH></DIAG-CODED-TYPE></PARAM>\n          </PARAMS></REQUEST>\n";
    o << "        </REQUESTS>\n        <POS-RESPONSES>\n";
    // The response repeats the identifier by copying two bytes from offset 1 of the request, so
    // the value starts at byte 3. With the high byte first, 62 F4 0C 0C 80 carries raw 0x0C80 =
    // 3200, that is 800 1/min. The 0x62 is 0x22 + 0x40 and has to follow a change of the request.
    for (const Read& r : reads)
        o << "          <POS-RESPONSE ID=\"" << bv << ".PR.Read_" << r.name << "\"><SHORT-NAME>PR_Read_" << r.name
          << "</SHORT-NAME><PARAMS>\n" << codedConst("SID_PR", "SERVICE-ID", 0, 0x62)
          << "          <PARAM xsi:type=\"MATCHING-REQUEST-PARAM\" SEMANTIC=\"ID\"><SHORT-NAME>DID</SHORT-NAME>"
             "<BYTE-POSITION>1</BYTE-POSITION><REQUEST-BYTE-POS>1</REQUEST-BYTE-POS><BYTE-LENGTH>2</BYTE-LENGTH></PARAM>\n"
             "          <PARAM xsi:type=\"VALUE\" SEMANTIC=\"DATA\"><SHORT-NAME>"
          << r.name << "</SHORT-NAME><BYTE-POSITION>3</BYTE-POSITION><DOP-REF ID-REF=\"" << bv << ".DOP." << r.dop
          << "\"/></PARAM>\n          </PARAMS></POS-RESPONSE>\n";
    // The parent is the protocol layer that protocolFile() writes into another document, hence the
    // document reference. The ECU variant adds no data of its own and refers to the base variant
    // in this same file.
    o << R"(        </POS-RESPONSES>
        <PARENT-REFS>
          <PARENT-REF ID-REF="PR.UDS_on_CAN" DOCREF="UDS_on_CAN" DOCTYPE="CONTAINER" xsi:type="PROTOCOL-REF"/>
        </PARENT-REFS>
      </BASE-VARIANT>
    </BASE-VARIANTS>
    <ECU-VARIANTS>
      <ECU-VARIANT ID="EV.Engine_Control_V1">
        <SHORT-NAME>Engine_Control_V1</SHORT-NAME>
        <LONG-NAME>Engine control unit, first release</LONG-NAME>
        <PARENT-REFS>
          <PARENT-REF ID-REF="BV.Engine_Control" xsi:type="BASE-VARIANT-REF"/>
        </PARENT-REFS>
      </ECU-VARIANT>
    </ECU-VARIANTS>
  </DIAG-LAYER-CONTAINER>
</ODX>
)";
    return o.str();
}

// Replaces the file and, if a list is given, appends the path to it on success only, so the list
// names files that were really written.
bool writeText(const fs::path& file, const std::string& text, std::vector<MString>* written = nullptr) {
    std::error_code ec;
    // The error code is not looked at: if the folder is missing, the stream fails to open and the
    // test below reports it.
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the test, because buffered text may reach the disk only now and a full disk
    // would show up here.
    out.close();
    if (!out) {
        std::fprintf(stderr, "kelmot_examples: cannot write %s\n", file.c_str());
        return false;
    }
    if (written) written->emplace_back(orvadb::fromUtf8(file.string()));
    return true;
}

// The files of one protocol template; their paths are added to written.
bool writeTemplate(const fs::path& folder, const Protocol& p, std::vector<MString>* written) {
    bool ok = true;
    // The write stands left of "&& ok" so that it runs even after an earlier failure; the other
    // way round, the first failed file would stop the rest.
    for (const Subset& s : p.subsets) ok = writeText(folder / (std::string(s.name) + ".odx-cs"), subsetFile(s), written) && ok;
    ok = writeText(folder / (std::string(p.name) + "_CPS.odx-c"), specFile(p), written) && ok;
    return writeText(folder / (std::string(p.name) + ".odx-d"), protocolFile(p), written) && ok;
}

// Message callback for both the import settings and the import itself. A null text is skipped, and
// the two numbers are not used.
long printMessage(const char16_t* message, long, long) {
    if (message) std::fprintf(stderr, "kelmot_examples: %s\n", orvadb::toUtf8(message).c_str());
    return 0;
}

bool writeExampleDatabase(const fs::path& project, const std::vector<MString>& templateFiles) {
    std::vector<MString> files;
    // The example's own file goes first in the list, the template files follow. Without them the
    // parent reference to PR.UDS_on_CAN would have no target.
    if (!writeText(project / "odx" / "Example_Project.odx-d", exampleFile(), &files)) return false;
    files.insert(files.end(), templateFiles.begin(), templateFiles.end());
    const fs::path db = project / "db" / "Example_Project.qyd";
    std::error_code ec;
    fs::create_directories(db.parent_path(), ec);
    // The database is built beside its final place, in the same folder, so that a plain rename can
    // finish the work and a failed run leaves an existing example untouched.
    const fs::path partial = db.string() + ".new";
    // Clears what an interrupted run may have left. A missing file is no error here, and the code
    // is overwritten later.
    fs::remove(partial, ec);
    ODB* odb = createKelmotDb(orvadb::fromUtf8(partial.string()).c_str());
    if (!odb) {
        std::fprintf(stderr, "kelmot_examples: cannot create %s\n", partial.c_str());
        return false;
    }
    // Switched off before the import, so that the import's changes are not recorded for undo.
    odb->setUndoRecording(false);
    ImportSettings settings(printMessage);
    settings.setImportProperties(false, true, false, true, true, false, false, false);
    bool ok = importODXToDatabase(odb, files, nullptr, settings, printMessage, false);
    if (ok) {
        OmxKelmotDbPtr root = odb->getRoot();
        root->setOdxVersion(u"2.2.0");
        // Drops the reference to the root before the commit; the variable would otherwise hold it
        // through commit() and write().
        root = nullptr;
        odb->commit(true);
        ok = odb->write();
    }
    // Reached after success and failure alike, and before the file is renamed or deleted. The
    // pointer must not be used from here on.
    odb->release();
    // Only a whole database takes the example's place.
    if (ok) fs::rename(partial, db, ec);
    // A successful rename clears the code, so an old error from the steps above does not count. If
    // the import failed, no rename took place and the first condition decides.
    if (!ok || ec) {
        fs::remove(partial, ec);
        std::fprintf(stderr, "kelmot_examples: the example database could not be made\n");
        return false;
    }
    return true;
}


// The rule sets installed with the program; kinds of the checker's OEM rules each one runs.
struct RuleSet {
    const char* folder;
    // Painted on the image, and kept apart from the folder name because it may hold characters a
    // folder name cannot, such as the slash in the third entry.
    const char* displayName;
    // Has to be a kind that isOemKind() knows: any other value, like 0, selects no OEM rules.
    int oemKind;  // 0: none
    // Background of the image. The text on it is white, so the colour has to be dark enough to
    // read it.
    QRgb colour;
};
const std::vector<RuleSet> kRuleSets = {
    {"Corvane", "Corvane", 4, qRgb(0, 70, 140)},
    {"Ravelle", "Ravelle", 0, qRgb(150, 20, 30)},
    {"Tamsin_Oker", "Tamsin/Oker", 0, qRgb(30, 110, 60)},
    {"Pellow", "Pellow", 3, qRgb(200, 120, 0)},
};
// The kinds of the checker's OEM rules; every other kind is common to all rule sets.
bool isOemKind(int kind) { return kind == 3 || kind == 4; }

// Writes the configuration first and the image second; a failure of the first leaves the folder
// without a new image. The image needs fonts, so a QGuiApplication must exist before the call.
bool writeRuleSet(const fs::path& folder, const RuleSet& set) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The checker's own table: a rule added to it is in the next build's configurations.
    DatabaseCheckConfig all;
    std::vector<CheckerRuleConfig> rules;
    for (uint32_t i = 0; i < all.getRuleCount(); ++i) {
        const CheckerRuleConfig* r = all.getRule(i);
        // Common rules go into every set, OEM rules only into the set of their kind: a set with
        // kind 4 takes the common rules and kind 4 but not kind 3, a set with 0 takes the common
        // rules alone.
        if (!isOemKind(r->getKind()) || r->getKind() == set.oemKind) rules.push_back(*r);
    }
    DatabaseCheckConfig config(std::move(rules));
    // save() takes no path, so the folder has to be set before it.
    config.setRuleSetFolder(orvadb::fromUtf8(folder.string()));
    config.resetToDefaults();
    if (!config.save()) {
        std::fprintf(stderr, "kelmot_examples: cannot write the checker configuration in %s\n", folder.c_str());
        return false;
    }
    QImage image(160, 40, QImage::Format_RGB32);
    image.fill(set.colour);
    {
        // The inner block ends the painter before the image is saved; an image should not be
        // written out while a painter is still active on it.
        QPainter painter(&image);
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setBold(true);
        // Given in pixels rather than points, so that the text keeps its height in the 40-pixel
        // image whatever the screen resolution.
        font.setPixelSize(18);
        painter.setFont(font);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::fromUtf8(set.displayName));
    }
    if (!image.save(QString::fromStdString((folder / "Image.bmp").string()), "BMP")) {
        std::fprintf(stderr, "kelmot_examples: cannot write the image in %s\n", folder.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Returns 0 when everything was written, 1 when something failed and 2 for a wrong call.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelmot_examples <program folder>\n");
        return 2;
    }
    const fs::path out(argv[1]);
    bool ok = true;
    // The example runs on the first protocol.
    std::vector<MString> uds;
    // Goes on after a failed template. Only the first protocol fills the list: two subset files,
    // the specification and the protocol file, four paths in all.
    for (size_t i = 0; i < kProtocols.size(); ++i)
        ok = writeTemplate(out / "templates" / "odx" / kProtocols[i].name, kProtocols[i], i == 0 ? &uds : nullptr) && ok;
    // Here "ok" stands first on purpose of the order: the example is skipped if a template failed,
    // since its list of files could be incomplete.
    ok = ok && writeExampleDatabase(out / "Examples" / "JQVProjects" / "Example_Project", uds);
    // The images are painted with the fonts of the platform without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform in this constructor, so the variable above has to be set before it,
    // and the object has to live as long as writeRuleSet() paints.
    QGuiApplication gui(argc, argv);
    for (const RuleSet& set : kRuleSets)
        ok = writeRuleSet(out / "Config" / "AuthoringRuleSets" / set.folder, set) && ok;
    return ok ? 0 : 1;
}
