// The template table of the data object pages: one registration per page family.
#include "dialogs/dataobjects/resources/resource.h"

#include "platform/mfc/afxres.h"

void linkDataObjectResources() {}

AFX_RESOURCES(dataobject_resources) {
    registerDopTemplates();
    registerStructureTemplates();
    registerEnvDataTemplates();
    registerFieldTemplates();
    registerMuxTemplates();
}
