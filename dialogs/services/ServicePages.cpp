#include "dialogs/services/ServicePages.h"

#include "dialogs/services/NamePages.h"

void registerServicePages() {
    registerElementPage<CVariableGroupDialog>("CVariableGroupDialog");
    registerElementPage<CFunctClassDialog>("CFunctClassDialog");
}
