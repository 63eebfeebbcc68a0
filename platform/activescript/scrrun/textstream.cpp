// TextStream: a text file read whole on opening, or written through as the script writes.
#include "platform/activescript/scrrun/fsutil.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace scrrun {

namespace {

using ole::DispCall;

// A stream has one mode from a successful open() until close(): reading works on text_ and pos_,
// writing on out_, and needRead() and needWrite() turn away calls of the wrong kind. Both kinds
// share line_ and column_, which start at 1 and are moved by step() or nextLine().
class TextStream : public ole::DispatchObject {
public:
    TextStream() : DispatchObject(table()) {}
    static const ole::DispatchTable& table();

    HRESULT open(const fs::path& p, int iomode, bool create, int format, bool overwrite)
    {
        std::error_code ec;
        bool exists = fs::exists(p, ec);
        // Tested before the mode is looked at, so a folder is refused the same way for reading,
        // writing and appending.
        if (fs::is_directory(p, ec)) return CTL_E_PERMISSIONDENIED;
        if (iomode == ForReading) {
            if (!exists) {
                if (!create) return parentMissing(p) ? CTL_E_PATHNOTFOUND : CTL_E_FILENOTFOUND;
                // Reading with create set makes an empty file and then reads it like any other, so
                // the stream starts at its end.
                HRESULT hr = touch(p);
                if (FAILED(hr)) return hr;
            }
            std::ifstream in(p, std::ios::binary);
            if (!in) return CTL_E_PERMISSIONDENIED;
            std::ostringstream bytes;
            // Inserting an empty file sets failbit on bytes; that state is not consulted, and the
            // text is simply empty.
            bytes << in.rdbuf();
            if (in.bad()) return CTL_E_DEVICEIOERROR;
            text_ = decode(bytes.str(), format);
            mode_ = ForReading;
            return S_OK;
        }
        if (iomode != ForWriting && iomode != ForAppending) return CTL_E_ILLEGALFUNCTIONCALL;
        if (exists && iomode == ForWriting && !overwrite) return CTL_E_FILEALREADYEXISTS;
        if (!exists && !create) return parentMissing(p) ? CTL_E_PATHNOTFOUND : CTL_E_FILENOTFOUND;
        // With create set only the file is made, so its folder must already exist.
        if (parentMissing(p)) return CTL_E_PATHNOTFOUND;
        // Has to be worked out before out_ is opened, because opening creates or truncates the
        // file. Appending to an existing file of zero bytes also counts as fresh, so it still gets
        // its byte-order mark.
        bool fresh = !exists || iomode == ForWriting || fs::file_size(p, ec) == 0;
        unicode_ = format == TristateTrue;
        // Appending in the default format follows the file: bytes FF FE at its start select
        // UTF-16, anything else UTF-8. Otherwise the default format writes UTF-8.
        if (format == TristateUseDefault && exists && iomode == ForAppending) unicode_ = startsWithUtf16Bom(p);
        out_.open(p, std::ios::binary | (iomode == ForAppending ? std::ios::app : std::ios::trunc));
        if (!out_) return CTL_E_PERMISSIONDENIED;
        mode_ = iomode;
        if (fresh && unicode_) out_.write("\xFF\xFE", 2);
        return out_ ? S_OK : CTL_E_DEVICEIOERROR;
    }

private:
    // Covers a stream dropped without Close. A failure here has nowhere to go; only close() can
    // report it.
    ~TextStream() override
    {
        if (out_.is_open()) out_.close();
    }

    // A bare file name has an empty parent, meaning the current directory, and does not count as
    // missing.
    static bool parentMissing(const fs::path& p)
    {
        std::error_code ec;
        fs::path parent = p.parent_path();
        return !parent.empty() && !fs::is_directory(parent, ec);
    }

    static HRESULT touch(const fs::path& p)
    {
        if (parentMissing(p)) return CTL_E_PATHNOTFOUND;
        // Append mode creates a missing file but keeps the contents of one that has appeared since
        // the existence check.
        std::ofstream f(p, std::ios::binary | std::ios::app);
        return f ? S_OK : CTL_E_PERMISSIONDENIED;
    }

    static bool startsWithUtf16Bom(const fs::path& p)
    {
        std::ifstream f(p, std::ios::binary);
        char b[2] = {};
        f.read(b, 2);
        // The byte count matters: a file of one byte cannot hold the mark.
        return f.gcount() == 2 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xFE;
    }

    static std::u16string decodeUtf16(std::string_view b, bool bigEndian)
    {
        std::u16string out;
        out.reserve(b.size() / 2);
        // The bound i + 1 keeps both bytes of a pair inside the view. Bytes 41 00 42 give "A" from
        // the pair, then "B" from the stray byte.
        for (size_t i = 0; i + 1 < b.size(); i += 2) {
            auto lo = static_cast<unsigned char>(b[bigEndian ? i + 1 : i]);
            auto hi = static_cast<unsigned char>(b[bigEndian ? i : i + 1]);
            out.push_back(static_cast<char16_t>(lo | (hi << 8)));
        }
        if (b.size() % 2) out.push_back(static_cast<unsigned char>(b.back()));  // keep a stray last byte
        return out;
    }

    // The mark is removed before decoding so that it never reaches the script. UTF-16 without a
    // mark is taken as little endian, and the default format falls back to UTF-8 when neither
    // UTF-16 mark is present. With format 0 a UTF-16 mark is not honoured: the bytes are decoded
    // as UTF-8.
    static std::u16string decode(std::string_view b, int format)
    {
        bool le = b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xFE;
        bool be = b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFE && static_cast<unsigned char>(b[1]) == 0xFF;
        bool utf8Bom = b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF";
        if (format == TristateTrue) {
            if (be) return decodeUtf16(b.substr(2), true);
            return decodeUtf16(le ? b.substr(2) : b, false);
        }
        if (format == TristateUseDefault && (le || be)) return decodeUtf16(b.substr(2), be);
        return decodeUtf8Lenient(utf8Bom ? b.substr(3) : b);
    }

    HRESULT needRead() const
    {
        if (mode_ != ForReading) return CTL_E_BADFILEMODE;
        return S_OK;
    }
    HRESULT needWrite() const
    {
        if (mode_ != ForWriting && mode_ != ForAppending) return CTL_E_BADFILEMODE;
        return S_OK;
    }

    bool atEnd() const { return pos_ >= text_.size(); }

    // Advances over one character, keeping Line and Column.
    void step(std::u16string_view s, size_t& i)
    {
        char16_t ch = s[i++];
        if (ch == '\n') {
            ++line_;
            column_ = 1;
        } else if (ch == '\r' && !(i < s.size() && s[i] == '\n')) {
            ++line_;
            column_ = 1;
        } else if (ch != '\r') {
            ++column_;
        }
    }

    HRESULT read(DispCall& c)
    {
        HRESULT hr = needRead();
        if (FAILED(hr)) return hr;
        int32_t n;
        if (FAILED(hr = c.get(0, n))) return hr;
        if (n < 0) return CTL_E_ILLEGALFUNCTIONCALL;
        // Asking for 0 characters at the end is allowed and returns an empty text.
        if (atEnd() && n > 0) return CTL_E_ENDOFFILE;
        size_t start = pos_;
        // A request past the end is cut short: with "abc" at position 1, Read(5) returns "bc".
        size_t end = std::min(text_.size(), pos_ + static_cast<size_t>(n));
        while (pos_ < end) step(text_, pos_);
        return c.ret(std::u16string_view(text_).substr(start, end - start));
    }

    HRESULT readLine(DispCall& c)
    {
        std::u16string line;
        HRESULT hr = nextLine(line);
        return FAILED(hr) ? hr : c.ret(line);
    }

    // Shared by ReadLine and SkipLine. It finds the line end in one search instead of calling
    // step(), so it has to keep line_ and column_ itself. The line end is consumed but not
    // returned: "ab\r\ncd" gives "ab" and leaves pos_ at 4, on "c".
    HRESULT nextLine(std::u16string& result)
    {
        HRESULT hr = needRead();
        if (FAILED(hr)) return hr;
        if (atEnd()) return CTL_E_ENDOFFILE;
        size_t start = pos_;
        size_t end = text_.find_first_of(u"\r\n", pos_);
        if (end == std::u16string::npos) end = text_.size();
        result = text_.substr(start, end - start);
        pos_ = end;
        column_ += static_cast<int32_t>(end - start);
        // A last line without a line end leaves line_ as it is and column_ just after its text.
        if (pos_ < text_.size()) {
            bool crlf = text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n';
            pos_ += crlf ? 2 : 1;
            ++line_;
            column_ = 1;
        }
        return S_OK;
    }

    HRESULT readAll(DispCall& c)
    {
        HRESULT hr = needRead();
        if (FAILED(hr)) return hr;
        if (atEnd()) return CTL_E_ENDOFFILE;  // also for an empty file, as scripts expect
        // Returns only what has not been read yet, not the whole file.
        size_t start = pos_;
        while (pos_ < text_.size()) step(text_, pos_);
        return c.ret(std::u16string_view(text_).substr(start));
    }

    HRESULT skip(DispCall& c)
    {
        HRESULT hr = needRead();
        if (FAILED(hr)) return hr;
        int32_t n;
        if (FAILED(hr = c.get(0, n))) return hr;
        if (n < 0) return CTL_E_ILLEGALFUNCTIONCALL;
        if (atEnd() && n > 0) return CTL_E_ENDOFFILE;
        size_t end = std::min(text_.size(), pos_ + static_cast<size_t>(n));
        while (pos_ < end) step(text_, pos_);
        return S_OK;
    }

    HRESULT skipLine()
    {
        std::u16string discard;
        return nextLine(discard);
    }

    // Every writing method ends here, so this is the one place that checks the mode and chooses
    // the encoding.
    HRESULT emit(std::u16string_view s)
    {
        HRESULT hr = needWrite();
        if (FAILED(hr)) return hr;
        std::string bytes;
        if (unicode_) {
            bytes.reserve(s.size() * 2);
            for (char16_t ch : s) {
                // Low byte first, to agree with the FF FE mark: U+20AC is written as AC 20.
                bytes.push_back(static_cast<char>(ch & 0xFF));
                bytes.push_back(static_cast<char>(ch >> 8));
            }
        } else {
            bytes = ole::toUtf8(s);
        }
        out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing on each call lets a failed write be reported by the call that caused it.
        out_.flush();
        if (!out_) return CTL_E_DEVICEIOERROR;
        // Counted only after a successful write, so a failure leaves Line and Column where they
        // were.
        for (size_t i = 0; i < s.size();) step(s, i);
        return S_OK;
    }

    HRESULT write(DispCall& c)
    {
        std::u16string s;
        HRESULT hr = c.get(0, s);
        if (FAILED(hr)) return hr;
        return emit(s);
    }

    HRESULT writeLine(DispCall& c)
    {
        std::u16string s;
        HRESULT hr = c.getOr(0, s, std::u16string());
        if (FAILED(hr)) return hr;
        return emit(s + u"\r\n");
    }

    HRESULT writeBlankLines(DispCall& c)
    {
        int32_t n;
        HRESULT hr = c.get(0, n);
        if (FAILED(hr)) return hr;
        if (n < 0) return CTL_E_ILLEGALFUNCTIONCALL;
        std::u16string s;
        for (int32_t k = 0; k < n; ++k) s += u"\r\n";
        // A count of 0 writes nothing but still passes through the mode check.
        return emit(s);
    }

    HRESULT close()
    {
        // Closing the file can still fail, so the result is reported; the mode is cleared either
        // way. Closing a second time returns S_OK.
        if (out_.is_open()) {
            out_.close();
            if (out_.fail()) {
                mode_ = 0;
                return CTL_E_DEVICEIOERROR;
            }
        }
        mode_ = 0;
        text_.clear();
        pos_ = 0;
        return S_OK;
    }

    int mode_ = 0;  // 0 once closed
    bool unicode_ = false;
    std::u16string text_;
    size_t pos_ = 0;
    std::ofstream out_;
    int32_t line_ = 1;
    int32_t column_ = 1;
};

// Built on the first call and shared by all streams; it is never deleted, so it outlives every
// stream that refers to it.
const ole::DispatchTable& TextStream::table()
{
    static const ole::DispatchTable* t = [] {
        auto* t = new ole::DispatchTable(u"TextStream", ole::guidOf("{3C9E5D10-6A2F-4B7E-8C41-2F0D9B6A1E21}"));
        t->setSource(u"VBScript runtime error");
        auto self = [](DispCall& c) -> TextStream& { return c.self<TextStream>(); };
        // Line and Column need no mode check, so they answer for reading and writing and keep
        // their last values after Close.
        t->property(u"Line", 10000, [self](DispCall& c) { return c.ret(self(c).line_); }).types(VT_I4);
        t->property(u"Column", -529, [self](DispCall& c) { return c.ret(self(c).column_); }).types(VT_I4);
        t->property(u"AtEndOfStream", 10002, [self](DispCall& c) {
            HRESULT hr = self(c).needRead();
            return FAILED(hr) ? hr : c.retBool(self(c).atEnd());
        }).types(VT_BOOL);
        t->property(u"AtEndOfLine", 10003, [self](DispCall& c) {
            TextStream& s = self(c);
            HRESULT hr = s.needRead();
            if (FAILED(hr)) return hr;
            // The end test must come first, as it keeps the index within text_.
            return c.retBool(s.atEnd() || s.text_[s.pos_] == '\r' || s.text_[s.pos_] == '\n');
        }).types(VT_BOOL);
        t->method(u"Read", 10004, [self](DispCall& c) { return self(c).read(c); }).args({u"Characters"}).types(VT_BSTR, {VT_I4});
        t->method(u"ReadLine", 10005, [self](DispCall& c) { return self(c).readLine(c); }).types(VT_BSTR);
        t->method(u"ReadAll", 10006, [self](DispCall& c) { return self(c).readAll(c); }).types(VT_BSTR);
        t->method(u"Write", 10007, [self](DispCall& c) { return self(c).write(c); }).args({u"Text"}).types(VT_EMPTY, {VT_BSTR});
        t->method(u"WriteLine", 10008, [self](DispCall& c) { return self(c).writeLine(c); })
            .args({u"Text"}, 0).types(VT_EMPTY, {VT_BSTR});
        t->method(u"WriteBlankLines", 10009, [self](DispCall& c) { return self(c).writeBlankLines(c); })
            .args({u"Lines"}).types(VT_EMPTY, {VT_I4});
        t->method(u"Skip", 10010, [self](DispCall& c) { return self(c).skip(c); }).args({u"Characters"});
        t->method(u"SkipLine", 10011, [self](DispCall& c) { return self(c).skipLine(); });
        t->method(u"Close", 10012, [self](DispCall& c) { return self(c).close(); });
        return t;
    }();
    return *t;
}

}  // namespace

HRESULT openTextStream(const fs::path& p, int iomode, bool create, int format, bool overwrite, IDispatch** out)
{
    *out = nullptr;
    // The pointer owns the new stream, so a failed open() destroys it on return and the caller's
    // out stays null.
    auto s = ole::ComPtr<TextStream>::attach(new TextStream);
    HRESULT hr = s->open(p, iomode, create, format, overwrite);
    if (FAILED(hr)) return hr;
    *out = s.detach();
    return S_OK;
}

}  // namespace scrrun
