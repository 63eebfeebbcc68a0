#include "platform/ryx_cpp/UserInfo.h"

namespace ryx {

namespace {

// Masks text[from, at) as a user information: the part after its first ":" when it has one.
void maskBetween(std::string& text, std::size_t from, std::size_t at)
{
    std::size_t colon = text.find(':', from);
    if (colon != std::string::npos && colon < at)
        from = colon + 1;
    text.replace(from, at - from, "***");
}

// Words of `text` (up to a blank or a quote) with an "@": addresses without a scheme.
std::string maskWords(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of(" \t\r\n\"'", start);
        if (end == std::string::npos)
            end = text.size();
        std::string word = text.substr(start, end - start);
        std::size_t at = word.rfind('@');
        if (at != std::string::npos)
            maskBetween(word, 0, at);
        out += word;
        if (end < text.size())
            out += text[end];
        start = end + 1;
    }
    return out;
}

}  // namespace

std::string maskAddress(const std::string& address)
{
    std::string out = address;
    std::size_t scheme = out.find("://");
    std::size_t from = scheme == std::string::npos ? 0 : scheme + 3;
    std::size_t at = out.rfind('@');
    if (at != std::string::npos && at >= from)
        maskBetween(out, from, at);
    return out;
}

std::string maskUserInfo(const std::string& text)
{
    std::size_t first = text.find("://");
    if (first == std::string::npos)
        return maskWords(text);
    std::string out = maskWords(text.substr(0, first));
    for (std::size_t scheme = first; scheme != std::string::npos;) {
        std::size_t from = scheme + 3;
        std::size_t next = text.find("://", from);
        std::string part = text.substr(from, next == std::string::npos ? std::string::npos : next - from);
        std::size_t at = part.rfind('@');
        if (at != std::string::npos)
            maskBetween(part, 0, at);
        out += "://" + part;
        scheme = next;
    }
    return out;
}

std::string maskUserInfo(const std::string& text, const std::string& address)
{
    if (address.empty())
        return maskUserInfo(text);
    // The text around each quote of the address is masked on its own.
    std::string out;
    std::size_t start = 0;
    for (std::size_t at = text.find(address); at != std::string::npos; at = text.find(address, start)) {
        out += maskUserInfo(text.substr(start, at - start)) + maskAddress(address);
        start = at + address.size();
    }
    return out + maskUserInfo(text.substr(start));
}

}  // namespace ryx
