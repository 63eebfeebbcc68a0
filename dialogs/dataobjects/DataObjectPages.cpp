/*
 * Registers the eleven element pages of this library in one call, after linking their resources.
 * Each registration ties a page class to a string equal to its class name, the name under which
 * the property pane knows the page.
 */
#include "dialogs/dataobjects/DataObjectPages.h"

#include "dialogs/dataobjects/DataObjectDialog.h"
#include "dialogs/dataobjects/DtcDopDialog.h"
#include "dialogs/dataobjects/EnvDataPages.h"
#include "dialogs/dataobjects/FieldDialog.h"
#include "dialogs/dataobjects/MuxDialog.h"
#include "dialogs/dataobjects/PhysicalDimensionDialog.h"
#include "dialogs/dataobjects/StructureDialog.h"
#include "dialogs/dataobjects/TableDialog.h"
#include "dialogs/dataobjects/UnitDialog.h"
#include "dialogs/dataobjects/UnitGroupDialog.h"
#include "dialogs/dataobjects/resources/resource.h"
#include "panels/ElementPage.h"

// One line per page.
void registerDataObjectPages() {
    linkDataObjectResources();
    // The string is the key and the template argument the class behind it, so the two must be
    // changed together. A new page needs its header included above and a line here.
    registerElementPage<CDataObjectDialog>("CDataObjectDialog");
    registerElementPage<CDtcDopDialog>("CDtcDopDialog");
    registerElementPage<CStructureDialog>("CStructureDialog");
    registerElementPage<CEnvDataDescDialog>("CEnvDataDescDialog");
    registerElementPage<CEnvDataDialog>("CEnvDataDialog");
    registerElementPage<CFieldDialog>("CFieldDialog");
    registerElementPage<CMuxDialog>("CMuxDialog");
    registerElementPage<CTableDialog>("CTableDialog");
    registerElementPage<CUnitDialog>("CUnitDialog");
    registerElementPage<CUnitGroupDialog>("CUnitGroupDialog");
    registerElementPage<CPhysicalDimensionDialog>("CPhysicalDimensionDialog");
}
