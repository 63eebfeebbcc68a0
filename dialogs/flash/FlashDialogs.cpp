/*
 * Registers the flash page classes with the property pane in one call. Each registration pairs a
 * page type with a text key spelled exactly like its class name, so renaming a class means
 * deciding about its key as well.
 */
#include "dialogs/flash/FlashDialogs.h"

#include "dialogs/flash/ConfigDataDialog.h"
#include "dialogs/flash/ConfigRecordDialog.h"
#include "dialogs/flash/DatablockDialog.h"
#include "dialogs/flash/EcuMemConnectorDialog.h"
#include "dialogs/flash/FlashPages.h"
#include "dialogs/flash/SessionDialog.h"

void installFlashDialogs() {
    registerElementPage<CEcuMemDialog>("CEcuMemDialog");
    registerElementPage<CSessionDialog>("CSessionDialog");
    registerElementPage<CDatablockDialog>("CDatablockDialog");
    registerElementPage<CFlashdataDialog>("CFlashdataDialog");
    registerElementPage<CPhysMemDialog>("CPhysMemDialog");
    registerElementPage<CEcuMemConnectorDialog>("CEcuMemConnectorDialog");
    registerElementPage<CConfigDataDialog>("CConfigDataDialog");
    registerElementPage<CConfigRecordDialog>("CConfigRecordDialog");
}
