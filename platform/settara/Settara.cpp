/*
 * Turns a JSON file into a tree of reference-counted objects. `load` parses the text, checks the
 * root and passes each entry of "actions" to `readAction`, which picks a class by the numeric type
 * and fills it through the read helpers. The helpers accept a missing key but throw BadDocument
 * for a value of the wrong kind. `load` catches that, keeps its text as the error and leaves the
 * root empty, so callers get a complete tree or none.
 */
#include "platform/settara/Settara.h"

#include "platform/bramkit/Bramkit.h"
#include "platform/bramkit/JsonParse.h"

#include <stdexcept>

namespace Settara {
namespace {

// Carries the message that `load` stores in m_error; it is thrown by the helpers below and does
// not leave `load`.
struct BadDocument : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The key serves only to name the offending attribute in the message.
std::u16string wide(const std::string& s, const char* key)
{
    std::u16string w;
    if (!Bramkit::StringUtils::utf8ToUtf16(s, w))
        throw BadDocument(std::string("\"") + key + "\" is not UTF-8");
    return w;
}

// The result points into the parsed document, so it is valid only while that document lives;
// `load` holds it for the whole walk.
const picojson::value* find(const picojson::object& o, const char* key)
{
    auto it = o.find(key);
    return it == o.end() ? nullptr : &it->second;
}

// False means the key is absent, and `out` then keeps its earlier value. A present but empty
// string returns true, which is what lets callers fill their "has" flags from the result.
bool readText(const picojson::object& o, const char* key, std::u16string& out)
{
    const auto* v = find(o, key);
    if (!v)
        return false;
    if (!v->is<std::string>())
        throw BadDocument(std::string("\"") + key + "\" must be a string");
    out = wide(v->get<std::string>(), key);
    return true;
}

bool readBool(const picojson::object& o, const char* key, bool& out)
{
    const auto* v = find(o, key);
    if (!v)
        return false;
    if (!v->is<bool>())
        throw BadDocument(std::string("\"") + key + "\" must be true or false");
    out = v->get<bool>();
    return true;
}

// A missing key and an empty list give the same empty result. One entry that is not a string
// rejects the whole document.
std::vector<std::u16string> readTextList(const picojson::object& o, const char* key)
{
    std::vector<std::u16string> r;
    const auto* v = find(o, key);
    if (!v)
        return r;
    if (!v->is<picojson::array>())
        throw BadDocument(std::string("\"") + key + "\" must be a list of strings");
    for (const auto& e : v->get<picojson::array>()) {
        if (!e.is<std::string>())
            throw BadDocument(std::string("\"") + key + "\" must be a list of strings");
        r.push_back(wide(e.get<std::string>(), key));
    }
    return r;
}

const picojson::object* readObject(const picojson::object& o, const char* key)
{
    const auto* v = find(o, key);
    if (!v)
        return nullptr;
    if (!v->is<picojson::object>())
        throw BadDocument(std::string("\"") + key + "\" must be an object");
    return &v->get<picojson::object>();
}

// True as soon as the object is there, even as {}, in which case both names stay empty.
bool readServicePart(const picojson::object& o, const char* key, CfxServicePart& part)
{
    const auto* p = readObject(o, key);
    if (!p)
        return false;
    readText(*p, "target", part.targetName);
    readText(*p, "service", part.serviceName);
    return true;
}

void readTargets(const picojson::object& o, CfxTargetAction& a)
{
    a.hasPreparationService = readServicePart(o, "preparationService", a.preparationService);
    a.targetNames = readTextList(o, "targetNames");
    if (const auto* v = find(o, "targetFilters")) {
        if (!v->is<picojson::array>())
            throw BadDocument("\"targetFilters\" must be a list");
        for (const auto& e : v->get<picojson::array>()) {
            if (!e.is<picojson::object>())
                throw BadDocument("\"targetFilters\" entries must be objects");
            CfxTargetFilterEntry f;
            const auto& fo = e.get<picojson::object>();
            readText(fo, "name", f.name);
            if (const auto* k = find(fo, "kind")) {
                // The range is checked before the cast because converting a double that does not
                // fit uint8_t is undefined. A fraction is dropped: 3.7 gives 3, while 255.5 is
                // refused.
                if (!k->is<double>() || k->get<double>() < 0 || k->get<double>() > 255)
                    throw BadDocument("\"kind\" must be a number from 0 to 255");
                f.kind = static_cast<uint8_t>(k->get<double>());
            }
            a.targetFilters.push_back(f);
        }
    }
}

sptr<ConfigObject> readAction(const picojson::value& v)
{
    if (!v.is<picojson::object>())
        throw BadDocument("an action must be an object");
    const auto& o = v.get<picojson::object>();
    const auto* t = find(o, "type");
    if (!t || !t->is<double>())
        throw BadDocument("an action needs a numeric \"type\"");
    auto type = static_cast<int32_t>(t->get<double>());
    switch (type) {
    case TypeSelectAction: {
        auto* a = new CfxSelectAction;
        // A new object starts with a count of zero, so this pointer takes the first reference. If
        // a later read throws, it deletes the half-filled action; the raw pointer serves only to
        // reach the fields of the class.
        sptr<ConfigObject> keep(a);
        readText(o, "projectName", a->projectName);
        readText(o, "vehicleInformation", a->vehicleInformationName);
        readBool(o, "connect", a->connect);
        return keep;
    }
    case TypeExecuteAction: {
        auto* a = new CfxExecuteAction;
        sptr<ConfigObject> keep(a);
        std::u16string name;
        // The setter also marks the name as present, so it must run only when the key exists.
        if (readText(o, "serviceName", name))
            a->setServiceName(name);
        return keep;
    }
    case TypeQuicktestAction: {
        auto* a = new CfxQuicktestAction;
        sptr<ConfigObject> keep(a);
        readTargets(o, *a);
        a->dtcStatusNames = readTextList(o, "dtcStatus");
        // Two facts are kept apart here: with "dtcReadOption1": false the flag is true and the
        // option false; with no key both are false.
        a->hasFirstDtcReadOption = readBool(o, "dtcReadOption1", a->firstDtcReadOption);
        a->hasSecondDtcReadOption = readBool(o, "dtcReadOption2", a->secondDtcReadOption);
        a->stepNames = readTextList(o, "steps");
        a->hasTestType = readText(o, "testType", a->testTypeName);
        if (const auto* r = readObject(o, "vehicleReport")) {
            a->hasVehicleReport = true;
            readText(*r, "reportName", a->vehicleReport.reportName);
            readText(*r, "text1", a->vehicleReport.firstText);
            readText(*r, "text2", a->vehicleReport.secondText);
            readText(*r, "scope", a->vehicleReport.scopeName);
        }
        return keep;
    }
    case TypeFlashingAction: {
        auto* a = new CfxFlashingAction;
        sptr<ConfigObject> keep(a);
        readTargets(o, *a);
        return keep;
    }
    case TypeUnlockAction: {
        auto* a = new CfxUnlockAction;
        sptr<ConfigObject> keep(a);
        a->hasUnlockService = readServicePart(o, "unlockService", a->unlockService);
        return keep;
    }
    default:
        // Only the type code survives; the other attributes are not read. Types 403, 999, 421 thus
        // still give three actions, with the flashing one at index 2.
        return sptr<ConfigObject>(new CfxOtherAction(type));
    }
}

}  // namespace

bool ConfigBase::load(const std::string& path, int, int)
{
    // Cleared first, so a failed load cannot leave the root or error of an earlier one behind.
    m_root = {};
    m_error.clear();
    if (!Bramkit::FileTool::isFilePathValid(path)) {
        m_error = "cannot open " + path;
        return false;
    }
    std::string text = Bramkit::FileTool::readFile(path, true);
    picojson::value doc;
    std::string err = Bramkit::parseJson(doc, text);
    if (!err.empty()) {
        m_error = err;
        return false;
    }
    try {
        if (!doc.is<picojson::object>())
            throw BadDocument("the document is not an object");
        const auto& o = doc.get<picojson::object>();
        const auto* t = find(o, "type");
        if (!t || !t->is<double>())
            throw BadDocument("the root needs a numeric \"type\"");
        auto type = static_cast<int32_t>(t->get<double>());
        if (type != TypeRyxServerScript) {
            // A root of another type still counts as a successful load, so callers have to check
            // the root's type before treating it as a script.
            m_root = sptr<ConfigObject>(new CfxOtherAction(type));
            return true;
        }
        auto* script = new CfxRyxServerScript;
        sptr<ConfigObject> keep(script);
        readBool(o, "resultLight", script->resultLight);
        if (const auto* a = find(o, "actions")) {
            if (!a->is<picojson::array>())
                throw BadDocument("\"actions\" must be a list");
            // File order becomes list order. A throw from any entry drops the script along with
            // the actions already added.
            for (const auto& e : a->get<picojson::array>())
                script->actions.push_back(readAction(e));
        }
        // Published only after every action was read; the catch below can therefore rely on the
        // root still being empty.
        m_root = keep;
        return true;
    } catch (const BadDocument& e) {
        m_error = e.what();
        return false;
    }
}

sptr<ConfigBase> createConfigBase() { return sptr<ConfigBase>(new ConfigBase); }

}  // namespace Settara
