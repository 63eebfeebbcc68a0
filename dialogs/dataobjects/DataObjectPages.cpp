#include "dialogs/dataobjects/DataObjectPages.h"

#include "dialogs/dataobjects/resources/resource.h"
#include "panels/ElementPage.h"

// One line per page.
void registerDataObjectPages() {
    linkDataObjectResources();
}
