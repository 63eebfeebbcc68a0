#include "dialogs/services/ServicePages.h"

#include "dialogs/services/DiagServiceDialog.h"
#include "dialogs/services/NamePages.h"

void registerServicePages() {
    registerElementPage<CVariableGroupDialog>("CVariableGroupDialog");
    registerElementPage<CFunctClassDialog>("CFunctClassDialog");
    registerElementPage<CDiagServiceDialog>("CDiagServiceDialog");
}
