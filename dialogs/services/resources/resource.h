// Resource ids of the service dialogs.
#pragma once

constexpr unsigned IDD_SELECT_TEST_PDU = 309;
constexpr int IDC_TEST_REQUEST = 1247, IDC_TEST_RESPONSE = 1267, IDC_TEST_CLEAN_OUTPUT = 1098, IDC_TEST_INTERPRET = 1655;
// The command the window posts to its parent to be closed.
constexpr unsigned ID_CLOSE_TEST_PDU = 101;

// Referenced by the window so that the template is linked.
void linkServiceDialogResources();
