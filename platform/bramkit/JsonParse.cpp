#include "platform/bramkit/JsonParse.h"

#include <cmath>

namespace Bramkit {

namespace {

enum class Refusal { None, TooDeep, OutOfRange };

// The library's building context, with objects counted like arrays and numbers beyond the
// range of double refused instead of thrown as an exception without a text.
class BoundedContext {
public:
    BoundedContext(picojson::value* out, std::size_t depth, Refusal& refusal)
        : m_out(out), m_depth(depth), m_refusal(refusal)
    {
    }

    bool set_null()
    {
        *m_out = picojson::value();
        return true;
    }
    bool set_bool(bool b)
    {
        *m_out = picojson::value(b);
        return true;
    }
#ifdef PICOJSON_USE_INT64
    bool set_int64(int64_t i)
    {
        *m_out = picojson::value(i);
        return true;
    }
#endif
    // The library goes on whatever this returns: the refusal is told after the parse.
    bool set_number(double f)
    {
        if (std::isfinite(f))
            *m_out = picojson::value(f);
        else if (m_refusal == Refusal::None)
            m_refusal = Refusal::OutOfRange;
        return true;
    }
    template <typename Iter> bool parse_string(picojson::input<Iter>& in)
    {
        *m_out = picojson::value(picojson::string_type, false);
        return picojson::_parse_string(m_out->get<std::string>(), in);
    }
    bool parse_array_start() { return enter(picojson::array_type); }
    template <typename Iter> bool parse_array_item(picojson::input<Iter>& in, std::size_t)
    {
        auto& a = m_out->get<picojson::array>();
        a.emplace_back();
        BoundedContext inner(&a.back(), m_depth, m_refusal);
        return picojson::_parse(inner, in);
    }
    bool parse_array_stop(std::size_t) { return true; }
    bool parse_object_start() { return enter(picojson::object_type); }
    template <typename Iter> bool parse_object_item(picojson::input<Iter>& in, const std::string& key)
    {
        BoundedContext inner(&m_out->get<picojson::object>()[key], m_depth, m_refusal);
        return picojson::_parse(inner, in);
    }
    bool parse_object_stop() { return true; }

private:
    // The children of this value get one level less.
    bool enter(int type)
    {
        if (m_depth == 0) {
            m_refusal = Refusal::TooDeep;
            return false;
        }
        --m_depth;
        *m_out = picojson::value(type, false);
        return true;
    }

    picojson::value* m_out;
    std::size_t m_depth;
    Refusal& m_refusal;
};

}  // namespace

std::string parseJson(picojson::value& out, const std::string& text, std::size_t maxDepth)
{
    Refusal refusal = Refusal::None;
    picojson::value parsed;
    BoundedContext context(&parsed, maxDepth, refusal);
    std::string err;
    picojson::_parse(context, text.begin(), text.end(), &err);
    if (err.empty() && refusal == Refusal::OutOfRange)
        err = "number out of range";
    if (err.empty()) {
        out.swap(parsed);
        return err;
    }
    // The library quotes the rest of the line, which in a file of one long line is all of it.
    constexpr std::size_t Quoted = 60;
    std::size_t near = err.find("near: ");
    if (near != std::string::npos && err.size() > near + 6 + Quoted)
        err = err.substr(0, near + 6 + Quoted) + "...";
    const std::string library = "syntax error";
    if (refusal == Refusal::TooDeep && err.rfind(library, 0) == 0)
        err.replace(0, library.size(), "nesting deeper than " + std::to_string(maxDepth) + " levels");
    return err;
}

}  // namespace Bramkit
