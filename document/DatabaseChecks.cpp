/*
 * Supplies the steps around a consistency check: the text and export rule for a state, XML IDs for
 * elements without one, and a checksum that ties the database to its jobs archive. The ID pass
 * walks the object tree through class metadata, so it needs no knowledge of single classes. The
 * stamping function finds the archive near the database file, computes its CRC-32 and stores it as
 * decimal text in the root; the reading function turns that text back into a number, with 0
 * meaning that there is none.
 */
#include "document/DatabaseChecks.h"

#include "platform/bramkit/Crc32.h"
#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr DbObjectClass kNamedObject = eOmxClass_NamedObject;
constexpr const char* kJobsArchive = "ZQ_Jobs.jar";

// An object that only stands for a reference (PARENT-REF, COMPARAM-REF, ...): no short name of
// its own, and a reference member.
bool isReferenceObject(const ODBObject* o) {
    // Decided from the class metadata alone, so two objects of one class get the same answer
    // whatever they hold.
    const orvadb::ClassMeta* c = o->getClassMeta();
    if (c->shortName) return false;
    for (const orvadb::MemberMeta* m : c->members)
        if (m->kind == orvadb::MemberKind::Ref) return true;
    return false;
}

// The first "ZQ_Jobs.jar" in the folder or below it, the folder's own before those of its
// sub-folders, by name; empty when none.
fs::path findJobsArchive(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_regular_file(folder / kJobsArchive, ec)) return folder / kJobsArchive;
    std::vector<fs::path> found;
    // With the error code a missing or unreadable folder ends the loop instead of throwing, and
    // what was found until then still counts.
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->path().filename() == kJobsArchive && it->is_regular_file(ec)) found.push_back(it->path());
    // Directory order is unspecified; sorting by path makes the choice repeatable when several
    // sub-folders hold an archive.
    std::sort(found.begin(), found.end());
    return found.empty() ? fs::path() : found.front();
}

}  // namespace

CString consistencyStateText(int state) {
    switch (state) {
    case -2: return u"Checked externally";
    case -1: return u"Unchecked";
    case 0: return u"Consistent";
    case 1: return u"Warning";
    case 2: return u"No Runtime";
    case 3: return u"Not consistent";
    default: return CString();
    }
}

// 2 ("No Runtime") still allows an export, 3 does not; the negative states, unchecked or checked
// externally, ask for a check first.
bool isExportAllowed(int state) { return state >= 0 && state <= 2; }

void assignMissingXmlIds(ODBObject* object) {
    if (!object) return;
    // An explicit stack instead of recursion, so a deep tree cannot exhaust the call stack.
    std::vector<ODBObject*> stack{object};
    while (!stack.empty()) {
        ODBObject* o = stack.back();
        stack.pop_back();
        const orvadb::ClassMeta* c = o->getClassMeta();
        // An ID that is already there is left alone, as other elements may refer to it.
        if (o->isA(kNamedObject) && hasXmlId(o->getClassId()) && c->odxId &&
            orvadb::getText(o, c->odxId).empty()) {
            MString id = getOId(o);
            if (id.empty()) {
                id = MakeUuidString();
                // an XML ID may not begin with a digit
                if (!id.empty() && id[0] >= u'0' && id[0] <= u'9') id.insert(id.begin(), u'_');
            }
            // A new UUID such as "3f2a..." arrives here as "_3f2a..."; an OID is taken as it is.
            orvadb::setText(o, c->odxId, id);
        }
        if (isReferenceObject(o)) continue;
        // Lists and children are pushed last to first, so they are popped in their stored order.
        for (uint32_t l = o->getListCount(); l-- > 0;)
            for (uint32_t i = o->getChildCount(l); i-- > 0;)
                if (ODBObject* child = o->getChild(l, i)) stack.push_back(child);
    }
}

bool stampJobsArchiveChecksum(OmxKelmotDb* root, const MString& databaseFile, int jarChecksumGeneration, int state) {
    if (!root) return false;
    // Any option but 1 clears the checksum whatever the state is, without looking for an archive.
    if (jarChecksumGeneration != 1) {
        root->setJobsArchiveChecksum(u"0");
        return true;
    }
    if (state != 0 && state != 1) return false;
    const fs::path archive = findJobsArchive(fs::path(orvadb::toUtf8(databaseFile)).parent_path());
    if (archive.empty()) return false;
    uint32_t crc = 0;
    if (Bramkit::CCrc32Dynamic::FileCrc32(archive.string(), crc) != 0) return false;
    // Without this an archive whose CRC happens to be 0 would read back as having none; it is
    // stored as "4294967295".
    if (crc == 0) crc = 0xFFFFFFFFu;   // 0 stands for "no checksum"
    root->setJobsArchiveChecksum(orvadb::fromUtf8(std::to_string(crc)));
    // Set after the checksum, so the root ends with the state passed in whatever the write before
    // did to it.
    root->setConsistencyState(state);
    return true;
}

uint32_t jobsArchiveChecksumOf(OmxKelmotDb* root) {
    if (!root) return 0;
    const std::string text = orvadb::toUtf8(root->getJobsArchiveChecksum());
    // stoul throws on empty or non-numeric text, and also on a number too large for it; each of
    // these reads as no checksum.
    try {
        return static_cast<uint32_t>(std::stoul(text));
    } catch (...) {
        return 0;
    }
}
