// The sub-elements of flash data and data records: the data format, the encryption or
// compression method and the external data file; and a datablock's target address offset.
#pragma once

#include "editors/DbCheckBox.h"
#include "editors/DialogBases.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/choice/TypeCombos.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/text/AttributeFamilies.h"
#include "editors/text/NameFamilies.h"

// What the three storage panels share: two groups with one editor each; the host shows and
// enables them.
class CFlashStoragePanel : public CSubDialog {
public:
    // 1 shows the groups (and the data file's "...") and enables the editors; other values hide
    // the groups and disable the editors, which stay visible. Read-only stays read-only.
    void enableControls(int enable) override;

protected:
    CFlashStoragePanel(unsigned firstGroup, CWnd& firstEditor, unsigned secondGroup, CWnd& secondEditor)
        : m_firstGroup(firstGroup), m_secondGroup(secondGroup), m_first(firstEditor), m_second(secondEditor) {}
    virtual void afterEnable(bool) {}
    // The common layout: the first group fixed at the top left, the second below over the width.
    void layoutGroups(unsigned secondEditor);

    unsigned m_firstGroup, m_secondGroup;
    CWnd& m_first;
    CWnd& m_second;
};

class CDataFormatDialog : public CFlashStoragePanel {
public:
    CDataFormatDialog(ODBObject* object, bool readOnly);
    ~CDataFormatDialog() override;
    BOOL OnInitDialog() override;

    COmxDataformatSelectionSelectionCombo<OmxDataformat> m_selection;
    CUserSelectionStringEdit<OmxDataformat> m_userSelection;

private:
    OmxDataformatPtr m_element;
};

class CEncryptCompressMethodDialog : public CFlashStoragePanel {
public:
    CEncryptCompressMethodDialog(ODBObject* object, bool readOnly);
    ~CEncryptCompressMethodDialog() override;
    BOOL OnInitDialog() override;

    COmxEncryptCompressMethodTypeTypeCombo<OmxEncryptCompressMethod> m_type;
    CContentStringEdit<OmxEncryptCompressMethod> m_content;

private:
    OmxEncryptCompressMethodPtr m_element;
};

class CExternDataFileDialog : public CFlashStoragePanel {
public:
    CExternDataFileDialog(ODBObject* object, bool readOnly);
    ~CExternDataFileDialog() override;
    BOOL OnInitDialog() override;

    // "...": the chosen file, relative to the database file's folder, becomes the content.
    void onBrowse();
    OmxDatafile* datafile() const { return m_element.get(); }

    CLateboundDatafileCheckBox<OmxDatafile> m_lateBound;
    CContentStringEdit<OmxDatafile> m_content;

protected:
    void afterEnable(bool on) override;
    DECLARE_MESSAGE_MAP()

private:
    OmxDatafilePtr m_element;
};

class CTargetAddrOffsetDialog : public CSubDialog {
public:
    CTargetAddrOffsetDialog(ODBObject* object, bool readOnly);
    ~CTargetAddrOffsetDialog() override;
    BOOL OnInitDialog() override;
    void enableControls(int) override {}

    // Shows the offset row of the current type: 1 positive, 2 negative, else neither.
    void updateOffsetControls();
    void onObjectChanged(ODBObject* object) override;

    COmxTargetAddrOffsetTypeCombo m_type;
    CPositiveOffsetEdit<OmxTargetAddrOffset> m_positive;
    CNegativeOffsetEdit<OmxTargetAddrOffset> m_negative;

private:
    ODBObjectPtr m_element;
};

// The path of file relative to the folder of the database file (as the path library gives it).
CString pathRelativeToDatabase(const CString& file, const CString& databaseFile);
