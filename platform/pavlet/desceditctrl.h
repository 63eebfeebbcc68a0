// The XHTML description editor: a rich-text editor placed over a control of its parent. It gives
// back the XHTML it was given when the user changed nothing, keeps the elements it cannot show,
// loads no external resource (images, links, style sheets), and shows XHTML it cannot parse as
// plain text, read-only, never to be written back.
#pragma once

#include "platform/mfc/afxwin.h"

class QTextEdit;

class CDescEditCtrl : public CWnd {
public:
    CDescEditCtrl();
    ~CDescEditCtrl() override;

    // Creates the editor over the parent's control (taking its place and size).
    BOOL init(CWnd* parent, UINT controlId, LPCTSTR xhtml, BOOL flag, int mode);
    // mode 1 editable, 2 read-only.
    void specialInit(LPCTSTR xhtml, BOOL flag, int mode);
    // False when there is nothing it may give back (XHTML it could not parse).
    bool getXHTML(CString& xhtml) const;
    // Why getXHTML gives nothing back (empty while it can): the parser's message and where.
    const CString& getErrorText() const { return m_error; }

    bool isParsed() const { return m_parsed; }
    bool isEditable() const { return m_mode == 1 && m_parsed; }
    // The user changed the text since it was given.
    bool isModified() const;
    QTextEdit* editor() const { return m_edit; }
    // Replaces the text as the user would type it (for the tests and the automation).
    void typeText(const CString& text);

private:
    QTextEdit* m_edit = nullptr;
    CString m_original;
    CString m_kept;     // elements the editor does not show, written back after the text
    bool m_parsed = true;
    CString m_error;
    int m_mode = 2;
};
