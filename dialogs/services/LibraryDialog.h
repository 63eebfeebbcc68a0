// The page of a LIBRARY: its code file, syntax, revision, entry point and encryption.
#pragma once

#include "editors/text/AttributeFamilies.h"
#include "panels/ElementPage.h"

class CLibraryDialog : public CElementPage {
    DECLARE_DYNAMIC(CLibraryDialog)
public:
    explicit CLibraryDialog(const PropertyPageArgs& args);
    ~CLibraryDialog() override;

    // "...": the chosen file becomes the CODE-FILE, relative to the database's folder.
    void selectLibraryCodeFile();

    CSubDlgFrame m_nameFrame;
    CCodeFileStringEdit<OmxLibrary> m_codeFile;
    CSyntaxStringEdit<OmxLibrary> m_syntax;
    CRevisionStringEdit<OmxLibrary> m_revision;
    CEncryptionStringEdit<OmxLibrary> m_encryption;
    CEntrypointStringEdit<OmxLibrary> m_entrypoint;

protected:
    void initPage() override;
    afx_msg void OnBrowse() { selectLibraryCodeFile(); }
    DECLARE_MESSAGE_MAP()
};
