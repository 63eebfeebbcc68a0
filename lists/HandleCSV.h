// CSV exchange of the compu scales of a text table and of the DTCs of a DTC-DOP. Every message
// goes to the output area: the import to channel 1, the export to channel 2.
#pragma once

#include <cstdio>
#include <list>

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/classes.h"

class DbManager;

class CHandleCSV {
public:
    CHandleCSV();
    virtual ~CHandleCSV();
    CHandleCSV(const CHandleCSV&) = delete;
    CHandleCSV& operator=(const CHandleCSV&) = delete;

    // The lists are emptied as their elements are written.
    void ExportTextTableCsv(DbManager* manager, std::list<OmxCompuScalePtr>* scales);
    void ImportTextTableCsv(DbManager* manager, OmxCompuMethodPtr compuMethod);
    void ExportDtcsCsv(DbManager* manager, std::list<OmxDtcPtr>* dtcs);
    void ImportDtcsCsv(DbManager* manager, OmxDtcDopPtr dtcDop);

    // ---- the field readers and writers (the line loses what a reader takes)
    bool splitPlainField(CString& line, CString& field) const;
    bool readField(CString& line, CString& field) const;
    CString readLastField(CString& line) const;
    CString quoteField(const CString& text) const;
    CString buildTextTableHeadLine() const;
    CString buildDtcHeadLine() const;
    bool parseTextTableLine(const CString& line, OmxCompuMethodPtr compuMethod, CString& error);
    bool parseDtcLine(const CString& line, OmxDtcDopPtr dtcDop, CString& error, bool& created);

    // The C library's conversions as the files need them: decimal, saturating at 32 bits
    // (unsigned for the trouble code), and floating point with "." whatever the locale.
    static int32_t toInt(const CString& text);
    static uint32_t toUInt(const CString& text);
    static double toDouble(const CString& text);

    const CString& getSeparator() const { return m_separator; }
    const CString& getTextSeparator() const { return m_textSeparator; }

private:
    bool openExportFile();
    bool openImportFile();
    bool readLine(CString& line);
    void writeLine(const CString& text, const char16_t* record);
    void closeFile();
    void output(int channel, const CString& text);
    void startChannel(int channel);
    bool readTextTableFile(OmxCompuMethodPtr compuMethod);
    bool writeTextTableFile(std::list<OmxCompuScalePtr>* scales);
    void writeCompuScaleLine(OmxCompuScalePtr scale);
    bool readDtcFile(OmxDtcDopPtr dtcDop);
    bool writeDtcFile(std::list<OmxDtcPtr>* dtcs);
    void writeDtcLine(OmxDtcPtr dtc);
    // A plain field whose text would not read back is written as it is, with a warning.
    CString plain(const CString& text, int column, const char16_t* name);
    bool checkHeadLine(const CString& expected, int channel);

    DbManager* m_manager = nullptr;
    std::FILE* m_file = nullptr;
    CString m_path;
    CString m_separator;
    CString m_textSeparator;
    // Warnings of the record being written: its path, and the columns that lose data.
    CString m_recordPath;
    std::vector<CString> m_warnings;
};
