#include "ryx_server_lib/RequestBody.h"

#include "platform/bramkit/JsonParse.h"

#include <cmath>

namespace ryx_server {

namespace {

// A parse context of the JSON library that builds nothing but the values asked for. One
// object serves every level: `m_level` is the nesting of the value being read, 0 for the top.
class FieldReader {
public:
    // Members of the top object (`perElement` false) or of each element of the top array.
    FieldReader(const std::string& key, bool perElement,
                const std::function<void(const picojson::value&)>* each = nullptr)
        : m_key(key), m_perElement(perElement), m_each(each)
    {
    }

    bool set_null() { return scalar(picojson::value()); }
    bool set_bool(bool b) { return scalar(picojson::value(b)); }
#ifdef PICOJSON_USE_INT64
    bool set_int64(int64_t i) { return scalar(picojson::value(i)); }
#endif
    // The library goes on whatever this returns: the refusal is looked at after the parse. (A
    // value of a number out of range would throw.)
    bool set_number(double f)
    {
        if (std::isfinite(f))
            return scalar(picojson::value(f));
        m_outOfRange = true;
        return true;
    }
    template <typename Iter> bool parse_string(picojson::input<Iter>& in)
    {
        if (!m_capture) {
            picojson::null_parse_context::dummy_str skipped;
            return picojson::_parse_string(skipped, in);
        }
        std::string text;
        if (!picojson::_parse_string(text, in))
            return false;
        return scalar(picojson::value(text));
    }
    bool parse_array_start() { return enter(picojson::array_type); }
    template <typename Iter> bool parse_array_item(picojson::input<Iter>& in, std::size_t)
    {
        if (!m_perElement || m_level != 1)
            return picojson::_parse(*this, in);
        m_elementIsObject = m_found = false;
        if (!picojson::_parse(*this, in))
            return false;
        // Read on all the same: a syntax error later makes it no JSON.
        if (!m_elementIsObject || !m_found)
            m_wrongElement = true;
        else if (!m_wrongElement)
            (*m_each)(m_captured);
        m_captured = picojson::value();
        return true;
    }
    bool parse_array_stop(std::size_t) { return leave(); }
    bool parse_object_start() { return enter(picojson::object_type); }
    template <typename Iter> bool parse_object_item(picojson::input<Iter>& in, const std::string& key)
    {
        bool wanted = m_level == (m_perElement ? 2 : 1) && key == m_key;
        m_capture = wanted;
        if (!picojson::_parse(*this, in))
            return false;
        if (wanted)
            m_found = true;
        return true;
    }
    bool parse_object_stop() { return leave(); }

    // After the parse.
    bool outOfRange() const { return m_outOfRange; }
    bool topMatches() const { return m_topKind == (m_perElement ? picojson::array_type : picojson::object_type); }
    bool found() const { return m_found; }
    const picojson::value& captured() const { return m_captured; }
    bool wrongElement() const { return m_wrongElement; }

private:
    bool scalar(picojson::value v)
    {
        if (m_capture) {
            m_captured = std::move(v);
            m_capture = false;
        }
        return true;
    }
    bool enter(int kind)
    {
        if (m_level >= Bramkit::JsonMaxDepth)
            return false;
        if (m_level == 0)
            m_topKind = kind;
        if (m_perElement && m_level == 1 && kind == picojson::object_type)
            m_elementIsObject = true;
        scalar(picojson::value(kind, false));
        ++m_level;
        return true;
    }
    bool leave()
    {
        --m_level;
        return true;
    }

    const std::string& m_key;
    bool m_perElement;
    std::size_t m_level = 0;
    int m_topKind = picojson::null_type;
    bool m_capture = false;
    bool m_found = false;
    bool m_elementIsObject = false;
    bool m_outOfRange = false;
    bool m_wrongElement = false;
    const std::function<void(const picojson::value&)>* m_each;
    picojson::value m_captured;
};

BodyRead read(FieldReader& reader, const std::string& body)
{
    std::string err;
    // What follows the first complete value is not read.
    picojson::_parse(reader, body.begin(), body.end(), &err);
    if (!err.empty() || reader.outOfRange())
        return BodyRead::NotJson;
    return reader.topMatches() ? BodyRead::Read : BodyRead::WrongKind;
}

}  // namespace

BodyRead bodyMember(const std::string& body, const std::string& key, picojson::value& member)
{
    FieldReader reader(key, false);
    BodyRead result = read(reader, body);
    if (result == BodyRead::Read && !reader.found())
        return BodyRead::WrongKind;
    if (result == BodyRead::Read)
        member = reader.captured();
    return result;
}

BodyRead forEachBodyMember(const std::string& body, const std::string& key,
                           const std::function<void(const picojson::value&)>& each)
{
    FieldReader reader(key, true, &each);
    BodyRead result = read(reader, body);
    return result == BodyRead::Read && reader.wrongElement() ? BodyRead::WrongKind : result;
}

}  // namespace ryx_server
