#include "platform/win32/cmdline.h"

namespace win32 {

std::vector<std::u16string> splitCommandLine(std::u16string_view text)
{
    std::vector<std::u16string> args;
    size_t i = 0, n = text.size();
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    while (i < n && blank(text[i]))
        ++i;
    if (i >= n)
        return args;
    // The program name.
    std::u16string program;
    if (text[i] == u'"') {
        ++i;
        while (i < n && text[i] != u'"')
            program += text[i++];
        if (i < n)
            ++i;
    }
    while (i < n && !blank(text[i]))
        program += text[i++];
    args.push_back(program);

    for (;;) {
        while (i < n && blank(text[i]))
            ++i;
        if (i >= n)
            break;
        std::u16string arg;
        bool quoted = false;
        while (i < n && (quoted || !blank(text[i]))) {
            if (text[i] == u'\\') {
                size_t slashes = 0;
                while (i < n && text[i] == u'\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && text[i] == u'"') {
                    arg.append(slashes / 2, u'\\');
                    if (slashes % 2) {
                        arg += u'"';
                        ++i;
                    }
                } else {
                    arg.append(slashes, u'\\');
                }
            } else if (text[i] == u'"') {
                if (quoted && i + 1 < n && text[i + 1] == u'"') {
                    arg += u'"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += text[i++];
            }
        }
        args.push_back(arg);
    }
    return args;
}

}  // namespace win32
