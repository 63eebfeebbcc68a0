// The check operations: one walk over the checked subtree runs the rules of rules.def on every
// object and reports each finding as a line to the database's event sink.
#include "platform/orvadb/check/checker.h"

#include "platform/orvadb/check/required.h"
#include "platform/orvadb/check/typing.h"
#include "platform/orvadb/internal.h"
#include "platform/orvadb/odx/odx_export.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/path_texts.h"
#include "platform/orvadb/value_types.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

using namespace orvadb;

namespace {

enum RuleIndex : uint32_t {
#define ODB_CHECK_RULE(Ident, Id, Number, Kind, Default, Minimum, Maximum, Text) k##Ident,
#include "platform/orvadb/check/rules.def"
#undef ODB_CHECK_RULE
};

constexpr DbObjectClass kLayer = 1;
constexpr DbObjectClass kCategory = 33;

MString numberText(const CheckerRuleConfig& r) {
    char buf[16];
    std::snprintf(buf, sizeof buf, r.getKind() == 3 ? "%04u" : "%u", r.getNumber());
    return fromUtf8(buf);
}

// "Error  104 (E2):", "Warning  101:", "Error QNT.0007 (E1):"
MString findingHead(const CheckerRuleConfig& r, int severity) {
    const char16_t* prefix = r.getKind() == 3 ? u"QNT." : r.getKind() == 5 ? u"ODX-RS-GE-" : u" ";
    const MString head = severity == 1 ? MString(u"Warning") : MString(u"Error");
    const MString tail = severity == 2 ? MString(u" (E1)") : severity == 3 ? MString(u" (E2)") : MString();
    return head + u" " + prefix + numberText(r) + tail + u":";
}

MString quoted(std::u16string_view s) {
    MString q;
    q.reserve(s.size() + 2);
    q += u'"';
    q += s;
    q += u'"';
    return q;
}

// What the rules read of one class, worked out once per class.
struct ClassPlan {
    std::vector<const MemberMeta*> references;   // Ref and RefList
    std::vector<const MemberMeta*> namedLists;   // List members whose items carry a short name
    bool needsAny = false;                       // members, choices or an xsi:type ODX requires
    const MemberMeta* odxId = nullptr;
    const MemberMeta* parentRefs = nullptr;      // a layer's PARENT-REFS
    const MemberMeta* displayName = nullptr;
    bool isDocument = false;                     // a layer or an ODX category
    bool typedDop = false;                       // a DOP with a compu method and its types
    bool tableRow = false;
    bool codedConst = false;
    bool physicalValueParam = false;             // a VALUE or PHYS-CONST parameter
    bool comparam = false;
    bool dtc = false;
    bool compuMethod = false;
    bool codedType = false;                      // a DIAG-CODED-TYPE of any kind
    bool reserved = false;                       // a RESERVED parameter
    bool structure = false;                      // a STRUCTURE or ENV-DATA
    bool catalog = false;                        // a PDX catalog
    // A DTC-DOP's DTCS and a TABLE: their items and the references to more, each with its key.
    const MemberMeta* keyedItems = nullptr;
    const MemberMeta* keyedRefs = nullptr;
    bool troubleCodes = false;                   // DTCs by TROUBLE-CODE, else rows by KEY
    const MemberMeta* lowerLimit = nullptr;      // an interval's limits (scales, constraints, cases)
    const MemberMeta* upperLimit = nullptr;
    const MemberMeta* bitPosition = nullptr;
    const MemberMeta* auxiliaryFile = nullptr;   // a CODE-FILE, a DATAFILE's name
    std::vector<const MemberMeta*> hexBinary;    // texts ODX reads as hexadecimal bytes (masks, addresses)
    const MemberMeta* dateTime = nullptr;        // a text the schema reads as xsd:dateTime (a FILE's CREATION-DATE)
    const MemberMeta* bitLength = nullptr;       // a coded type's or a parameter's BIT-LENGTH
    const MemberMeta* minLength = nullptr;       // a coded type's MIN-LENGTH and MAX-LENGTH
    const MemberMeta* maxLength = nullptr;
    // What a complex DOP holds directly (containedDops) and how an item of it refers to another.
    const MemberMeta* params = nullptr;              // a structure's PARAMS
    const MemberMeta* basicStructureRef = nullptr;   // a field's
    const MemberMeta* envDataDescRef = nullptr;
    const MemberMeta* cases = nullptr;               // a MUX's CASES and DEFAULT-CASE
    const MemberMeta* defaultCase = nullptr;
    const MemberMeta* envDatas = nullptr;            // an ENV-DATA-DESC's ENV-DATAS, and their items
    const MemberMeta* envDataRefs = nullptr;
    const MemberMeta* dopRef = nullptr;              // a parameter's DOP-REF
    const MemberMeta* structureRef = nullptr;        // a case's STRUCTURE-REF
    const MemberMeta* dtcParamRef = nullptr;         // an ENV-DATA-DESC's PARAM-SNREF
};

// The members whose schema type is hexBinary: hexadecimal digits in pairs, blanks around them
// allowed.
bool isHexBinary(const ClassMeta* c, const MemberMeta* m) {
    static const std::set<std::string_view> kElements = {
        "BIT-MASK", "FILLBYTE", "START-ADDRESS", "END-ADDRESS", "LOGICAL-BLOCK-INDEX", "FILTER-START", "FILTER-END",
        "SOURCE-START-ADDRESS", "SOURCE-END-ADDRESS", "POSITIVE-OFFSET", "NEGATIVE-OFFSET"};
    if (m->kind != MemberKind::Text) return false;
    if (m->form == MemberForm::Elem) return kElements.count(m->xmlName) > 0;
    return m->form == MemberForm::Content && kElements.count(c->element) > 0;
}

const ClassPlan& planOf(const ClassMeta* c) {
    static std::mutex lock;
    static std::unordered_map<const ClassMeta*, ClassPlan> plans;
    std::lock_guard<std::mutex> l(lock);
    auto it = plans.find(c);
    if (it != plans.end()) return it->second;
    ClassPlan p;
    for (const MemberMeta* m : c->members) {
        if (m->holdsReferences()) p.references.push_back(m);
        if (m->kind == MemberKind::List && m->itemClass) {
            bool named = m->itemClass->shortName != nullptr;
            if (named) p.namedLists.push_back(m);
            if (std::string_view(m->wrapperName) == "PARENT-REFS") p.parentRefs = m;
        }
    }
    for (const MemberOccurs& m : occursOf(c)) p.needsAny |= m.occurs != Occurs::Optional;
    p.needsAny |= needsKind(c);
    for (const MemberMeta* m : c->members)
        if (isHexBinary(c, m)) p.hexBinary.push_back(m);
    p.odxId = c->odxId;
    p.isDocument = orvadb::isA(c->id, kLayer) || orvadb::isA(c->id, kCategory);
    p.displayName = c->memberByXml("DISPLAY-NAME", MemberForm::Elem);
    p.typedDop = c->id == eOmxClass_DataObjectProp || c->id == eOmxClass_DtcDop;
    p.tableRow = c->id == eOmxClass_TableRow;
    p.codedConst = c->id == eOmxClass_ParamCodedConst;
    p.physicalValueParam = c->id == eOmxClass_ParamValue || c->id == eOmxClass_ParamPhysConst;
    p.comparam = c->id == eOmxClass_Comparam;
    p.dtc = c->id == eOmxClass_Dtc;
    p.compuMethod = c->id == eOmxClass_CompuMethod;
    p.codedType = c->isA(classMeta(eOmxClass_DiagCodedType));
    p.reserved = c->id == eOmxClass_ParamReserved;
    p.structure = c->isA(classMeta(eOmxClass_BasicStructure));
    p.catalog = c->id == eOmxClass_Catalog;
    if (c->id == eOmxClass_File) p.dateTime = c->memberByXml("CREATION-DATE", MemberForm::Attr);
    if (c->id == eOmxClass_Dtcs) {
        p.keyedItems = c->member("Dtcs");
        p.keyedRefs = c->member("DtcRefs");
        p.troubleCodes = true;
    } else if (c->id == eOmxClass_Table) {
        p.keyedItems = c->member("TableRows");
        p.keyedRefs = c->member("TableRowRefs");
    }
    for (const MemberMeta* m : c->members) {
        if (m->kind == MemberKind::Child && m->itemClass && m->itemClass->id == eOmxClass_LowerLimit) p.lowerLimit = m;
        if (m->kind == MemberKind::Child && m->itemClass && m->itemClass->id == eOmxClass_UpperLimit) p.upperLimit = m;
    }
    if (!p.lowerLimit || !p.upperLimit) p.lowerLimit = p.upperLimit = nullptr;
    p.bitPosition = c->memberByXml("BIT-POSITION", MemberForm::Elem);
    p.auxiliaryFile = auxiliaryFileMember(c);
    p.bitLength = c->member("BitLength");
    p.minLength = c->member("MinLength");
    p.maxLength = c->member("MaxLength");
    p.params = c->member("Params");
    p.basicStructureRef = c->member("BasicStructureRef");
    p.envDataDescRef = c->member("EnvDataDescRef");
    p.cases = c->member("Cases");
    p.defaultCase = c->member("DefaultCase");
    p.envDatas = c->member("EnvDatas");
    p.envDataRefs = c->member("EnvDataRefs");
    p.dopRef = c->member("DopRef");
    p.structureRef = c->member("StructureRef");
    if (c->id == eOmxClass_EnvDataDesc) p.dtcParamRef = c->member("ParamRef");
    return plans.emplace(c, std::move(p)).first->second;
}

// The element a list's items stand as.
const char* listItemName(const MemberMeta* m) {
    return *m->xmlName ? m->xmlName : *m->wrapperName ? m->wrapperName : m->name;
}

// The name a finding gives the value of a scalar: its attribute or element, for the element's own
// text the element.
const char* valueName(const MemberMeta* m) {
    if (*m->xmlName) return m->xmlName;
    return *m->owner->element ? m->owner->element : m->owner->name;
}

// What a scalar member holds, as a finding names it.
MString valueKind(const MemberMeta* m) {
    switch (m->kind) {
    case MemberKind::Int:
    case MemberKind::Int64: return u"integer";
    case MemberKind::UInt: return u"unsigned integer";
    case MemberKind::Double: return u"number";
    case MemberKind::Bool: return u"boolean";
    case MemberKind::Enum: {
        MString s = u"one of ";
        const auto& values = m->enumeration->values;
        for (size_t i = 0; i < values.size(); ++i) {
            if (i) s += i + 1 == values.size() ? u" or " : u", ";
            s += fromUtf8(values[i].text);
        }
        return s;
    }
    default: return u"text";
    }
}

// A value kept as the file wrote it although it is none of its member's type (BIT-LENGTH -8).
bool isUnreadable(const ODBObject* o, const MemberMeta* m) {
    if (!o->m_extras || m->kind == MemberKind::Text) return false;
    for (const auto& [slot, text] : o->m_extras->lexical)
        if (slot == m->slot) return !readsAsValue(m, text);
    return false;
}

// The ODX IDs of the documents of a scope: document and ID to the object that carries it first.
struct IdKey {
    const ODBObject* doc;
    std::u16string_view id;
    bool operator==(const IdKey&) const = default;
};
struct IdKeyHash {
    size_t operator()(const IdKey& k) const {
        return std::hash<std::u16string_view>()(k.id) ^ (std::hash<const void*>()(k.doc) << 1);
    }
};

class Scan {
public:
    Scan(ODBObject* top, bool oem, bool odxRs, CheckerStatistics* stats)
        : m_config(getCheckerConfiguration()), m_oem(oem), m_odxRs(odxRs), m_stats(stats) {
        m_db = top ? top->getDatabase() : nullptr;
        m_config->resetCounts();
    }

    // Runs the rules on `top` (and below it when recursive).
    int run(ODBObject* top, bool recursive) {
        if (!top) return -1;
        DbImpl* impl = dbOf(top);
        std::unique_lock<std::recursive_mutex> lk;
        if (impl) lk = std::unique_lock<std::recursive_mutex>(impl->mu);
        indexIds(idScopeOf(top));
        std::vector<ODBObject*> stack{top};
        while (!stack.empty()) {
            ODBObject* o = stack.back();
            stack.pop_back();
            checkOne(o, planOf(o->getClassMeta()));
            if (!recursive) continue;
            const auto& lists = o->getClassMeta()->objectMembers;
            for (size_t li = lists.size(); li-- > 0;) {
                uint32_t n = getItemCount(o, lists[li]);
                for (uint32_t i = n; i-- > 0;)
                    if (ODBObject* c = getItem(o, lists[li], i)) stack.push_back(c);
            }
        }
        checkStructureCycles();
        return m_worst;
    }

private:
    // The document whose IDs include the object's: layers and categories are documents; a
    // layer's own ID belongs to its category, a category's (an ODX file's) to itself.
    static const ODBObject* documentOf(const ODBObject* o) {
        if (o->isA(kCategory)) return o;
        return o->getParent() ? enclosingDocument(o->getParent()) : nullptr;
    }

    // Duplicates are looked for in the whole documents the checked object lies in.
    static ODBObject* idScopeOf(ODBObject* o) {
        ODBObject* scope = o;
        for (ODBObject* a = o; a; a = a->getParent())
            if (a->isA(kCategory)) scope = a;
        return scope;
    }

    void indexIds(ODBObject* scope) {
        struct Item { ODBObject* o; const ODBObject* doc; };
        std::vector<Item> stack{{scope, documentOf(scope)}};
        while (!stack.empty()) {
            Item it = stack.back();
            stack.pop_back();
            const ClassPlan& plan = planOf(it.o->getClassMeta());
            if (plan.odxId) {
                std::u16string_view id = textOf(it.o, plan.odxId);
                if (!id.empty()) {
                    const ODBObject* idDoc = it.o->isA(kCategory) ? it.o : it.doc;
                    auto [at, first] = m_ids.emplace(IdKey{idDoc, id}, it.o);
                    if (!first && at->second != it.o) m_duplicates.emplace(it.o, at->second);
                }
            }
            const ODBObject* doc = plan.isDocument ? it.o : it.doc;
            const auto& lists = it.o->getClassMeta()->objectMembers;
            for (size_t li = lists.size(); li-- > 0;) {
                uint32_t n = getItemCount(it.o, lists[li]);
                for (uint32_t i = n; i-- > 0;)
                    if (ODBObject* c = getItem(it.o, lists[li], i)) stack.push_back({c, doc});
            }
        }
    }

    bool active(const CheckerRuleConfig& r) const {
        if (r.getCurrentSeverity() <= 0) return false;
        switch (r.getKind()) {
        case 3:
        case 4: return m_oem && m_config->getCustomerKind() == r.getKind();
        case 5: return m_odxRs;
        default: return true;
        }
    }

    // The element's path is the first one of the line: the output area goes to the first path.
    void finding(RuleIndex rule, const ODBObject* o, const MString& text, const MString& tail = MString()) {
        CheckerRuleConfig& r = *m_config->getRule(rule);
        const int severity = r.getCurrentSeverity();
        if (!active(r)) return;
        r.addFinding();
        m_worst = std::max(m_worst, severity);
        if (m_stats) (severity == 1 ? m_stats->warnings : m_stats->errors)++;
        if (!m_db) return;
        MString line = findingHead(r, severity) + u" " + text + u" ";
        line += m_paths.of(o);
        line += tail;
        m_db->postMessage(2, line);
    }

    void checkOne(ODBObject* o, const ClassPlan& plan) {
        if (plan.needsAny)
            for (const MissingRequired& m : missingRequired(o))
                finding(kMissingRequired, o, u"Missing required " + fromUtf8(m.label));
        if (o->m_extras) checkUnreadable(o);
        for (const MemberMeta* m : plan.references) checkReferences(o, m);
        for (const MemberMeta* m : plan.namedLists) checkNames(o, m);
        if (plan.odxId && !m_duplicates.empty()) {
            auto it = m_duplicates.find(o);
            if (it != m_duplicates.end()) {
                const ODBObject* doc = documentOf(o);
                const MString document = doc ? quoted(doc->getShortName()) + u"," : MString(u"");
                finding(kDuplicateId, o,
                        u"Duplicate ID in document " + document + u" ID " + quoted(textOf(o, plan.odxId)),
                        u", first used by " + MString(m_paths.of(it->second)));
            }
        }
        if (plan.parentRefs) checkCycle(o, plan);
        if (plan.typedDop) checkDopTypes(o);
        if (plan.codedType) checkCodedType(o, plan);
        if (plan.reserved) checkReservedLength(o, plan);
        if (plan.compuMethod)
            for (const CategoryFault& f : categoryFaults(o))
                finding(f.rule == CategoryFault::Missing ? kMissingRequired : kNotAllowed, f.holder, fromUtf8(f.text));
        if (plan.lowerLimit) checkInterval(o, plan);
        if (plan.bitPosition) checkBitPosition(o, plan.bitPosition);
        if (plan.structure) m_structures.push_back(o);
        if (plan.tableRow) checkKey(OmxTableRowPtr(o));
        if (plan.keyedItems) checkUniqueKeys(o, plan);
        if (plan.codedConst) checkCodedValue(OmxParamPtr(o));
        if (plan.physicalValueParam) checkPhysicalValue(OmxParamPtr(o));
        if (plan.comparam) checkComparamDefault(OmxComparamPtr(o));
        if (plan.dtc) checkTroubleCode(OmxDtcPtr(o));
        if (plan.dtcParamRef) checkDtcParamRef(o, plan.dtcParamRef);
        if (plan.auxiliaryFile) checkAuxiliaryFile(o, plan);
        if (plan.catalog) checkCatalog(o);
        for (const MemberMeta* m : plan.hexBinary) checkHexBinary(o, m);
        if (plan.dateTime) checkDateTime(o, plan.dateTime);
        if (plan.displayName && isPresent(o, plan.displayName) && textOf(o, plan.displayName).empty())
            finding(kEmptyDisplayName, o, u"Empty DISPLAY-NAME");
        if (const MemberMeta* sn = o->getClassMeta()->shortName) {
            std::u16string_view name = textOf(o, sn);
            if (!name.empty() && !isValidShortName(name))
                finding(kInvalidShortName, o, u"Invalid short name " + quoted(name));
        }
    }

    static MString typeName(int dataType) {
        return getEnumStringByValue(static_cast<eOmxDataType>(dataType));
    }

    void typingFindings(const std::vector<TypingFault>& faults) {
        for (const TypingFault& f : faults) {
            const RuleIndex rule = f.rule == TypingFault::TexttablePhysical ? kTexttablePhysicalType
                                   : f.rule == TypingFault::IdenticalDiffer ? kIdenticalTypesDiffer
                                                                            : kTypeNotAllowed;
            finding(rule, f.holder, fromUtf8(f.text));
        }
    }

    void checkDopTypes(ODBObject* o) {
        const DopTypes t = dopTypesOf(o);
        if (!t.method) return;
        typingFindings(compuTypingFaults(o));
        const int physical = t.physical ? static_cast<int>(t.physical->getBaseDataType()) : 0;
        const int internal = t.coded ? static_cast<int>(t.coded->getBaseDataType()) : 0;
        // Limits are values of the side a conversion starts from; coefficients and constants of
        // the side it gives.
        // An internal limit is also a value of the coded type's bits.
        const int category = t.method->getCategory();
        checkScales(t.method->getCompuInternalToPhys().get(), internal, physical, fixedCodedBits(t.coded.get()), category);
        checkScales(t.method->getCompuPhysToInternal().get(), physical, internal, 0, category);
    }

    // The range a scale's limits give, as numbers; none where a limit is no number.
    struct Range {
        double low, high;
        bool lowClosed, highClosed;
    };
    static std::optional<Range> rangeOf(OmxCompuScale* scale, int category) {
        auto end = [](OmxLimit* limit, double infinite, double& at, bool& closed) {
            if (!limit || limit->getIntervalType() == eOmxIntervalType_Infinite) {
                at = infinite;
                closed = false;
                return true;
            }
            const std::optional<double> v = readNumber(limit->getContent());
            if (!v) return false;
            at = *v;
            closed = limit->getIntervalType() != eOmxIntervalType_Open;
            return true;
        };
        auto lower = scale->getLowerLimit();
        auto upper = scale->getUpperLimit();
        Range r{};
        // a text's scale without LOWER-LIMIT is named as missing it
        if (!lower && category == eOmxCompuCategory_Texttable) return std::nullopt;
        if (!end(lower.get(), -INFINITY, r.low, r.lowClosed)) return std::nullopt;
        // A text's scale without UPPER-LIMIT is the one value of its LOWER-LIMIT.
        if (!upper && category == eOmxCompuCategory_Texttable && lower) {
            r.high = r.low;
            r.highClosed = r.lowClosed;
        } else if (!end(upper.get(), INFINITY, r.high, r.highClosed)) {
            return std::nullopt;
        }
        if (r.low > r.high) return std::nullopt;   // a fault of its own
        return r;
    }

    static bool overlap(const Range& a, const Range& b) {
        const double low = std::max(a.low, b.low), high = std::min(a.high, b.high);
        if (low < high) return true;
        if (low > high) return false;
        auto holds = [](const Range& r, double v) {
            return (v > r.low || (v == r.low && r.lowClosed)) && (v < r.high || (v == r.high && r.highClosed));
        };
        return holds(a, low) && holds(b, low);
    }

    static MString rangeText(OmxCompuScale* scale, int category) {
        auto text = [](OmxLimit* limit) {
            return !limit || limit->getIntervalType() == eOmxIntervalType_Infinite ? MString(u"INFINITE") : quoted(limit->getContent());
        };
        auto lower = scale->getLowerLimit();
        auto upper = scale->getUpperLimit();
        const bool single = !upper && category == eOmxCompuCategory_Texttable;
        return text(lower.get()) + u" to " + text(single ? static_cast<OmxLimit*>(lower.get()) : upper.get());
    }

    template <class Conversion>
    void checkScales(const Conversion* conversion, int from, int to, uint32_t fromBits, int category) {
        if (!conversion) return;
        // A scale whose limit lies outside its type is dead: one finding, not one per limit or rule.
        std::vector<std::pair<OmxCompuScale*, Range>> ranges;
        const bool ranged = category == eOmxCompuCategory_Texttable || category == eOmxCompuCategory_ScaleLinear ||
                            category == eOmxCompuCategory_ScaleRatFunc;
        for (uint32_t i = 0; i < conversion->getCompuScalesCount(); ++i) {
            OmxCompuScalePtr scale = conversion->getCompuScales(i);
            if (!scale) continue;
            const bool dead = checkLimit(scale->getLowerLimit().get(), u"LOWER-LIMIT", from, fromBits) ||
                              checkLimit(scale->getUpperLimit().get(), u"UPPER-LIMIT", from, fromBits);
            if (dead) m_namedScales.insert(scale.object());
            if (OmxCompuConstPtr c = scale->getCompuConst(); c && c->hasV())
                checkNumber(c.object(), c->getV(), u"COMPU-CONST", to, false);
            if (OmxCompuRationalCoeffsPtr coeffs = scale->getCompuRationalCoeffs()) {
                for (uint32_t n = 0; n < coeffs->getNumeratorsCount(); ++n)
                    if (OmxVPtr v = coeffs->getNumerators(n); v && v->hasContent())
                        checkNumber(v.object(), v->getContent(), u"COMPU-NUMERATOR", to, true);
                for (uint32_t n = 0; n < coeffs->getDenominatorsCount(); ++n)
                    if (OmxVPtr v = coeffs->getDenominators(n); v && v->hasContent())
                        checkNumber(v.object(), v->getContent(), u"COMPU-DENOMINATOR", to, true);
            }
            if (!ranged || dead) continue;
            const std::optional<Range> r = rangeOf(scale.get(), category);
            if (!r) continue;
            // Which scale decodes a value both take is left to the decoder.
            for (const auto& [earlier, range] : ranges)
                if (overlap(range, *r)) {
                    finding(kOverlappingScales, scale.object(),
                            u"Overlapping COMPU-SCALEs " + rangeText(scale.get(), category) + u" and " + rangeText(earlier, category),
                            u", first range in " + MString(m_paths.of(earlier)));
                    break;
                }
            ranges.emplace_back(scale.get(), *r);
        }
    }

    // True when the limit is named as outside its type.
    bool checkLimit(OmxLimit* limit, const char16_t* element, int type, uint32_t bits) {
        if (!limit || !type || limit->getIntervalType() == eOmxIntervalType_Infinite) return false;
        const MString text = limit->getContent();
        if (text.empty()) return false;
        if (!readsAsType(text, type)) {
            finding(kValueOutsideType, limit, u"Value outside its type " + quoted(text) + u" in " + element + u", " + typeName(type));
            return true;
        }
        if (const std::optional<double> v = readNumber(text); v && !holdsInBits(type, bits, *v)) {
            outsideBits(limit, text, element, type, bits);
            return true;
        }
        return false;
    }

    void outsideBits(ODBObject* holder, const MString& text, const char16_t* element, int type, uint32_t bits) {
        finding(kValueOutsideType, holder,
                u"Value outside its type " + quoted(text) + u" in " + element + u", " + typeName(type) + u" of " +
                    fromUtf8(std::to_string(bits)) + u" bits (" + fromUtf8(bitsRange(type, bits)) + u")");
    }

    // A TROUBLE-CODE is a value of its DTC-DOP's coded type.
    void checkTroubleCode(OmxDtcPtr dtc) {
        if (!dtc) return;
        // A DTC's TEXT says what the fault is: an emptied one is as missing as one never given.
        if (auto text = dtc->getText(); text && text->getContent().empty())
            finding(kMissingRequired, dtc.object(), u"Missing required element TEXT");
        if (!dtc->hasTroubleCode()) return;
        ODBObject* dtcs = dtc.object()->getParent();
        OmxDtcDopPtr dop(dtcs ? dtcs->getParent() : nullptr);
        OmxDiagCodedTypePtr coded = dop ? dop->getDiagCodedType() : OmxDiagCodedTypePtr();
        const uint32_t bits = fixedCodedBits(coded.get());
        const double code = dtc->getTroubleCode();
        if (bits && !holdsInBits(coded->getBaseDataType(), bits, code))
            outsideBits(dtc.object(), fromUtf8(std::to_string(dtc->getTroubleCode())), u"TROUBLE-CODE",
                        coded->getBaseDataType(), bits);
    }

    // A coefficient is no value of the type: an offset of -40 suits an unsigned type, a factor
    // of 0.5 no integer type.
    void checkNumber(ODBObject* holder, double value, const char16_t* element, int type, bool coefficient) {
        if (!type || holdsNumber(type, value)) return;
        if (coefficient && (!isIntegerType(type) || value == std::floor(value))) return;
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", value);
        finding(kValueOutsideType, holder,
                u"Value outside its type " + quoted(fromUtf8(buf)) + u" in " + element + u", " + typeName(type));
    }

    void checkBitLength(OmxDiagCodedTypePtr coded) {
        if (!coded || !coded->hasBitLength()) return;
        const uint32_t length = coded->getBitLength();
        const int type = coded->getBaseDataType();
        if (bitLengthFits(type, length)) return;
        finding(kBitLengthOutsideType, coded.object(),
                u"Bit length outside its type " + fromUtf8(std::to_string(length)) + u" of " + typeName(type) + u" (" +
                    fromUtf8(bitLengthRange(type)) + u")");
    }

    // A value the file wrote that its member cannot hold: F7 names it as it stands, not as the 0
    // the typed getters give for it.
    void checkUnreadable(ODBObject* o) {
        for (const auto& [slot, text] : o->m_extras->lexical) {
            const MemberMeta* m = nullptr;
            for (const MemberMeta* k : o->getClassMeta()->members)
                if (k->slot == slot && k->isScalar()) m = k;
            if (m && !readsAsValue(m, text))
                finding(kValueNotOfType, o,
                        u"Value not of its type " + quoted(text) + u" in " + fromUtf8(valueName(m)) + u", " + valueKind(m));
        }
    }

    static MString number(uint64_t v) { return fromUtf8(std::to_string(v)); }

    void checkCodedType(ODBObject* o, const ClassPlan& plan) {
        OmxDiagCodedTypePtr coded(o);
        const ClassMeta* c = o->getClassMeta();
        typingFindings(codedTypingFaults(o));
        if (isUnreadable(o, plan.bitLength)) return;   // named as it stands already
        if (c->id == eOmxClass_StandardLengthType) checkBitLength(coded);
        // The length before a value is a count of its bytes: an unsigned number of 1 to 32 bits.
        if (c->id == eOmxClass_LeadingLengthInfoType && coded->hasBitLength() &&
            !bitLengthFits(eOmxDataType_AUint32, coded->getBitLength()))
            finding(kBitLengthOutsideType, o,
                    u"Bit length outside its type " + number(coded->getBitLength()) + u" of LEADING-LENGTH-INFO-TYPE (" +
                        fromUtf8(bitLengthRange(eOmxDataType_AUint32)) + u")");
        if (c->id == eOmxClass_MinMaxLengthType && coded->hasMinLength() && coded->hasMaxLength() &&
            !isUnreadable(o, plan.minLength) && !isUnreadable(o, plan.maxLength) &&
            coded->getMinLength() > coded->getMaxLength())
            finding(kValueOutsideType, o,
                    u"Value outside its type " + quoted(number(coded->getMinLength())) + u" in MIN-LENGTH, above MAX-LENGTH " +
                        quoted(number(coded->getMaxLength())));
    }

    // A mask, address or fill byte is bytes in hexadecimal: a reader takes neither another
    // character nor half a byte ("1", "012") for them, nor an empty text.
    void checkHexBinary(ODBObject* o, const MemberMeta* m) {
        if (!isPresent(o, m)) return;
        const std::u16string_view text = textOf(o, m);
        const size_t first = text.find_first_not_of(u" \t\r\n");
        const std::u16string_view digits =
            first == std::u16string_view::npos ? std::u16string_view() : text.substr(first, text.find_last_not_of(u" \t\r\n") - first + 1);
        const bool hex = !digits.empty() && digits.size() % 2 == 0 && std::all_of(digits.begin(), digits.end(), [](char16_t ch) {
            return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
        });
        if (hex) return;
        const char* name = m->form == MemberForm::Content ? o->getClassMeta()->element : m->xmlName;
        finding(kValueNotOfType, o,
                u"Value not of its type " + quoted(text) + u" in " + fromUtf8(name) + u", hexadecimal digits in pairs");
    }

    // xsd:dateTime: [-]YYYY-MM-DDThh:mm:ss[.s+][Z|(+|-)hh:mm], a day its month has.
    static bool isDateTime(std::u16string_view t) {
        size_t at = 0;
        auto digits = [&](size_t n, int& value) {
            if (at + n > t.size()) return false;
            value = 0;
            for (size_t i = 0; i < n; ++i, ++at) {
                if (t[at] < u'0' || t[at] > u'9') return false;
                value = value * 10 + (t[at] - u'0');
            }
            return true;
        };
        auto sign = [&](char16_t c) { return at < t.size() && t[at] == c && ++at; };
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, zh = 0, zm = 0;
        sign(u'-');
        if (!digits(4, year)) return false;
        while (at < t.size() && t[at] >= u'0' && t[at] <= u'9') ++at;   // years past 9999
        if (!sign(u'-') || !digits(2, month) || !sign(u'-') || !digits(2, day) || !sign(u'T') || !digits(2, hour) ||
            !sign(u':') || !digits(2, minute) || !sign(u':') || !digits(2, second))
            return false;
        if (sign(u'.')) {
            const size_t from = at;
            while (at < t.size() && t[at] >= u'0' && t[at] <= u'9') ++at;
            if (at == from) return false;
        }
        if (!sign(u'Z') && (sign(u'+') || sign(u'-')) && (!digits(2, zh) || !sign(u':') || !digits(2, zm) || zh > 14 || zm > 59))
            return false;
        if (at != t.size()) return false;
        static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        if (month == 2 && day == 29 && !leap) return false;
        return (hour < 24 && minute < 60 && second < 60) || (hour == 24 && minute == 0 && second == 0);
    }

    void checkDateTime(ODBObject* o, const MemberMeta* m) {
        if (!isPresent(o, m)) return;
        const std::u16string_view text = textOf(o, m);
        if (isDateTime(text)) return;
        finding(kValueNotOfType, o,
                u"Value not of its type " + quoted(text) + u" in " + fromUtf8(m->xmlName) + u", a date and time as 2026-12-24T17:30:00");
    }

    void checkReservedLength(ODBObject* o, const ClassPlan& plan) {
        OmxParamPtr p(o);
        if (!p->hasBitLength() || isUnreadable(o, plan.bitLength) || p->getBitLength() > 0) return;
        finding(kBitLengthOutsideType, o, u"Bit length outside its type 0 of RESERVED (at least 1)");
    }

    // The scales of a TEXTTABLE are the texts of the values between their limits: each needs its
    // LOWER-LIMIT (the UPPER-LIMIT is the same where it is left out).
    // A file a document names beside it goes with the documents: a strict reader of a package
    // refuses one whose file it lacks. The catalogs that hold the document name what their package
    // lacks; a document of no catalog goes with the files of any.
    void checkAuxiliaryFile(ODBObject* o, const ClassPlan& plan) {
        const std::string name = neededFile(o);
        if (name.empty() || !m_db) return;
        if (!m_catalogDocuments) m_catalogDocuments = documentsOfCatalogs(m_db);
        for (const ODBObject* a = o; a; a = a->getParent())
            if (a->isA(kCategory)) {
                if (m_catalogDocuments->count(a)) return;
                break;
            }
        if (!m_heldFiles) m_heldFiles = heldAuxiliaryFiles(m_db);
        if (m_heldFiles->count(name)) return;
        finding(kMissingRequired, o,
                u"Missing required file " + quoted(fromUtf8(name)) + u" of " + fromUtf8(valueName(plan.auxiliaryFile)) +
                    u": no catalog of the database holds it");
    }

    // A catalog is a package: each of its FILEs names a document or file the database holds, and
    // its documents bring every document and file they need.
    void checkCatalog(ODBObject* catalog) {
        if (!m_db) return;
        for (const PackageFault& f : catalogPackageFaults(m_db, catalog))
            finding(kMissingRequired, f.at, u"Missing required " + fromUtf8(f.text),
                    f.by ? u", in " + MString(m_paths.of(f.by)) : MString());
    }

    // An interval's LOWER-LIMIT does not lie above its UPPER-LIMIT.
    void checkInterval(ODBObject* o, const ClassPlan& plan) {
        if (m_namedScales.count(o)) return;
        OmxLimitPtr lower(getChildObject(o, plan.lowerLimit));
        OmxLimitPtr upper(getChildObject(o, plan.upperLimit));
        if (!lower || !upper || lower->getIntervalType() == eOmxIntervalType_Infinite ||
            upper->getIntervalType() == eOmxIntervalType_Infinite)
            return;
        const MString low = lower->getContent(), high = upper->getContent();
        const std::optional<double> l = readNumber(low), h = readNumber(high);
        if (l && h && *l > *h)
            finding(kValueOutsideType, o,
                    u"Value outside its type " + quoted(low) + u" in LOWER-LIMIT, above UPPER-LIMIT " + quoted(high));
        // one value between limits that leave it out: the scale takes no value at all
        else if (l && h && *l == *h && (lower->getIntervalType() == eOmxIntervalType_Open || upper->getIntervalType() == eOmxIntervalType_Open))
            finding(kValueOutsideType, o,
                    u"Value outside its type " + quoted(low) + u" in LOWER-LIMIT, the interval to UPPER-LIMIT " + quoted(high) +
                        u" holds no value");
    }

    // A BIT-POSITION counts the bits of one byte.
    void checkBitPosition(ODBObject* o, const MemberMeta* m) {
        if (!hasValue(o, m) || isUnreadable(o, m)) return;
        const int64_t position = getInt(o, m);
        if (position > 7)
            finding(kValueOutsideType, o,
                    u"Value outside its type " + quoted(number(static_cast<uint64_t>(position))) + u" in BIT-POSITION (0 to 7)");
    }

    void valueOfType(ODBObject* o, const MString& text, const char16_t* element, int type) {
        if (type && !readsAsType(text, type))
            finding(kValueNotOfType, o, u"Value not of its type " + quoted(text) + u" in " + element + u", " + typeName(type));
    }

    // The physical type of the KEY-DOP of the row's table; 0 when none.
    static int keyTypeOf(OmxTableRowPtr& row) {
        OmxTablePtr table(row.object()->getParent());
        OmxDataObjectPropPtr keyDop = table ? OmxDataObjectPropPtr(table->getKeyDopRefTarget()) : OmxDataObjectPropPtr();
        OmxPhysicalTypePtr physical = keyDop ? keyDop->getPhysicalType() : OmxPhysicalTypePtr();
        return physical ? static_cast<int>(physical->getBaseDataType()) : 0;
    }

    // A parameter's PHYSICAL-DEFAULT-VALUE or PHYS-CONSTANT-VALUE is a physical value of its DOP,
    // which must be a DATA-OBJECT-PROP: a structure or a field has no one value to stand for.
    void checkPhysicalValue(OmxParamPtr p) {
        if (!p) return;
        const bool constant = p.object()->getClassId() == eOmxClass_ParamPhysConst;
        if (constant ? !p->hasPhysConstantValue() : !p->hasPhysicalDefaultValue()) return;
        const MString text = constant ? p->getPhysConstantValue() : p->getPhysicalDefaultValue();
        const char16_t* element = constant ? u"PHYS-CONSTANT-VALUE" : u"PHYSICAL-DEFAULT-VALUE";
        ODBObjectPtr dop = p->getDopRefTarget();
        if (!dop) return;   // an unresolved reference is named as such
        if (OmxDataObjectPropPtr simple{dop}) {
            OmxPhysicalTypePtr physical = simple->getPhysicalType();
            if (physical) valueOfType(p.object(), text, element, physical->getBaseDataType());
            return;
        }
        finding(kTypeNotAllowed, p.object(),
                u"Type not allowed " + MString(element) + u" with the DOP " + quoted(dop->getShortName()) + u" (" +
                    fromUtf8(dop->getClassMeta()->element) + u"): only a DATA-OBJECT-PROP has one physical value");
    }

    // A COMPARAM's PHYSICAL-DEFAULT-VALUE is a physical value of its DATA-OBJECT-PROP.
    void checkComparamDefault(OmxComparamPtr comparam) {
        if (!comparam || !comparam->hasPhysicalDefaultValue()) return;
        OmxDataObjectPropPtr dop(comparam->getDataObjectPropRefTarget());
        OmxPhysicalTypePtr physical = dop ? dop->getPhysicalType() : OmxPhysicalTypePtr();
        if (physical)
            valueOfType(comparam.object(), comparam->getPhysicalDefaultValue(), u"PHYSICAL-DEFAULT-VALUE", physical->getBaseDataType());
    }

    // A KEY is a physical value of its table's KEY-DOP.
    void checkKey(OmxTableRowPtr row) {
        if (!row || !row->hasKey()) return;
        if (const int type = keyTypeOf(row)) valueOfType(row.object(), row->getKey(), u"KEY", type);
    }

    // The first TABLE-KEY parameter of the database that reads its key by the table (through its
    // TABLE-REF or the table of its TABLE-ROW-REF); null when none does. The database is walked
    // once per check, when a table is first asked about.
    const ODBObject* tableKeyReaderOf(const ODBObject* table) {
        if (!m_tableKeysIndexed && m_db) {
            m_tableKeysIndexed = true;
            OmxKelmotDbPtr root = m_db->getRoot();
            for (std::vector<ODBObject*> stack{root.object()}; !stack.empty();) {
                ODBObject* o = stack.back();
                stack.pop_back();
                if (!o) continue;
                if (o->getClassId() == eOmxClass_ParamTableKey) {
                    OmxParamPtr p(o);
                    ODBObjectPtr row(p->getTableRowRef()->getTarget(), false);
                    ODBObjectPtr target(p->getTableRef()->getTarget(), false);
                    const ODBObject* read = row && row->isA(eOmxClass_TableRow) ? row->getParent() : target.get();
                    if (read) m_tableKeyReaders.emplace(read, o);
                }
                for (const MemberMeta* list : o->getClassMeta()->objectMembers)
                    for (uint32_t i = 0, n = getItemCount(o, list); i < n; ++i) stack.push_back(getItem(o, list, i));
            }
        }
        auto it = m_tableKeyReaders.find(table);
        return it == m_tableKeyReaders.end() ? nullptr : it->second;
    }

    // A decoder finds a DTC by its TROUBLE-CODE and a row by its KEY: two alike, or a row without
    // a KEY, leave it guessing. A TABLE-KEY that reads the table cannot decode then, nor without
    // the KEY-DOP that codes its key: errors of their own.
    void checkUniqueKeys(ODBObject* o, const ClassPlan& plan) {
        const ODBObject* reader = plan.troubleCodes ? nullptr : tableKeyReaderOf(o);
        const MString readBy = reader ? u", read by the TABLE-KEY " + MString(m_paths.of(reader)) : MString();
        if (reader && !OmxTablePtr(o)->getKeyDopRef()->getKind())
            finding(kMissingRequired, o, u"Missing required element KEY-DOP-REF: the key of a TABLE-KEY is coded by it", readBy);
        std::vector<ODBObject*> items;
        for (uint32_t i = 0, n = getItemCount(o, plan.keyedItems); i < n; ++i)
            if (ODBObject* x = getItem(o, plan.keyedItems, i)) items.push_back(x);
        std::vector<ODBObjectPtr> held;   // the targets of the references, kept while compared
        if (plan.keyedRefs && plan.keyedRefs->kind == MemberKind::List) {
            for (uint32_t i = 0, n = getItemCount(o, plan.keyedRefs); i < n; ++i)
                if (ODBObject* holder = getItem(o, plan.keyedRefs, i))
                    for (const MemberMeta* m : holder->getClassMeta()->members)
                        if (ODBReference* r = m->kind == MemberKind::Ref ? refHolder(holder, m, false) : nullptr; r && r->getKind())
                            if (ODBObjectPtr t(r->getTarget(), false); t) held.push_back(t);
        } else if (RefList* l = plan.keyedRefs ? refList(o, plan.keyedRefs, false) : nullptr) {
            for (ODBReference* r : *l)
                if (ODBObjectPtr t(r && r->getKind() ? r->getTarget() : nullptr, false); t) held.push_back(t);
        }
        const size_t own = items.size();
        for (const ODBObjectPtr& t : held) items.push_back(t.get());
        std::unordered_map<MString, const ODBObject*> first;
        for (size_t i = 0; i < items.size(); ++i) {
            ODBObject* x = items[i];
            MString key;
            if (plan.troubleCodes) {
                OmxDtcPtr dtc(x);
                if (!dtc || !dtc->hasTroubleCode()) continue;
                key = fromUtf8(std::to_string(dtc->getTroubleCode()));
            } else {
                OmxTableRowPtr row(x);
                if (!row) continue;
                key = row->hasKey() ? row->getKey() : MString();
                if (key.empty()) {
                    // a missing KEY is named as missing (106), one its KEY-DOP cannot read as such (112)
                    if (row->hasKey() && i < own && readsAsType(key, keyTypeOf(row))) {
                        if (reader) finding(kNotAllowed, x, u"Not allowed empty KEY \"\" in a table that a TABLE-KEY reads: it codes no key", readBy);
                        else finding(kDuplicateTableKey, x, u"Duplicate or empty KEY \"\": no row can be found by it");
                    }
                    continue;
                }
            }
            auto [at, isFirst] = first.emplace(key, x);
            if (isFirst || at->second == x) continue;
            const MString firstUsed = u", first used by " + MString(m_paths.of(at->second));
            if (reader)
                finding(kNotAllowed, i < own ? x : o, u"Not allowed duplicate KEY " + quoted(key) + u" in a table that a TABLE-KEY reads: it finds two rows",
                        firstUsed + readBy);
            else
                finding(plan.troubleCodes ? kDuplicateTroubleCode : kDuplicateTableKey, i < own ? x : o,
                        MString(plan.troubleCodes ? u"Duplicate TROUBLE-CODE " : u"Duplicate or empty KEY ") + quoted(key), firstUsed);
        }
    }

    // A CODED-VALUE is a value of the parameter's coded type.
    void checkCodedValue(OmxParamPtr param) {
        if (!param || !param->hasCodedValue()) return;
        OmxDiagCodedTypePtr coded = param->getDiagCodedType();
        if (coded) valueOfType(param.object(), param->getCodedValue(), u"CODED-VALUE", coded->getBaseDataType());
    }

    void checkReferences(ODBObject* o, const MemberMeta* m) {
        auto one = [&](ODBReference* r) {
            if (!r || !r->getKind()) return;
            ODBObjectPtr t(r->getTarget(), false);
            if (t) {
                // A strict reader looks for a link without DOCREF in its own document only.
                if (reachesOnlyAnotherDocument(r))
                    finding(kUnresolvedOdxLink, o,
                            u"Unresolved ODXLINK " + fromUtf8(m->xmlName) + u" " + quoted(r->getTargetText()) +
                                u" without DOCREF: the ID is only in document " + quoted(documentName(t.get())));
                return;
            }
            switch (r->getKind()) {
            case ODBReference::OdxLink:
                finding(kUnresolvedOdxLink, o, u"Unresolved ODXLINK " + fromUtf8(m->xmlName) + u" " + quoted(r->getTargetText()));
                break;
            case ODBReference::SnRef:
                finding(kUnresolvedSnRef, o, u"Unresolved SNREF " + fromUtf8(m->snrefName) + u" " + quoted(r->getTargetText()));
                break;
            case ODBReference::SnPathRef:
                finding(kUnresolvedSnPathRef, o,
                        u"Unresolved SNPATHREF " + fromUtf8(m->snpathrefName) + u" " + quoted(r->getTargetText()));
                break;
            default: break;
            }
        };
        if (m->kind == MemberKind::Ref) one(refHolder(o, m, false));
        else if (RefList* l = refList(o, m, false))
            for (ODBReference* r : *l) one(r);
    }

    // The document a DOCREF names for the object: its layer, else its ODX category.
    static MString documentName(const ODBObject* o) {
        const ODBObject* doc = enclosingDocument(o);
        return doc ? doc->getShortName() : MString();
    }

    void checkNames(ODBObject* o, const MemberMeta* m) {
        const uint32_t n = getItemCount(o, m);
        if (n < 2) return;
        std::unordered_set<std::u16string_view> seen;
        seen.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            ODBObject* c = getItem(o, m, i);
            const MemberMeta* sn = c ? c->getClassMeta()->shortName : nullptr;
            std::u16string_view name = sn ? textOf(c, sn) : std::u16string_view();
            if (name.empty()) continue;
            if (!seen.insert(name).second)
                finding(kDuplicateShortName, c, u"Duplicate short name in list " + quoted(name) + u" in element " + fromUtf8(listItemName(m)));
        }
    }

    static std::vector<ODBObject*> parentsOf(ODBObject* layer) {
        std::vector<ODBObject*> out;
        const ClassPlan& plan = planOf(layer->getClassMeta());
        if (!plan.parentRefs) return out;
        const uint32_t n = getItemCount(layer, plan.parentRefs);
        for (uint32_t i = 0; i < n; ++i) {
            ODBObject* pr = getItem(layer, plan.parentRefs, i);
            for (const MemberMeta* rm : pr->getClassMeta()->members) {
                if (rm->kind != MemberKind::Ref) continue;
                ODBReference* h = refHolder(pr, rm, false);
                if (!h || !h->getKind()) continue;
                ODBObjectPtr t(h->getTarget(), false);
                if (t) out.push_back(t.get());   // the tree keeps the target alive
            }
        }
        return out;
    }

    // The PARAM-SNREF of an ENV-DATA-DESC names the parameter that holds the trouble code: one
    // of a DTC-DOP in a response (or a structure) of the layer or of those it inherits from. A
    // name no such parameter bears, or that parameters of differing DTC-DOPs bear, leaves the
    // reader no trouble code to choose the environment data by.
    void checkDtcParamRef(ODBObject* desc, const MemberMeta* m) {
        ODBReference* r = refHolder(desc, m, false);
        if (!r || r->getKind() != ODBReference::SnRef) return;
        const std::u16string_view name = r->text(4);
        if (name.empty()) return;
        ODBObjectPtr any(r->getTarget(), false);
        if (!any) return;   // unresolved: named as such
        ODBObject* layer = desc;
        while (layer && !layer->isA(kLayer)) layer = layer->getParent();
        if (!layer) return;
        std::vector<ODBObject*> layers{layer};
        for (size_t i = 0; i < layers.size(); ++i)
            for (ODBObject* p : parentsOf(layers[i]))
                if (std::find(layers.begin(), layers.end(), p) == layers.end()) layers.push_back(p);
        std::vector<const ODBObject*> dtcDops;
        for (ODBObject* l : layers) {
            const DtcParams& byName = dtcParamsOf(l);
            auto it = byName.find(MString(name));
            if (it == byName.end()) continue;
            for (const ODBObject* dop : it->second)
                if (std::find(dtcDops.begin(), dtcDops.end(), dop) == dtcDops.end()) dtcDops.push_back(dop);
        }
        if (dtcDops.empty())
            finding(kUnresolvedSnRef, desc,
                    u"Unresolved SNREF PARAM-SNREF " + quoted(name) + u": no parameter of a DTC-DOP in the responses of " +
                        quoted(layer->getShortName()) + u" bears the name");
        else if (dtcDops.size() > 1)
            finding(kUnresolvedSnRef, desc,
                    u"Unresolved SNREF PARAM-SNREF " + quoted(name) + u": parameters of " +
                        fromUtf8(std::to_string(dtcDops.size())) + u" DTC-DOPs in the responses of " +
                        quoted(layer->getShortName()) + u" bear the name");
    }

    // The DTC-DOPs of the layer's own parameters of responses and structures, by the parameters'
    // short name; walked once per check.
    using DtcParams = std::unordered_map<MString, std::vector<const ODBObject*>>;
    const DtcParams& dtcParamsOf(ODBObject* layer) {
        auto [at, fresh] = m_dtcParams.try_emplace(layer);
        if (!fresh) return at->second;
        DtcParams& byName = at->second;
        std::function<void(ODBObject*)> walk = [&](ODBObject* o) {
            for (const MemberMeta* om : o->getClassMeta()->objectMembers)
                for (uint32_t i = 0, n = getItemCount(o, om); i < n; ++i) {
                    ODBObject* c = getItem(o, om, i);
                    if (!c || c->isA(kLayer)) continue;
                    if (!c->isA(eOmxClass_Param)) {
                        walk(c);
                        continue;
                    }
                    if (!(o->isA(eOmxClass_Response) || o->isA(eOmxClass_Structure))) continue;
                    ODBReference* dopRef = refHolder(c, planOf(c->getClassMeta()).dopRef, false);
                    ODBObjectPtr dop(dopRef ? dopRef->getTarget() : nullptr, false);
                    if (!dop || !dop->isA(eOmxClass_DtcDop)) continue;
                    std::vector<const ODBObject*>& dops = byName[c->getShortName()];
                    // the tree keeps the DTC-DOP alive
                    if (std::find(dops.begin(), dops.end(), dop.get()) == dops.end()) dops.push_back(dop.get());
                }
        };
        walk(layer);
        return byName;
    }

    // A layer that inherits from itself, directly or through its parents.
    void checkCycle(ODBObject* layer, const ClassPlan& plan) {
        std::vector<ODBObject*> todo = parentsOf(layer);
        std::unordered_set<const ODBObject*> seen;
        while (!todo.empty()) {
            ODBObject* p = todo.back();
            todo.pop_back();
            if (p == layer) {
                finding(kCyclicParentRef, layer, u"Cyclic parent reference " + quoted(layer->getShortName()) +
                                                     u" inherits from itself");
                return;
            }
            if (!seen.insert(p).second) continue;
            for (ODBObject* q : parentsOf(p)) todo.push_back(q);
        }
    }

    // A structure that holds itself, through its parameters and the DOPs they hold, has no end:
    // each structure of a cycle (a strongly connected part of what holds what) is a finding.
    void checkStructureCycles() {
        if (m_structures.empty()) return;
        std::unordered_map<ODBObject*, std::vector<ODBObject*>> next;
        for (std::vector<ODBObject*> todo(m_structures); !todo.empty();) {
            ODBObject* o = todo.back();
            todo.pop_back();
            if (next.count(o)) continue;
            std::vector<ODBObject*>& held = next[o];
            orvadb::containedDops(o, held);
            for (ODBObject* x : held)
                if (!next.count(x)) todo.push_back(x);
        }
        std::unordered_map<ODBObject*, std::pair<int, int>> order;   // index, lowest index reached
        std::unordered_set<ODBObject*> onStack;
        std::unordered_set<const ODBObject*> onCycle;
        std::vector<ODBObject*> stack;
        int counter = 0;
        struct Frame {
            ODBObject* v;
            size_t edge;
        };
        auto enter = [&](ODBObject* v, std::vector<Frame>& calls) {
            order[v] = {counter, counter};
            ++counter;
            stack.push_back(v);
            onStack.insert(v);
            calls.push_back({v, 0});
        };
        for (ODBObject* root : m_structures) {
            if (order.count(root)) continue;
            std::vector<Frame> calls;
            enter(root, calls);
            while (!calls.empty()) {
                ODBObject* v = calls.back().v;
                const std::vector<ODBObject*>& edges = next[v];
                if (calls.back().edge < edges.size()) {
                    ODBObject* w = edges[calls.back().edge++];
                    if (!order.count(w)) enter(w, calls);
                    else if (onStack.count(w)) order[v].second = std::min(order[v].second, order[w].first);
                    continue;
                }
                calls.pop_back();
                if (!calls.empty()) {
                    ODBObject* u = calls.back().v;
                    order[u].second = std::min(order[u].second, order[v].second);
                }
                if (order[v].second != order[v].first) continue;
                std::vector<ODBObject*> part;
                for (ODBObject* w = nullptr; w != v;) {
                    w = stack.back();
                    stack.pop_back();
                    onStack.erase(w);
                    part.push_back(w);
                }
                if (part.size() > 1 || std::find(edges.begin(), edges.end(), v) != edges.end())
                    onCycle.insert(part.begin(), part.end());
            }
        }
        for (ODBObject* s : m_structures)
            if (onCycle.count(s))
                finding(kCyclicParentRef, s, u"Cyclic parent reference " + quoted(s->getShortName()) + u" contains itself");
    }

    DatabaseCheckConfig* m_config;
    bool m_oem, m_odxRs;
    CheckerStatistics* m_stats;
    ODB* m_db = nullptr;
    int m_worst = 0;
    std::unordered_map<IdKey, const ODBObject*, IdKeyHash> m_ids;
    // each object whose ID an object before it carries already, with that one
    std::unordered_map<const ODBObject*, const ODBObject*> m_duplicates;
    // Findings in one long list would each walk the siblings before them for their path.
    PathTexts m_paths;
    std::vector<ODBObject*> m_structures;   // the structures met, for the cycles after the walk
    std::unordered_map<const ODBObject*, DtcParams> m_dtcParams;   // by layer, as dtcParamsOf walked it
    std::unordered_set<const ODBObject*> m_namedScales;   // scales with a limit outside its type
    std::optional<std::set<std::string>> m_heldFiles;   // read when the first file is named
    std::optional<std::set<const ODBObject*>> m_catalogDocuments;   // the same
    bool m_tableKeysIndexed = false;   // tableKeyReaderOf: table to the first TABLE-KEY reading it
    std::unordered_map<const ODBObject*, const ODBObject*> m_tableKeyReaders;
};

const MemberMeta* oidMember(const ClassMeta* c) {
    for (const MemberMeta* m : c->members)
        if (m->kind == MemberKind::Text && std::string_view(m->xmlName) == "OID" && m->form == MemberForm::Attr)
            return m;
    return nullptr;
}

}  // namespace

void orvadb::containedDops(ODBObject* dop, std::vector<ODBObject*>& out) {
    auto target = [&](ODBObject* holder, const MemberMeta* m) {
        auto one = [&](ODBReference* r) {
            if (!r || !r->getKind()) return;
            ODBObjectPtr t(r->getTarget(), false);
            if (t && t->isA(eOmxClass_ComplexDop)) out.push_back(t.get());
        };
        if (!m) return;
        if (m->kind == MemberKind::Ref) one(refHolder(holder, m, false));
        else if (RefList* l = m->kind == MemberKind::RefList ? refList(holder, m, false) : nullptr)
            for (ODBReference* r : *l) one(r);
    };
    auto items = [&](ODBObject* holder, const MemberMeta* m, auto&& each) {
        for (uint32_t i = 0, n = m ? getItemCount(holder, m) : 0; i < n; ++i)
            if (ODBObject* x = getItem(holder, m, i)) each(x);
    };
    auto planOfItem = [](ODBObject* x) -> const ClassPlan& { return planOf(x->getClassMeta()); };
    const ClassMeta* c = dop->getClassMeta();
    const ClassPlan& plan = planOf(c);
    if (plan.structure) {
        items(dop, plan.params, [&](ODBObject* p) { target(p, planOfItem(p).dopRef); });
    } else if (c->isA(classMeta(eOmxClass_Field))) {
        target(dop, plan.basicStructureRef);
        target(dop, plan.envDataDescRef);
    } else if (c->id == eOmxClass_Mux) {
        items(dop, plan.cases, [&](ODBObject* k) { target(k, planOfItem(k).structureRef); });
        items(dop, plan.defaultCase, [&](ODBObject* k) { target(k, planOfItem(k).structureRef); });
    } else if (c->id == eOmxClass_EnvDataDesc) {
        items(dop, plan.envDatas, [&](ODBObject* holder) {
            items(holder, planOfItem(holder).envDatas, [&](ODBObject* e) { out.push_back(e); });
        });
        target(dop, plan.envDataRefs);
    }
}

bool orvadb::holdsDop(ODBObject* from, const ODBObject* held) {
    std::vector<ODBObject*> todo{from}, next;
    std::unordered_set<const ODBObject*> seen;
    while (!todo.empty()) {
        ODBObject* o = todo.back();
        todo.pop_back();
        if (!o || !seen.insert(o).second) continue;
        next.clear();
        containedDops(o, next);
        for (ODBObject* x : next) {
            if (x == held) return true;
            todo.push_back(x);
        }
    }
    return false;
}

int checkObject(ODBObject* o, bool recursive, int& state, int, int, bool oemRules, bool odxRsRules,
                CheckerStatistics* stats) {
    if (!o) return state;
    Scan scan(o, oemRules, odxRsRules, stats);
    state = scan.run(o, recursive);
    return state;
}

int checkLayer(ODBObject* layer, bool oemRules, bool odxRsRules, CheckerStatistics* stats) {
    if (!layer) return -1;
    Scan scan(layer, oemRules, odxRsRules, stats);
    return scan.run(layer, true);
}

int checkContainer(ODBObject* category, bool oemRules, bool odxRsRules, CheckerStatistics* stats) {
    return checkLayer(category, oemRules, odxRsRules, stats);
}

int checkDatabase(OmxKelmotDb* root, bool oemRules, bool odxRsRules, CheckerStatistics* stats) {
    ODBObject* r = reinterpret_cast<ODBObject*>(root);
    if (!r) return -1;
    Scan scan(r, oemRules, odxRsRules, stats);
    const int state = scan.run(r, true);
    root->setConsistencyState(state);
    return state;
}

uint32_t getUsageCount(const ODBObject* o) {
    if (!o) return 0;
    ODB* db = o->getDatabase();
    if (!db) return 0;
    const ClassMeta* oc = o->getClassMeta();
    const std::u16string_view id = oc->odxId ? textOf(o, oc->odxId) : std::u16string_view();
    const MString name = o->getShortName();
    OmxKelmotDbPtr root = db->getRoot();
    uint32_t count = 0;
    // Only holders whose text can name the object are resolved.
    auto mayName = [&](ODBReference* r) {
        switch (r->getKind()) {
        case ODBReference::OdxLink: return !id.empty() && r->text(0) == id;
        case ODBReference::SnRef: return !name.empty() && r->text(4) == name;
        case ODBReference::SnPathRef: {
            std::u16string_view p = r->text(5);
            size_t dot = p.rfind(u'.');
            return !name.empty() && (dot == std::u16string_view::npos ? p : p.substr(dot + 1)) == name;
        }
        default: return false;
        }
    };
    auto one = [&](ODBReference* r) {
        if (!r || !mayName(r)) return;
        ODBObjectPtr t(r->getTarget(), false);
        if (t.get() == o) ++count;
    };
    std::vector<ODBObject*> stack{root.object()};
    while (!stack.empty()) {
        ODBObject* x = stack.back();
        stack.pop_back();
        const ClassPlan& plan = planOf(x->getClassMeta());
        for (const MemberMeta* m : plan.references) {
            if (m->kind == MemberKind::Ref) one(refHolder(x, m, false));
            else if (RefList* l = refList(x, m, false))
                for (ODBReference* r : *l) one(r);
        }
        for (const MemberMeta* m : x->getClassMeta()->objectMembers) {
            uint32_t n = getItemCount(x, m);
            for (uint32_t i = 0; i < n; ++i)
                if (ODBObject* c = getItem(x, m, i)) stack.push_back(c);
        }
    }
    return count;
}

MString getOId(const ODBObject* o) {
    const MemberMeta* m = o ? oidMember(o->getClassMeta()) : nullptr;
    return m ? MString(textOf(o, m)) : MString();
}

MString MakeUuidString() {
    static std::mutex lock;
    static std::mt19937_64 gen{std::random_device{}()};
    uint64_t hi, lo;
    {
        std::lock_guard<std::mutex> l(lock);
        hi = gen();
        lo = gen();
    }
    hi = (hi & ~0xF000ull) | 0x4000ull;                          // version 4
    lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;   // variant 1
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return fromUtf8(buf);
}
