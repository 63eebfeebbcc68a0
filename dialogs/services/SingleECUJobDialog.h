// The page of a SINGLE-ECU-JOB: its DIAG-COMM properties and, on four tabs, its prog codes with
// the libraries of the current one, its input, output and negative output parameters.
#pragma once

#include "lists/GridInstances.h"
#include "panels/ElementPage.h"

// Asks for an existing code file under the title, starting in the folder last chosen or else in
// the database's; false when cancelled. The path comes back relative to the folder of the
// database's file (the name a package of it holds the file under), or as chosen while the
// database has no file.
bool chooseCodeFile(const char16_t* title, DbManager* manager, CString& stored);
// The prog-code row that a path names: "<ProgCode::NAME>" by short name or, for prog codes
// without one, by their 1-based position among the owner's prog codes; -1 when none.
int findProgCodeRow(const CEditListControl& list, LPCTSTR path);

class CSingleECUJobDialog : public CElementPage {
    DECLARE_DYNAMIC(CSingleECUJobDialog)
public:
    explicit CSingleECUJobDialog(const PropertyPageArgs& args);
    ~CSingleECUJobDialog() override;

    bool selectSubElementByPath(LPCTSTR path) override;
    void onListSelection(ODBObject* object) override;
    void showCurrentTab() override;

    // "Code file...": fills the first selected prog code from a chosen file.
    void selectCodeFile();
    // The library list anew from the prog-code list's current row.
    void refreshLibraryList();

    OmxSingleEcuJob* job() const { return omxCast<OmxSingleEcuJob>(m_element.get()); }

    CProgCodeControlSingleECUJob m_progCodes;
    CLibraryRefsControl m_libraries;
    CSubDlgFrame m_nameFrame, m_diagCommFrame, m_inputFrame, m_outputFrame, m_negOutputFrame;
    CButton m_codeFile;

protected:
    void initPage() override;
    std::vector<CEditListControl*> pageLists() override { return {&m_progCodes, &m_libraries}; }
    void newInList(CEditListControl& list) override;
    void removeRowObject(CEditListControl& list, ODBObject* object) override;
    void afterDelete(CEditListControl& list) override;
    void showTabControls(int index) override;
    UINT tabId() const override;
    afx_msg void OnCodeFile() { selectCodeFile(); }
    DECLARE_MESSAGE_MAP()
};

// The prog-code and library-reference columns both job pages share.
void setUpProgCodeLists(CEditListControl& progCodes, const char16_t* progCodeListName, CEditListControl& libraries,
                        const char16_t* libraryListName, DbManager* manager);
// Writes the chosen code file (as stored) into the prog code: CODE-FILE, SYNTAX by the
// extension and a REVISION where it had none.
void applyCodeFile(OmxProgCode& code, const CString& path);
// Adds a library reference chosen for the prog code; false when the selection was cancelled.
bool addLibraryReference(OmxProgCode& code, DbManager* manager);
// Removes the prog code's reference to the library.
void removeLibraryReference(OmxProgCode& code, ODBObject* library);
// Empties the library list and fills it from the prog code of the prog-code list's current row.
void refillLibraryList(CLibraryRefsControl& libraries, const CEditListControl& progCodes);
