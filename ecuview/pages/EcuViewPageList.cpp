// The task pages of the ECU view, one registration a line.
#include "ecuview/EcuViewPages.h"
#include "ecuview/pages/EcuViewSnLnDescDialog.h"

void registerEcuViewPages() {
    registerEcuViewPage("CEcuViewSnLnDescDialog", [](const EcuViewPageArgs& a) -> CEcuViewBaseDlg* {
        return new CEcuViewSnLnDescDialog(a.element, a.readOnly, nullptr);
    });
}
