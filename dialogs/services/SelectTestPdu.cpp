#include "dialogs/services/SelectTestPdu.h"

#include "appconfig/settings.h"
#include "dialogs/services/resources/resource.h"
#include "hub/DbManager.h"
#include "hub/ItemInfo.h"
#include "hub/OutputView.h"
#include "panels/ElementPage.h"
#include "platform/lorvane/JqvByteField.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxgdi.h"
#include "platform/orvadb/orvadb.h"

namespace {

constexpr int kStoredEntries = 50;
constexpr UINT kWindowIcon = 99;

// A typed text that loses characters on its way to the byte field: the author hears what is read.
void warnOfLeftOutCharacters(DbManager* manager, const char16_t* which, const CString& typed) {
  CString trimmed = typed;
  trimmed.Trim();
  for (int i = 0; i < trimmed.GetLength(); ++i)
    if (!isPduTextCharacter(trimmed[i])) {
      writeInterpretationLine(manager, kInterpretError, 0,
                              u"Warning: The %s \"%s\" holds characters that are no hexadecimal digits, blanks or "
                              u"commas; it is read as \"%s\".",
                              which, typed.GetString(), normalizePduText(typed).GetString());
      return;
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(CSelectTestPdu, CDialog)
  ON_COMMAND(IDC_TEST_INTERPRET, OnInterpret)
  ON_CBN_SETFOCUS(IDC_TEST_REQUEST, OnListFocus)
  ON_CBN_SETFOCUS(IDC_TEST_RESPONSE, OnListFocus)
  ON_COMMAND(IDCLOSE, OnCloseButton)
  ON_WM_DESTROY()
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

CSelectTestPdu::CSelectTestPdu(DbManager* manager, CWnd* parent) : CDialog(IDD_SELECT_TEST_PDU, parent), m_parent(parent) {
  linkServiceDialogResources();
  if (manager) {
    setDbManager(manager);
    if (ODBObject* current = manager->getCurrentElement()) m_element = ODBObjectPtr(current, false);
  }
}

CSelectTestPdu::~CSelectTestPdu() { destroyView(); }

BOOL CSelectTestPdu::createModeless() {
  if (!Create(IDD_SELECT_TEST_PDU, m_parent)) return FALSE;
  // Placed as a new window: centred on the main window (its template's place is the corner of the
  // main window's client area, over the toolbars).
  CenterWindow(m_parent ? m_parent->GetTopLevelParent() : nullptr);
  return TRUE;
}

BOOL CSelectTestPdu::OnInitDialog() {
  CDialog::OnInitDialog();
  if (HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(kWindowIcon)))
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  m_request.SubclassDlgItem(IDC_TEST_REQUEST, this);
  m_response.SubclassDlgItem(IDC_TEST_RESPONSE, this);
  loadList(m_response, u"Response%d", getInterpretationNoDefResponse());
  loadList(m_request, u"Request%d", getInterpretationNoDefRequest());
  updateControls();
  CheckDlgButton(IDC_TEST_CLEAN_OUTPUT, getInterpretationClearOutput() ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CSelectTestPdu::loadList(CComboBox& list, const char16_t* keyFormat, int chosen) {
  COutputView* out = m_manager ? m_manager->getOutputView() : nullptr;
  for (int i = 0; i < kStoredEntries; ++i) {
    CString key;
    key.Format(keyFormat, i);
    const CString value = getInterpretationString(key);
    if (value.IsEmpty()) break;
    const int at = list.AddString(value);
    if (i == chosen) list.SetCurSel(at);
    if (out) out->selectChannel(kOutputInterpretation);
  }
}

int CSelectTestPdu::storeList(CComboBox& list, const char16_t* keyFormat) {
  CString shown;
  list.GetWindowText(shown);
  int chosen = -1;
  for (int i = 0; i < list.GetCount() && i < kStoredEntries; ++i) {
    CString key, entry;
    key.Format(keyFormat, i);
    list.GetLBText(i, entry);
    setInterpretationString(key, entry);
    if (entry == shown) chosen = i;
  }
  return chosen;
}

void CSelectTestPdu::updateControls() {
  const DbObjectClass cls = m_element ? m_element->getClassId() : 0;
  bool request = false, response = false, interpret = false;
  switch (cls) {
    case eOmxClass_Request: request = interpret = true; break;
    case eOmxClass_DiagService: request = response = interpret = true; break;
    case eOmxClass_GlobalNegResponse: case eOmxClass_PosResponse: case eOmxClass_NegResponse: case eOmxClass_Mux: case eOmxClass_StaticField: case eOmxClass_DynamicEndmarkerField: case eOmxClass_DynamicLengthField: case eOmxClass_Structure: response = interpret = true; break;
    default: break;
  }
  if (m_request.GetSafeHwnd()) m_request.EnableWindow(request);
  if (m_response.GetSafeHwnd()) m_response.EnableWindow(response);
  if (CWnd* button = GetDlgItem(IDC_TEST_INTERPRET)) button->EnableWindow(interpret);
}

void CSelectTestPdu::onInterpret() {
  if (!m_manager) return;
  OmxDiagLayerPtr layer = m_manager->getCurrentDiagLayer();
  if (!layer) return;
  TestPduLocationList locations(layer.object());
  CString requestText, responseText;
  m_request.GetWindowText(requestText);
  m_response.GetWindowText(responseText);
  // The normalised texts hold hexadecimal digits and commas only, which every byte field takes.
  auto response = JqvByteFieldImpl::createInstance();
  response->init(std::u16string_view(normalizePduText(responseText).GetString()));
  auto request = JqvByteFieldImpl::createInstance();
  request->init(std::u16string_view(normalizePduText(requestText).GetString()));
  // The results show: their tab comes to the front, and the clean-output option clears it, not
  // whichever tab was shown.
  if (COutputView* out = m_manager->getOutputView()) {
    out->selectChannel(kOutputInterpretation);
    if (IsDlgButtonChecked(IDC_TEST_CLEAN_OUTPUT)) out->clearChannel(kOutputInterpretation, false);
  }
  // The texts as typed become the first entries, once each in any letter case.
  for (auto [list, text] : {std::pair{&m_response, responseText}, std::pair{&m_request, requestText}})
    if (!text.IsEmpty() && list->FindStringExact(-1, text) < 0) list->InsertString(0, text);
  if (locations.locations.empty()) return;
  warnOfLeftOutCharacters(m_manager, u"response", responseText);
  warnOfLeftOutCharacters(m_manager, u"request", requestText);
  // Only a response PDU is decoded, against a service's response or a response itself; a
  // service without one is left to the engine, which interprets nothing then.
  const DbObjectClass cls = m_element ? m_element->getClassId() : 0;
  if (m_element && cls != eOmxClass_DiagService && cls != eOmxClass_GlobalNegResponse &&
      cls != eOmxClass_PosResponse && cls != eOmxClass_NegResponse) {
    writeInterpretationLine(m_manager, kInterpretError, 0,
                            u"Error: \"%s\" is not interpreted: a response PDU is interpreted against a service or a "
                            u"response.",
                            CString(m_element->getShortName()).GetString());
    return;
  }
  collectLocationLayers(*locations.locations.front(), locations.layers);
  m_test.InterpretTestPdu(m_element, &locations.layers, request, response, m_manager);
}

// Each opening starts from the entry shown: a list that gets the focus selects its whole text,
// as an editable combo box does, so that what is typed replaces it.
void CSelectTestPdu::OnListFocus() {
  for (CComboBox* list : {&m_request, &m_response})
    if (CWnd* focus = GetFocus(); list->GetSafeHwnd() && focus && (focus == list || focus->GetParent() == list))
      list->SetEditSel(0, -1);
}

void CSelectTestPdu::onElementSelected(ODBObject* element) {
  m_element = element;
  updateControls();
}

void CSelectTestPdu::onEcuViewElementSelected(CItemInfo* item) { onElementSelected(item ? item->getObject() : nullptr); }

void CSelectTestPdu::OnOK() {
  if (m_parent) m_parent->PostMessage(WM_COMMAND, ID_CLOSE_TEST_PDU);
}

void CSelectTestPdu::OnCancel() { OnOK(); }

void CSelectTestPdu::onDatabaseClosing() {
  onElementSelected(nullptr);
  // Whichever road closes the database, the window goes with it and asks its manager no more.
  if (m_parent && m_parent->GetSafeHwnd()) m_parent->PostMessage(WM_COMMAND, ID_CLOSE_TEST_PDU);
  setDbManager(nullptr);
}

void CSelectTestPdu::OnDestroy() {
  setInterpretationNoDefResponse(storeList(m_response, u"Response%d"));
  setInterpretationNoDefRequest(storeList(m_request, u"Request%d"));
  setInterpretationClearOutput(IsDlgButtonChecked(IDC_TEST_CLEAN_OUTPUT) ? 1 : 0);
  CDialog::OnDestroy();
}

BOOL CSelectTestPdu::PreTranslateMessage(MSG* msg) {
  if (msg && msg->message == WM_KEYDOWN && (::GetKeyState(VK_CONTROL) & 0x8000)) {
    CWnd* focus = GetFocus();
    for (CComboBox* list : {&m_request, &m_response}) {
      if (!focus || !list->GetSafeHwnd()) continue;
      if (focus != list && focus->GetParent() != list) continue;
      const UINT forward = msg->wParam == 'V' ? WM_PASTE : msg->wParam == 'C' ? WM_COPY : msg->wParam == 'X' ? WM_CUT : 0;
      if (forward) {
        list->SendMessage(forward);
        return TRUE;
      }
    }
    // Ctrl+Tab switches the main window's documents also from this tool window.
    if (msg->wParam == VK_TAB)
      if (CWnd* main = AfxGetMainWnd(); main && main != this) return main->PreTranslateMessage(msg);
  }
  return CDialog::PreTranslateMessage(msg);
}

BOOL CSelectTestPdu::OnHelpInfo(HELPINFO* info) {
  showPageHelp(u"Kelmot.chm::/Html/Kelmot.html");
  return CDialog::OnHelpInfo(info);
}
