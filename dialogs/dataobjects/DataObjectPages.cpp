#include "dialogs/dataobjects/DataObjectPages.h"

#include "dialogs/dataobjects/PhysicalDimensionDialog.h"
#include "dialogs/dataobjects/TableDialog.h"
#include "dialogs/dataobjects/UnitDialog.h"
#include "dialogs/dataobjects/UnitGroupDialog.h"
#include "dialogs/dataobjects/resources/resource.h"
#include "panels/ElementPage.h"

// One line per page.
void registerDataObjectPages() {
    linkDataObjectResources();
    registerElementPage<CTableDialog>("CTableDialog");
    registerElementPage<CUnitDialog>("CUnitDialog");
    registerElementPage<CUnitGroupDialog>("CUnitGroupDialog");
    registerElementPage<CPhysicalDimensionDialog>("CPhysicalDimensionDialog");
}
