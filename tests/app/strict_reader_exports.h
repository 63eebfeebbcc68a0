// F7 over a whole database and its export as ODX and as PDX, for the strict reader to judge.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/orvadb/orvadb.h"

namespace strict_reader {

// The findings of a check, as lines, caught from the database's event sink.
struct CaughtFindings : OdbEventCallback {
    std::vector<std::string> lines;
    void message(int, const MString& text) override { lines.push_back(orvadb::toUtf8(text)); }
    // The lines holding part, each ended by a newline.
    std::string with(const std::string& part) const;
};

// Every finding of a check of the whole database (F7), each rule at its default severity.
CaughtFindings checkedDatabase(ODB* db);

// What became of one database: F7's errors, and its export.
struct Judged {
    std::string road;                      // what made it
    std::string errors;                    // F7's error lines
    bool whateverF7Says = false;           // judged even where F7 finds an error (a real file the reader took)
    std::string exported;                  // why the export failed; empty when it did not
    size_t documents = 0;                  // the ODX documents of the database
    std::vector<std::filesystem::path> odx;   // each ODX document, one file each, and the files beside them (in their folders)
    std::filesystem::path pdx;             // one package of all data
    // The package of each catalog the database holds, by the catalog's name.
    std::vector<std::pair<std::string, std::filesystem::path>> packages;
};

// F7 over the database, every ODX document of it written into folder/odx, a package of all its
// data (the catalog the Expert-View's "PDX of all data" makes, taken away again) as folder/all.pdx,
// and the package of each catalog it holds.
Judged checkAndExport(ODB* db, const std::string& road, const std::filesystem::path& folder);

// Loads every export with the strict reader in one run of it, and fails for each database that F7
// finds no error in and whose export failed, whose ODX or PDX export (or a catalog's package) the
// reader refuses, or a catalog's package whose index.xml lists a file the package does not hold,
// naming its road and the reader's first refusal; and where it takes an export that lacks a document. A refusal that is the reader's own fault (it refuses valid ODX so, shown
// by a small valid file it is given beside them) is no fault of the export; a fault the reader no
// longer has fails too, so that the list of them stays true. folder takes those small files.
void expectCleanMeansLoaded(const std::vector<Judged>& judged, const std::filesystem::path& folder);

// Decodes with the strict reader the ODX export of each database F7 finds no error in, and fails
// for each where a DATA-OBJECT-PROP of a numeric conversion does not decode the values of its
// coded type (0, 1 and the largest), naming its road and what failed.
void expectCleanMeansDecoded(const std::vector<Judged>& judged);

}  // namespace strict_reader
