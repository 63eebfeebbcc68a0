// The program code of a COMPUCODE compu method: both PROG-CODEs with their code file, syntax,
// revision, entry point, encryption and library references.
#pragma once

#include "editors/DialogBases.h"
#include "editors/text/AttributeFamilies.h"
#include "lists/GridInstances.h"

// The library references of one PROG-CODE; its rows are libraries edited elsewhere.
class CLibraryRefsList : public CLibraryRefsControl {};

class CCompuMethodCompucodeDialog : public CSubDialog, public CVDlgCtrlParent {
public:
    CCompuMethodCompucodeDialog(OmxCompuMethodPtr method, DbManager* manager, bool readOnly);
    ~CCompuMethodCompucodeDialog() override;

    BOOL OnInitDialog() override;
    void enableControls(int) override {}

    // Binds the ten fields and fills the library lists once, while the method is COMPUCODE; the
    // PROG-CODEs are read, and created by the first input into a field.
    void bindProgCodes();
    bool fieldsBound() const { return m_bound; }
    OmxProgCode* progCode(bool internalToPhys) const { return (internalToPhys ? m_itp : m_pti).get(); }

    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl* control) override;
    void onNewCommand() override;
    void onDeleteCommand() override;
    // The "..." of one side: the chosen file becomes its CODE-FILE.
    void browseCodeFile(bool internalToPhys);

    struct Side {
        CCodeFileStringEdit<OmxProgCode> codeFile;
        CSyntaxStringEdit<OmxProgCode> syntax;
        CRevisionStringEdit<OmxProgCode> revision;
        CEntrypointStringEdit<OmxProgCode> entrypoint;
        CEncryptionStringEdit<OmxProgCode> encryption;
        CLibraryRefsList libraries;
    };
    Side m_internalToPhys, m_physToInternal;

protected:
    afx_msg void OnBrowseInternalToPhysCodeFile() { browseCodeFile(true); }
    afx_msg void OnBrowsePhysToInternalCodeFile() { browseCodeFile(false); }
    DECLARE_MESSAGE_MAP()

private:
    void bindSide(Side& side, OmxProgCode* code);
    bool ownsField(const Side& side, CDbControl* control) const;
    // The side's PROG-CODE, created (with its computation) when createIt.
    OmxProgCodePtr sideCode(bool internalToPhys, bool createIt);

    OmxCompuMethodPtr m_method;
    OmxProgCodePtr m_itp, m_pti;
    DbManager* m_dbManager;
    bool m_bound = false;
};
