// The report wizard: asks for the output file, then writes an RTF report of the database's
// containers, their layers and the layers' services with short and long names.
#pragma once

#include "platform/mfc/afxwin.h"
#include "platform/orvadb/classes.h"

#include <string>

class CReportWizard : public CDialog {
public:
    // The watermark stands left of the page, the header right; either may be null.
    CReportWizard(LPCTSTR caption, OmxKelmotDb* root, CWnd* parent, UINT startPage, HBITMAP watermark,
                  HPALETTE palette, HBITMAP header);

    CEdit m_fileEdit;
    CStatic m_watermark, m_header;
    // After Finish: the file written.
    CString m_outputFile;

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The report as RTF text.
    static std::string reportText(OmxKelmotDb* root);

private:
    CString m_caption;
    OmxKelmotDbPtr m_root;
    HBITMAP m_watermarkBitmap, m_headerBitmap;
};
