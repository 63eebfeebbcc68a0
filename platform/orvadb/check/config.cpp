// The checker's rule configuration and its file in the rule-set folder.
#include "platform/orvadb/check/checker.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The file's name in the rule-set folder.
constexpr const char16_t* kConfigFileName = u"CheckerRules.cfg";

// On POSIX a narrow path is taken byte for byte, so the UTF-8 text names the file unchanged,
// whatever the locale.
fs::path toPath(const MString& s) { return fs::path(orvadb::toUtf8(s)); }

}  // namespace

// The number is cut to 28 bits because getCode puts the kind in the top four: kind 3 with number 5
// gives 0x30000005. The text is kept as a pointer, so it has to outlive the rule, as a string
// literal does.
CheckerRuleConfig::CheckerRuleConfig(uint32_t id, uint32_t number, int kind, int def, int min, int max,
                                     const char* text)
    : m_id(id), m_number(number & 0x0FFFFFFFu), m_kind(kind), m_default(def), m_minimum(min), m_maximum(max),
      m_text(text), m_current(def) {}

// Written out because atomics cannot be copied, while the vector of rules has to copy its elements
// when it grows. The copy takes the severity and count of that moment.
CheckerRuleConfig::CheckerRuleConfig(const CheckerRuleConfig& o)
    : m_id(o.m_id), m_number(o.m_number), m_kind(o.m_kind), m_default(o.m_default), m_minimum(o.m_minimum),
      m_maximum(o.m_maximum), m_text(o.m_text), m_current(o.getCurrentSeverity()), m_count(o.getCount()) {}

bool CheckerRuleConfig::setCurrentSeverity(int severity) {
    // Both bounds are allowed values. A rule with minimum 1 refuses 0 and so cannot be switched
    // off.
    if (severity < m_minimum || severity > m_maximum) return false;
    m_current.store(severity, std::memory_order_relaxed);
    return true;
}

// Each entry of rules.def becomes one rule, and the order there is the index order of getRule.
DatabaseCheckConfig::DatabaseCheckConfig() {
#define ODB_CHECK_RULE(Ident, Id, Number, Kind, Default, Minimum, Maximum, Text) \
    m_rules.emplace_back(Id, Number, Kind, Default, Minimum, Maximum, Text);
#include "platform/orvadb/check/rules.def"
#undef ODB_CHECK_RULE
}

// The vector does not change after construction, so the pointer stays good as long as the
// configuration lives.
CheckerRuleConfig* DatabaseCheckConfig::getRule(uint32_t index) {
    return index < m_rules.size() ? &m_rules[index] : nullptr;
}

CheckerRuleConfig* DatabaseCheckConfig::findRule(uint32_t id) {
    // With a duplicate identifier the first rule is found.
    for (CheckerRuleConfig& r : m_rules)
        if (r.getId() == id) return &r;
    return nullptr;
}

void DatabaseCheckConfig::setRuleSetFolder(const MString& folder) {
    {
        // The lock ends with this block because loadFile calls getFilePath, which takes the same
        // non-recursive mutex.
        std::lock_guard<std::mutex> l(m_lock);
        m_folder = folder;
    }
    loadFile();
}

MString DatabaseCheckConfig::getRuleSetFolder() const {
    std::lock_guard<std::mutex> l(m_lock);
    return m_folder;
}

MString DatabaseCheckConfig::getFilePath() const {
    std::lock_guard<std::mutex> l(m_lock);
    if (m_folder.empty()) return {};
    return orvadb::fromUtf8((toPath(m_folder) / toPath(kConfigFileName)).string());
}

void DatabaseCheckConfig::resetToDefaults() {
    for (CheckerRuleConfig& r : m_rules) r.setCurrentSeverity(r.getDefaultSeverity());
}

void DatabaseCheckConfig::resetCounts() {
    for (CheckerRuleConfig& r : m_rules) r.resetCount();
}

int DatabaseCheckConfig::getCustomerKind() const { return m_customerKind.load(); }
void DatabaseCheckConfig::setCustomerKind(int kind) { m_customerKind.store(kind); }

void DatabaseCheckConfig::loadFile() {
    // Defaults come first so that nothing of the previous rule set survives. A file that cannot be
    // opened then leaves all rules as they are after this reset.
    resetToDefaults();
    const MString path = getFilePath();
    if (path.empty()) return;
    std::ifstream in(toPath(path));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        uint32_t id = 0;
        int severity = -1;
        // Lines that do not begin with two numbers are skipped, and text after them is ignored:
        // "17 2 abc" sets rule 17 to 2. If an identifier comes twice, the later valid value wins.
        if (!(fields >> id >> severity)) continue;
        if (CheckerRuleConfig* r = findRule(id)) r->setCurrentSeverity(severity);
    }
}

bool DatabaseCheckConfig::save() const {
    const MString path = getFilePath();
    if (path.empty()) return false;
    const fs::path target = toPath(path);
    // Written beside the target and renamed over it, so a failed write keeps the old file.
    const fs::path temp = target.string() + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::trunc);
        if (!out) return false;
        out << "# Severities of the consistency checker's rules: <rule id> <severity 0-3>\n";
        for (const CheckerRuleConfig& r : m_rules) out << r.getId() << ' ' << r.getCurrentSeverity() << '\n';
        // Buffered output may fail only when it is written out, on a full disk for instance, so
        // the flush has to come before the test.
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    // The temporary file lies in the same folder, so the rename stays within one file system and
    // replaces the target in one step.
    fs::rename(temp, target, ec);
    if (!ec) return true;
    fs::remove(temp, ec);
    return false;
}

DatabaseCheckConfig* getCheckerConfiguration() {
    static DatabaseCheckConfig config;
    return &config;
}

void setCustomer() {
    DatabaseCheckConfig* c = getCheckerConfiguration();
    fs::path folder = toPath(c->getRuleSetFolder());
    // "/rules/Pellow/" has an empty file name; its parent path is "/rules/Pellow", which ends in
    // the wanted name.
    if (folder.filename().empty()) folder = folder.parent_path();   // a trailing separator
    const std::string name = folder.filename().string();
    // The comparison is case-sensitive, and other names or an empty folder give 0. Setting the
    // folder does not do this by itself, so this has to run after setRuleSetFolder.
    c->setCustomerKind(name == "Pellow" ? 3 : name == "Corvane" ? 4 : 0);
}
