// The element wizards: modal wizards that edit one element through the object model. Each
// page step (the command "Next"; its button is disabled, as every wizard has one page) writes
// what the page holds and commits it as one undo step; Finish writes the last page and ends
// with ID_WIZFINISH; Cancel ends with IDCANCEL and leaves the steps to the caller (which undoes
// them).
#pragma once

#include "platform/mfc/afxwin.h"

#include "platform/orvadb/classes.h"

#include <optional>

class ODBObject;
class ODB;
// The bus description of the unit wizard; the program always passes null.
class FEPFibex;

// The ODX import's progress callback: a line of text, or (no text) a step of total.
using WizardProgressCallback = long (*)(const char16_t* message, long total, long current);

constexpr UINT ID_WIZBACK = 0x3023;
constexpr UINT ID_WIZNEXT = 0x3024;
constexpr UINT ID_WIZFINISH = 0x3025;
constexpr UINT IDD_PELLACOR_WIZARD = 9020;
constexpr UINT IDC_PELLACOR_SHORTNAME = 9021;
constexpr UINT IDC_PELLACOR_LONGNAME = 9022;
// The PDX wizard's page: the catalog's names and its A-blocks.
constexpr UINT IDD_PELLACOR_PDX_WIZARD = 9024;
constexpr UINT IDC_PELLACOR_ADD_ABLOCK = 9025;
constexpr UINT IDC_PELLACOR_REMOVE_ABLOCK = 9026;
// The editors' page: the names and OK / Cancel.
constexpr UINT IDD_PELLACOR_EDITOR = 9027;
// The DOP wizard's typing on the common page (hidden in the other wizards).
constexpr UINT IDC_PELLACOR_CATEGORY_LABEL = 9028;
constexpr UINT IDC_PELLACOR_CATEGORY = 9029;
constexpr UINT IDC_PELLACOR_PHYSICAL_TYPE_LABEL = 9030;
constexpr UINT IDC_PELLACOR_PHYSICAL_TYPE = 9031;
constexpr UINT IDC_PELLACOR_BIT_LENGTH_LABEL = 9032;
constexpr UINT IDC_PELLACOR_BIT_LENGTH = 9033;
// The table-row editor's key on the editors' page (hidden in the other editors).
constexpr UINT IDC_PELLACOR_KEY_LABEL = 9034;
constexpr UINT IDC_PELLACOR_KEY = 9035;

class CPellacorWizard : public CDialog {
public:
    // layer: the current diagnostic layer (may be null); element: the element edited.
    CPellacorWizard(LPCTSTR title, ODBObject* layer, ODBObject* element, CWnd* parent, UINT option,
                    HBITMAP header);
    ~CPellacorWizard() override;

    ODBObject* getElement() const { return m_element; }
    ODBObject* getLayer() const { return m_layer; }
    const CString& getTitle() const { return m_title; }
    int getStepCount() const { return m_steps; }
    // The picture the wizard was given for its header (not owned), or null.
    HBITMAP getHeaderBitmap() const { return m_header; }

protected:
    CPellacorWizard(UINT templateId, LPCTSTR title, ODBObject* layer, ODBObject* element, CWnd* parent);
    // Writes the page into the element as one committed step; true when something changed.
    bool applyPage();
    // Writes what the page holds (the short and long name here); true when something changed.
    virtual bool writePage();
    // False, after telling the author why, when what the page holds cannot be written.
    virtual bool pageValid() { return true; }
    // False, after telling the author why as the naming panel does, when the short name field
    // holds a name the check refuses; the field then has the focus.
    bool shortNameOnPageValid();
    // The element the page edits, when the wizard makes it itself.
    void setElement(ODBObject* element);
    // One committed step of the wizard.
    void commitStep();
    BOOL OnInitDialog() override;
    afx_msg void OnNext();
    afx_msg void OnFinish();
    DECLARE_MESSAGE_MAP()
    // The page's short name (where it names its element) and what else it holds may be written.
    bool pageAccepted();

private:
    CString m_title;
    ODBObject* m_layer;
    ODBObject* m_element;
    HBITMAP m_header = nullptr;
    int m_steps = 0;
};


// The wizards of the element classes: each takes its own arguments and edits its element on the
// shell's page. The shell's constructor stays for the navigators' "Edit with wizard".
class CWizardService : public CPellacorWizard {
public:
    using CPellacorWizard::CPellacorWizard;
    CWizardService(LPCTSTR title, WizardProgressCallback progress, OmxDiagLayer* layer, OmxDiagComm* service,
                   int mode, CWnd* parent, UINT flags, HBITMAP watermark, HPALETTE palette, HBITMAP header);
    WizardProgressCallback getProgressCallback() const { return m_progress; }

private:
    WizardProgressCallback m_progress = nullptr;
};

class CWizardMessage : public CPellacorWizard {
public:
    using CPellacorWizard::CPellacorWizard;
    CWizardMessage(LPCTSTR title, WizardProgressCallback progress, OmxDiagLayer* layer, OmxRequest* request,
                   CWnd* parent, UINT flags, HBITMAP watermark, HPALETTE palette, HBITMAP header);
    CWizardMessage(LPCTSTR title, WizardProgressCallback progress, OmxDiagLayer* layer, OmxResponse* response,
                   CWnd* parent, UINT flags, HBITMAP watermark, HPALETTE palette, HBITMAP header);
    WizardProgressCallback getProgressCallback() const { return m_progress; }

private:
    WizardProgressCallback m_progress = nullptr;
};

// Given no object, the wizard makes a DATA-OBJECT-PROP in the layer's data dictionary when it opens.
// For a DATA-OBJECT-PROP the page also asks for the compu method's category, the physical type
// and the coded type's bit length; the physical types offered are those the category takes, and
// while the author has not chosen one, it follows the category (A_UNICODE2STRING for TEXTTABLE
// where the neutral A_UINT32 stood). Finish gives the coded type a type the pair allows.
class CWizardDOP : public CPellacorWizard {
public:
    using CPellacorWizard::CPellacorWizard;
    CWizardDOP(LPCTSTR title, CWnd* parent, OmxDiagLayer* layer, OmxNamedObject* object, UINT flags,
               HBITMAP watermark, HPALETTE palette, HBITMAP header);

    CComboBox m_category, m_physicalType;
    CEdit m_bitLength;

protected:
    BOOL OnInitDialog() override;
    bool writePage() override;
    bool pageValid() override;
    afx_msg void OnCategoryChange();
    afx_msg void OnPhysicalTypeChange();
    DECLARE_MESSAGE_MAP()

private:
    int selected(const CComboBox& combo) const;
    // The bit length typed, when the coded type can have it.
    std::optional<uint32_t> bitLengthOnPage() const;
    void select(CComboBox& combo, int value);
    // The physical types the category takes, wanted selected (else the first the category takes).
    void offerPhysicalTypes(int category, int wanted);
    bool m_typing = false;              // the element is a DATA-OBJECT-PROP
    bool m_askBitLength = false;        // its coded type is a STANDARD-LENGTH-TYPE
    bool m_physicalChosen = false;
};

class CWizardUnit : public CPellacorWizard {
public:
    using CPellacorWizard::CPellacorWizard;
    CWizardUnit(LPCTSTR title, CWnd* parent, OmxDiagLayer* layer, FEPFibex* fibex, OmxUnit* unit, UINT flags,
                HBITMAP watermark, HPALETTE palette, HBITMAP header);
};

class CWizardDTC : public CPellacorWizard {
public:
    using CPellacorWizard::CPellacorWizard;
    CWizardDTC(LPCTSTR title, OmxDiagLayer* layer, OmxDopBase* dtcDop, CWnd* parent, UINT flags,
               HBITMAP watermark, HPALETTE palette, HBITMAP header);
};

#define PELLACOR_WIZARD(Name) \
    class Name : public CPellacorWizard { \
    public: \
        using CPellacorWizard::CPellacorWizard; \
    };
PELLACOR_WIZARD(CWizardDimension)
#undef PELLACOR_WIZARD

// The wizards of the ECU view's element lists: the element is the environment data description,
// the environment data or the parameter edited.
class CWizardEnvDataDesc : public CPellacorWizard {
public:
    using CPellacorWizard::CPellacorWizard;
    CWizardEnvDataDesc(LPCTSTR title, OmxDiagLayer* layer, OmxDopBase* desc, CWnd* parent, UINT firstPage,
                       HBITMAP watermark, HPALETTE palette, HBITMAP header);
};

class CWizardEnvData : public CPellacorWizard {
public:
    using CPellacorWizard::CPellacorWizard;
    CWizardEnvData(LPCTSTR title, OmxDiagLayer* layer, OmxDopBase* envData, CWnd* parent, UINT firstPage,
                   HBITMAP watermark, HPALETTE palette, HBITMAP header);
};

class CWizardParameter : public CPellacorWizard {
public:
    CWizardParameter(LPCTSTR title, OmxDiagLayer* layer, OmxParam* param, CWnd* parent, UINT firstPage,
                     HBITMAP watermark, HPALETTE palette, HBITMAP header);
};

// The editors: a dialog on the names of their element; OK writes the page (one committed step)
// and ends with IDOK, Cancel with IDCANCEL, leaving the steps to the caller.
class CPellacorEditor : public CPellacorWizard {
public:
    CPellacorEditor(LPCTSTR title, ODBObject* layer, ODBObject* element, CWnd* parent);

protected:
    void OnOK() override;
};

// The row's names and its KEY, which OK takes only as a value of the table's KEY-DOP (and never
// empty), as a row's KEY must be.
class CTableRowEditor : public CPellacorEditor {
public:
    CTableRowEditor(CWnd* parent, OmxDiagLayer* layer, OmxTableRow* row);

protected:
    BOOL OnInitDialog() override;
    bool pageValid() override;
    bool writePage() override;
};

class CDTCEditor : public CPellacorEditor {
public:
    CDTCEditor(CWnd* parent, OmxDtc* dtc);
};

// The rows of a table group: the dialog starts with the key and name given and, on OK, gives
// every table of the group (the layer's tables of that SEMANTIC, "<unassigned>" for none) one
// row with them, one committed step.
class CDiagnosticDataDialog : public CPellacorEditor {
public:
    CDiagnosticDataDialog(CWnd* parent, OmxDiagLayer* layer, LPCTSTR shortName, LPCTSTR physicalKey,
                          LPCTSTR groupName);
    // The rows the last OK made, one per table.
    int getRowsMade() const { return m_rowsMade; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CString m_shortName, m_physicalKey, m_groupName;
    int m_rowsMade = 0;
};

// The variant wizards make their variant when they open (unless given one to edit): a base variant
// goes into the first DIAG-LAYER-CONTAINER that holds a PROTOCOL, with a PARENT-REF to its first
// protocol; an ECU variant into the first that holds a BASE-VARIANT, with a PARENT-REF to its first
// base variant (or to the base variant given). The page names the variant.
OmxDiagLayerContainerPtr firstContainerWithProtocol(OmxKelmotDb* root);
OmxDiagLayerContainerPtr firstContainerWithBaseVariant(OmxKelmotDb* root);

class CWizardVariantBase : public CPellacorWizard {
public:
    OmxDiagLayerContainerPtr GetDiagLayerContainer() const;

protected:
    CWizardVariantBase(OmxKelmotDb* root, LPCTSTR title, CWnd* parent);
    ~CWizardVariantBase() override;
    OmxKelmotDb* m_root;
    ODBObject* m_container = nullptr;
    void setContainer(ODBObject* container);
};

class CWizardBaseVariant : public CWizardVariantBase {
public:
    CWizardBaseVariant(OmxKelmotDb* root, OmxBaseVariant* variant, HBITMAP watermark, HPALETTE palette,
                       HBITMAP header, LPCTSTR title, CWnd* parent, UINT flags);
    OmxBaseVariantPtr GetBaseVariant() const;

protected:
    BOOL OnInitDialog() override;
};

class CWizardEcuVariant : public CWizardVariantBase {
public:
    CWizardEcuVariant(OmxKelmotDb* root, OmxBaseVariant* baseVariant, OmxEcuVariant* variant, HBITMAP watermark,
                      HPALETTE palette, HBITMAP header, LPCTSTR title, CWnd* parent, UINT flags);
    ~CWizardEcuVariant() override;
    OmxEcuVariantPtr GetEcuVariant() const;

protected:
    BOOL OnInitDialog() override;
    ODBObject* m_baseVariant;
};

// A new ECU variant beside an existing one: in its container, with PARENT-REFs to its parents.
// Without an existing variant it works as CWizardEcuVariant.
class CWizardEcuVariantFromExisting : public CWizardEcuVariant {
public:
    CWizardEcuVariantFromExisting(OmxKelmotDb* root, OmxBaseVariant* baseVariant, OmxEcuVariant* variant,
                                  OmxEcuVariant* existing, HBITMAP watermark, HPALETTE palette, HBITMAP header,
                                  LPCTSTR title, CWnd* parent, UINT flags);
    ~CWizardEcuVariantFromExisting() override;

protected:
    BOOL OnInitDialog() override;

private:
    ODBObject* m_existing;
};

// Names the VEHICLE-INFO-SPEC it is given.
class CWizardVIS : public CPellacorWizard {
public:
    CWizardVIS(OmxKelmotDb* root, OmxVehicleInfoSpec* spec, HBITMAP watermark, HPALETTE palette, HBITMAP header,
               LPCTSTR title, CWnd* parent, UINT flags);
};

// Names the catalog and adds or removes its A-blocks, each change one committed step.
class CWizardPDX : public CPellacorWizard {
public:
    CWizardPDX(LPCTSTR caption, CWnd* parent, UINT startPage, OmxCatalog* catalog, HBITMAP watermark,
               HPALETTE palette, HBITMAP header);

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnAddAblock();
    afx_msg void OnRemoveAblock();
    DECLARE_MESSAGE_MAP()
};
