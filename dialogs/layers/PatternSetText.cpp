/*
 * Turns the matching parameters of an ECU variant pattern into framed clipboard text and back.
 * Each parameter takes three CR LF ended lines: its diag comm reference, its out parameter
 * reference and its expected value. Writer and reader share no other structure than this order, so
 * a change to one needs the same change in the other.
 */
#include "dialogs/layers/PatternSetText.h"

#include "editors/reference/RefEdit.h"
#include "hub/ClipboardText.h"
#include "platform/orvadb/omx.h"

namespace {
constexpr std::u16string_view kStart = u"!#~?start";
constexpr std::u16string_view kEnd = u"!#~?end";
constexpr std::u16string_view kCrLf = u"\r\n";

std::u16string_view withoutTrailingSpace(std::u16string_view text) {
    const size_t last = text.find_last_not_of(u" \t\r\n\v\f");
    return last == std::u16string_view::npos ? std::u16string_view() : text.substr(0, last + 1);
}

// The part after the last blank; all of it without one.
std::u16string_view afterLastBlank(std::u16string_view text) {
    const size_t blank = text.rfind(u' ');
    return blank == std::u16string_view::npos ? text : text.substr(blank + 1);
}

// Trailing space must go before afterLastBlank sees the text: "X Abc " would give an empty name,
// "X Abc" gives "Abc".
MString referenceText(const ODBReferencePtr& holder) {
    const CString shown = CRefEdit::displayText(holder.get());
    return MString(withoutTrailingSpace(std::u16string_view(shown.GetString(), shown.GetLength())));
}
}  // namespace

MString makePatternSetText(ODBObject* pattern) {
    MString text(kStart);
    text += kCrLf;
    if (auto* p = omxCast<OmxEcuVariantPattern>(pattern))
        for (uint32_t i = 0; i < p->getMatchingParametersCount(); ++i) {
            OmxMatchingParameterPtr parameter = p->getMatchingParameters(i);
            // A missing parameter writes no lines at all, which keeps the count a multiple of
            // three.
            if (!parameter) continue;
            // The view points into a temporary string that lives until this statement ends, so it
            // must not be stored.
            text += afterLastBlank(referenceText(parameter->getDiagCommRef()));
            text += kCrLf;
            text += referenceText(parameter->getOutParamIfRef());
            text += kCrLf;
            text += withoutTrailingSpace(parameter->getExpectedValue());
            text += kCrLf;
        }
    text += kEnd;
    return text;
}

bool isPatternSetText(std::u16string_view text) { return isFramedClipboardText(text, kStart, kEnd); }

void readPatternSetText(ODBObject* pattern, std::u16string_view text) {
    auto* p = omxCast<OmxEcuVariantPattern>(pattern);
    if (!p) return;
    std::u16string_view rest = framedClipboardBody(text);
    OmxMatchingParameterPtr parameter;
    int field = 0;
    // The field number runs 0, 1, 2, 0 and advances on continue too, so a failed append skips its
    // own three lines only. Text after the last CR LF is not read.
    for (size_t at = rest.find(kCrLf); at != std::u16string_view::npos; at = rest.find(kCrLf), field = (field + 1) % 3) {
        const std::u16string_view line = rest.substr(0, at);
        rest.remove_prefix(at + kCrLf.size());
        if (field == 0) {
            parameter = p->appendMatchingParameters();
            if (parameter) parameter->getDiagCommRef()->setSnRef(line);
        } else if (!parameter) {
            continue;
        } else if (field == 1) {
            // The writer keeps the whole reference text on this line because its start decides
            // between a path and a plain short name reference.
            if (line.starts_with(u"SNPA"))
                parameter->getOutParamIfRef()->setSnPathRef(afterLastBlank(line));
            else
                parameter->getOutParamIfRef()->setSnRef(afterLastBlank(line));
        } else {
            parameter->setExpectedValue(MString(line));
        }
    }
}
