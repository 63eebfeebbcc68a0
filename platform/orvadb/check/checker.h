// The consistency checker: the process-wide rule configuration and the check operations of the
// root, a diagnostic layer, an ODX category (container) and a single element.
//
// Severities: 0 ignore, 1 warning, 2 no runtime, 3 error. A finding is a line to the event sink of
// the object's database (message kind 2):
//   "<severity> <prefix><number><class>: <text> <path text>"
// where severity 1 reads "Warning" without class, 2 "Error" with " (E1)", 3 "Error" with " (E2)";
// the prefix is "QNT." for Pellow rules (number "%04d"), "ODX-RS-GE-" for ODX RS rules, else one
// blank. Rules of severity 0 report nothing.
#pragma once

#include "platform/orvadb/classes.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>
#include <utility>

class CheckerRuleConfig {
public:
    uint32_t getId() const { return m_id; }
    // Kind in the top four bits, the rule number in the low 28.
    uint32_t getCode() const { return (static_cast<uint32_t>(m_kind) << 28) | m_number; }
    uint32_t getNumber() const { return m_number; }
    int getKind() const { return m_kind; }
    const char* getText() const { return m_text; }
    int getDefaultSeverity() const { return m_default; }
    int getMinimumSeverity() const { return m_minimum; }
    int getMaximumSeverity() const { return m_maximum; }
    int getCurrentSeverity() const { return m_current.load(std::memory_order_relaxed); }
    // False (and unchanged) outside minimum..maximum.
    bool setCurrentSeverity(int severity);
    // Findings of the last check.
    uint32_t getCount() const { return m_count.load(std::memory_order_relaxed); }

    // Internal.
    CheckerRuleConfig(uint32_t id, uint32_t number, int kind, int def, int min, int max, const char* text);
    CheckerRuleConfig(const CheckerRuleConfig& o);
    void resetCount() { m_count.store(0, std::memory_order_relaxed); }
    void addFinding() { m_count.fetch_add(1, std::memory_order_relaxed); }

private:
    uint32_t m_id;
    uint32_t m_number;
    int m_kind;
    int m_default, m_minimum, m_maximum;
    const char* m_text;
    std::atomic<int> m_current;
    std::atomic<uint32_t> m_count{0};
};

class DatabaseCheckConfig {
public:
    DatabaseCheckConfig();
    // A configuration of these rules instead of the checker's own (tools and tests).
    explicit DatabaseCheckConfig(std::vector<CheckerRuleConfig> rules) : m_rules(std::move(rules)) {}
    uint32_t getRuleCount() const { return static_cast<uint32_t>(m_rules.size()); }
    CheckerRuleConfig* getRule(uint32_t index);   // null past the end
    CheckerRuleConfig* findRule(uint32_t id);     // by identifier, null when none

    // The folder of the active authoring rule set; its file is read at once (rules it does not
    // name, or names with a value out of range, take their defaults).
    void setRuleSetFolder(const MString& folder);
    MString getRuleSetFolder() const;
    // The configuration's file in the rule-set folder; empty without a folder.
    MString getFilePath() const;
    // Writes every rule's current severity to the file (complete or not at all).
    bool save() const;
    void resetToDefaults();

    // OEM rules of this kind (3 Pellow, 4 Corvane; 0 none) run when a check asks for OEM rules.
    int getCustomerKind() const;
    void setCustomerKind(int kind);

    // Internal: findings counts back to zero before a check.
    void resetCounts();

private:
    void loadFile();
    std::vector<CheckerRuleConfig> m_rules;
    mutable std::mutex m_lock;
    MString m_folder;
    std::atomic<int> m_customerKind{0};
};

// The process-wide configuration (never null).
DatabaseCheckConfig* getCheckerConfiguration();
// The OEM rules of later checks become those of the configuration's rule set (its folder's name).
void setCustomer();

// Counters of one check run.
struct CheckerStatistics {
    uint32_t errors = 0;     // findings of severity 2 and 3
    uint32_t warnings = 0;   // findings of severity 1
    void reset() { errors = warnings = 0; }
};

// The element's check: the object itself, with everything it contains when recursive. state
// comes in preset (-1) and leaves as the worst severity found (0 when none); the result is the
// same. The two reserved arguments are passed as 0.
int checkObject(ODBObject* o, bool recursive, int& state, int reserved1, int reserved2, bool oemRules,
                bool odxRsRules, CheckerStatistics* stats = nullptr);
// A diagnostic layer or an ODX category with everything it contains; the result is the worst
// severity found (0 to 3, above 2 not consistent; -1 for a null object).
int checkLayer(ODBObject* layer, bool oemRules, bool odxRsRules, CheckerStatistics* stats = nullptr);
int checkContainer(ODBObject* category, bool oemRules, bool odxRsRules, CheckerStatistics* stats = nullptr);
// The whole database: leaves the worst severity in the root's consistency state (a change of the
// open step, not committed) and returns it; -1 without a root.
int checkDatabase(OmxKelmotDb* root, bool oemRules, bool odxRsRules, CheckerStatistics* stats = nullptr);

namespace orvadb {
// The complex DOPs a complex DOP holds directly: its parameters' DOPs, a field's structure or
// environment-data description, the structures of a MUX's cases, the ENV-DATAs of an ENV-DATA-DESC.
void containedDops(ODBObject* dop, std::vector<ODBObject*>& out);
// Whether `from` holds `held` through what it holds, at any depth (not whether they are one).
bool holdsDop(ODBObject* from, const ODBObject* held);
}  // namespace orvadb

// References in the object's database whose resolved target is the object.
uint32_t getUsageCount(const ODBObject* o);
// The object's OID, empty when it has none.
MString getOId(const ODBObject* o);
// A new random UUID: 36 characters, lower-case hexadecimal in groups 8-4-4-4-12.
MString MakeUuidString();
