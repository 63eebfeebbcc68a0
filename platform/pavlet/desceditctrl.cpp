/*
 * Shows an XHTML description in a rich text editor and gives it back as XHTML. init creates the
 * window and the editor, then specialInit parses the text into a part to display and a part kept
 * aside in m_kept. getXHTML returns m_original untouched until the document is modified; after
 * that it builds the text anew and adds m_kept. A description that does not parse appears as plain
 * source, and getXHTML then returns false.
 */
#include "platform/pavlet/desceditctrl.h"

#include <algorithm>

#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QXmlStreamReader>

namespace {

QString fromC(const CString& s) { return QString::fromUtf16(s.GetString(), s.GetLength()); }
CString toC(const QString& s) { return CString(reinterpret_cast<const char16_t*>(s.utf16())); }

// The editor never fetches anything a description names.
class SealedTextEdit : public QTextEdit {
public:
    using QTextEdit::QTextEdit;
    // The text document asks here for images and style sheets; an empty variant leaves them
    // unloaded.
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

// Elements shown as their text: paragraphs, line breaks, emphasis, lists. Everything else is
// kept aside and written back unchanged.
bool isShown(QStringView name) {
    static const char* const shown[] = {"p", "br", "b", "strong", "i", "em", "u", "ul", "ol", "li", "sub", "sup", "span"};
    for (const char* s : shown)
        if (name == QLatin1String(s)) return true;
    return false;
}

QString escape(const QString& s) { return s.toHtmlEscaped(); }

const QString kWrapStart = QStringLiteral("<root>");

// Parses the description; shown gets the HTML for display, kept the elements it cannot show,
// error what was wrong when it fails.
bool parse(const QString& xhtml, QString& shown, QString& kept, QString& error) {
    // XML allows a single top element, while a description may hold several paragraphs side by
    // side, hence the wrapper.
    QXmlStreamReader r(kWrapStart + xhtml + QStringLiteral("</root>"));
    int hiddenDepth = 0;
    QString hiddenXml;
    QXmlStreamWriter hiddenWriter(&hiddenXml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.name() == QLatin1String("root")) continue;
            // Once inside a hidden element everything below it is hidden too, even a "p". From
            // "<p>a</p><table><p>b</p></table>" the first paragraph is shown and the whole table
            // goes to kept.
            if (hiddenDepth || !isShown(r.name())) {
                if (!hiddenDepth) hiddenXml.clear();
                ++hiddenDepth;
                hiddenWriter.writeStartElement(r.qualifiedName().toString());
                hiddenWriter.writeAttributes(r.attributes());
                continue;
            }
            shown += QLatin1Char('<') + r.name().toString() + QLatin1Char('>');
        } else if (r.isEndElement()) {
            if (r.name() == QLatin1String("root") && !hiddenDepth) continue;
            if (hiddenDepth) {
                hiddenWriter.writeEndElement();
                // Depth 0 means the outermost hidden element has just closed, so its text is
                // complete; the buffer is cleared when the next one starts.
                if (--hiddenDepth == 0) kept += hiddenXml;
                continue;
            }
            shown += QStringLiteral("</") + r.name().toString() + QLatin1Char('>');
        } else if (r.isCharacters()) {
            if (hiddenDepth) hiddenWriter.writeCharacters(r.text().toString());
            else shown += escape(r.text().toString());
        }
    }
    if (!r.hasError()) return true;
    // Positions as in the description itself, without the wrapping element.
    const qint64 line = r.lineNumber();
    // Only the first line is shifted by the wrapper, whose start tag has 6 characters: column 10
    // there becomes 4. Later lines need no correction.
    const qint64 column = line == 1 ? std::max<qint64>(1, r.columnNumber() - kWrapStart.size()) : r.columnNumber();
    error = QStringLiteral("The description is no valid XHTML and cannot be stored: %1 (line %2, column %3).")
                .arg(r.errorString())
                .arg(line)
                .arg(column);
    return false;
}

// The document as XHTML paragraphs with their emphasis.
QString toXhtml(const QTextDocument* doc) {
    QString out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QString p;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            QTextFragment f = it.fragment();
            if (!f.isValid()) continue;
            QString t = escape(f.text());
            QTextCharFormat c = f.charFormat();
            // Each tag wraps the result so far, so the nesting is always closed properly: text
            // with all three comes out as "<u><i><b>x</b></i></u>".
            if (c.fontWeight() >= QFont::Bold) t = QStringLiteral("<b>") + t + QStringLiteral("</b>");
            if (c.fontItalic()) t = QStringLiteral("<i>") + t + QStringLiteral("</i>");
            if (c.fontUnderline()) t = QStringLiteral("<u>") + t + QStringLiteral("</u>");
            p += t;
        }
        // An empty document still has one empty block; this makes it an empty string instead of
        // "<p></p>". Empty blocks in other places are written as empty paragraphs.
        if (p.isEmpty() && !b.next().isValid() && out.isEmpty()) break;
        out += QStringLiteral("<p>") + p + QStringLiteral("</p>");
    }
    return out;
}

}  // namespace

CDescEditCtrl::CDescEditCtrl() = default;
CDescEditCtrl::~CDescEditCtrl() = default;

BOOL CDescEditCtrl::init(CWnd* parent, UINT controlId, LPCTSTR xhtml, BOOL flag, int mode) {
    CRect r(0, 0, 100, 50);
    // The dialog's placeholder control only lends its position and is hidden; without one the
    // default rectangle is used.
    if (CWnd* place = parent ? parent->GetDlgItem(controlId) : nullptr) {
        place->GetWindowRect(&r);
        parent->ScreenToClient(&r);
        place->ShowWindow(SW_HIDE);
    }
    // The offset keeps the new window's id apart from that of the placeholder, which still exists.
    if (!Create(nullptr, u"", WS_CHILD | WS_VISIBLE, r, parent, controlId + 0x4000)) return FALSE;
    QWidget* host = GetQWidget();
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    m_edit = new SealedTextEdit(host);
    m_edit->setAcceptRichText(true);
    layout->addWidget(m_edit);
    specialInit(xhtml, flag, mode);
    return TRUE;
}

void CDescEditCtrl::specialInit(LPCTSTR xhtml, BOOL, int mode) {
    m_original = xhtml ? CString(xhtml) : CString();
    m_kept.Empty();
    m_mode = mode;
    // Before init there is no editor, so only the original text and the mode are stored.
    if (!m_edit) return;
    QString shown, kept, error;
    m_error.Empty();
    m_parsed = parse(fromC(m_original), shown, kept, error);
    m_error = toC(error);
    if (m_parsed) {
        m_edit->setHtml(shown);
        m_kept = toC(kept);
    } else {
        m_edit->setPlainText(fromC(m_original));
    }
    // Must follow the loading above, so that filling the editor does not count as a user's edit
    // and getXHTML keeps returning the original.
    m_edit->document()->setModified(false);
    m_edit->setReadOnly(!isEditable());
}

void CDescEditCtrl::typeText(const CString& text) {
    if (!m_edit || m_edit->isReadOnly()) return;
    m_edit->setPlainText(fromC(text));
    // Set explicitly, because getXHTML would return m_original for a document that counts as
    // unmodified.
    m_edit->document()->setModified(true);
}

bool CDescEditCtrl::isModified() const { return m_edit && isEditable() && m_edit->document()->isModified(); }

bool CDescEditCtrl::getXHTML(CString& xhtml) const {
    if (!m_parsed) return false;
    if (!m_edit || !m_edit->document()->isModified()) {
        xhtml = m_original;
        return true;
    }
    // The kept elements come after all the edited text, since their places in it are not recorded.
    xhtml = toC(toXhtml(m_edit->document())) + m_kept;
    return true;
}
