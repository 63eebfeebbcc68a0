/*
 * Ties the page classes of the service dialogs to text keys through registerElementPage. The one
 * function makes a single call per page and keeps no state here; the includes supply the classes
 * that are passed as template arguments.
 */
#include "dialogs/services/ServicePages.h"

#include "dialogs/services/BaseFunctionNodeDialog.h"
#include "dialogs/services/DiagServiceDialog.h"
#include "dialogs/services/DiagVariableDialog.h"
#include "dialogs/services/DynDefinedSpecDialog.h"
#include "dialogs/services/FunctionParamDialogs.h"
#include "dialogs/services/LibraryDialog.h"
#include "dialogs/services/MessagePages.h"
#include "dialogs/services/MultipleECUJobDlg.h"
#include "dialogs/services/NamePages.h"
#include "dialogs/services/SingleECUJobDialog.h"
#include "dialogs/services/StateChartDialog.h"
#include "dialogs/services/SubComponentDialog.h"

// The text key repeats the class name letter for letter in each call. The compiler does not
// compare the two, so renaming a class means changing its string by hand, and a new page needs its
// include above as well as a line here.
void registerServicePages() {
    registerElementPage<CVariableGroupDialog>("CVariableGroupDialog");
    registerElementPage<CFunctClassDialog>("CFunctClassDialog");
    registerElementPage<CDiagServiceDialog>("CDiagServiceDialog");
    registerElementPage<CRequestDialog>("CRequestDialog");
    registerElementPage<CResponseDialog>("CResponseDialog");
    registerElementPage<CDiagVariableDialog>("CDiagVariableDialog");
    registerElementPage<CDynDefinedSpecDialog>("CDynDefinedSpecDialog");
    registerElementPage<CSingleECUJobDialog>("CSingleECUJobDialog");
    registerElementPage<CLibraryDialog>("CLibraryDialog");
    registerElementPage<CMultipleECUJobDlg>("CMultipleECUJobDlg");
    registerElementPage<CSubComponentDialog>("CSubComponentDialog");
    registerElementPage<CStateChartDialog>("CStateChartDialog");
    registerElementPage<CFunctionInParamDialog>("CFunctionInParamDialog");
    registerElementPage<CFunctionOutParamDialog>("CFunctionOutParamDialog");
    registerElementPage<CBaseFunctionNodeDialog>("CBaseFunctionNodeDialog");
}
