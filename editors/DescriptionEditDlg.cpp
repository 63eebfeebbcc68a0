/*
 * Shows a short preview of a list cell's description in an edit control that takes no typing. A
 * click or a typed character looks up the description of the first selected row, passes it to the
 * editDescription service and then refreshes the preview. The control keeps no element of its own,
 * so each step asks the list again through the shared editor services.
 */
#include "editors/DescriptionEditDlg.h"

#include "editors/EditorServices.h"

EditorServices& editorServices() {
    static EditorServices services;
    return services;
}

IMPLEMENT_DYNAMIC(CDescriptionEditDlg, CEdit)

BEGIN_MESSAGE_MAP(CDescriptionEditDlg, CEdit)
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

namespace {

// The preview of a cell object's DESC; false when the object is no DESC (text unchanged).
bool previewOf(ODBObject* object, CString& text) {
    // The cast gives null for a null object as well as for one of another class.
    auto* desc = omxCast<OmxDescription>(object);
    if (!desc) return false;
    const CString ti(desc->getTi());
    const CString content(desc->getContent());
    if (ti.IsEmpty() && content.IsEmpty())
        text.Empty();
    else if (content.IsEmpty())
        text = u" ...";
    else
        makeDescriptionPreview(text, content);
    return true;
}

}  // namespace

CString& makeDescriptionPreview(CString& out, CString content) {
    out.Empty();
    if (content.IsEmpty()) return out;
    content.TrimLeft(u' ');
    static const char16_t* const tags[] = {u"<p>",  u"<b>",  u"<u>",  u"<i>",  u"<br>",  u"<ul>",  u"<ol>",
                                           u"<li>", u"<sup>", u"<sub>", u"</p>", u"</b>", u"</u>", u"</i>",
                                           u"</br>", u"</ul>", u"</ol>", u"</li>", u"</sup>", u"</sub>"};
    // Tags go before the entities are decoded, so an escaped tag in the content survives as
    // literal text. Only these exact lower-case spellings are removed.
    for (const char16_t* tag : tags) content.Replace(tag, u"");
    // Sequential passes: a text made by one replacement is not decoded again.
    static const char16_t* const entities[][2] = {
        {u"&gt;", u">"}, {u"&lt;", u"<"}, {u"&amp;", u"&"}, {u"&quot;", u"\""}};
    CString decoded;
    for (const auto& e : entities) {
        decoded.Empty();
        const CString from(e[0]);
        for (int i = 0; i < content.GetLength();) {
            if (content.Mid(i, from.GetLength()) == from) {
                decoded += e[1];
                i += from.GetLength();
            } else {
                decoded.AppendChar(content[i++]);
            }
        }
        content = decoded;
    }
    // The dots are added even to short content: "Brake" gives "Brake ...", and "Engine speed"
    // gives "Engine spe ...".
    out = content.Left(10) + u" ...";
    return out;
}

CDescriptionEditDlg::~CDescriptionEditDlg() { destroyView(); }

void CDescriptionEditDlg::formatValue(ODBObject* object, CString& text) {
    if (list) previewOf(object, text);
}

// Returns an empty handle when the list, a needed service, the selection or the row is missing, or
// when the cell holds no DESC.
ODBObjectPtr CDescriptionEditDlg::currentDescription() {
    EditorServices& s = editorServices();
    if (!list || !s.getSelectedRows || !s.getRowObject || !s.getCellObject) return {};
    std::vector<int> rows;
    s.getSelectedRows(list, rows);
    if (rows.empty()) return {};
    ODBObject* row = s.getRowObject(list, rows.front());
    if (!row) return {};
    ODBObjectPtr cell = s.getCellObject(list, row, column);
    return ODBObjectPtr(omxCast<OmxDescription>(cell.get()));
}

void CDescriptionEditDlg::refresh() {
    ODBObjectPtr desc = currentDescription();
    if (!desc) return;
    CString text;
    previewOf(desc.get(), text);
    // Setting the window text counts as a program change under this flag, not as input to commit.
    CFlagGuard guard(refreshing);
    setWindowTextIfChanged(this, text);
}

// Never creates a DESC: a row without one opens nothing.
void CDescriptionEditDlg::openDescription() {
    if (ODBObjectPtr desc = currentDescription())
        if (editorServices().editDescription) editorServices().editDescription(desc.get(), readOnly, dbManager);
    // Picks up what the editor changed; without a DESC it returns early and leaves the text alone.
    refresh();
}

// These handlers do not call CEdit's own, so a click sets no caret and a character enters no text.
void CDescriptionEditDlg::OnLButtonDown(UINT, CPoint) { openDescription(); }
void CDescriptionEditDlg::OnRButtonDown(UINT, CPoint) { openDescription(); }
void CDescriptionEditDlg::OnChar(UINT, UINT, UINT) { openDescription(); }
