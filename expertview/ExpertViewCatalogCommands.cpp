// The PDX catalog commands of the Expert-View: the catalog of all data, a new catalog named by the
// author or made in the PDX wizard, renaming the current catalog and editing it in the wizard.
#include "expertview/ExpertViewFrame.h"
#include "expertview/PdxCatalogOfAllData.h"
#include "navigators/WizardBitmap.h"
#include "hub/DbManager.h"
#include "hub/ModelOperation.h"
#include "navigators/LocationTree.h"
#include "panels/NameEntryDialogs.h"
#include "platform/orvadb/odb.h"
#include "platform/pellacor/WizardBracket.h"
#include "platform/pellacor/wizard.h"

bool CExpertViewFrame::selectLocationItem(ODBObject* object) {
    HTREEITEM item = m_locations && object ? m_locations->findItemByObject(object, nullptr) : nullptr;
    if (!item) return false;
    m_locations->GetTreeCtrl().SelectItem(item);
    m_locations->updateItem(item);
    return true;
}

void CExpertViewFrame::OnCreatePdxOfAllData() {
    DbManager* manager = getDbManager();
    OmxKelmotDbPtr root = manager ? manager->getDatabaseRoot() : OmxKelmotDbPtr();
    if (!root) return;
    OmxCatalogPtr catalog = appendPdxCatalogOfAllData(root);
    // Without its navigator item the catalog stays as it is: named and empty.
    if (!catalog || !selectLocationItem(catalog.object())) return;
    fillPdxCatalogOfAllData(CString(manager->getDatabase()->getFilePath()), catalog, root);
}

void CExpertViewFrame::OnNewPdxCatalog() {
    CShortNameDlg dialog(nullptr, u"New PDX-Catalog", false, this);
    if (dialog.DoModal() != IDOK) return;
    DbManager* manager = getDbManager();
    OmxKelmotDbPtr root = manager ? manager->getDatabaseRoot() : OmxKelmotDbPtr();
    if (!root) return;
    // Made and named in one step of its own.
    OmxCatalogPtr catalog;
    if (!runModelOperation(manager, [&] {
            catalog = root->appendCatalogs();
            requireWritten(manager, catalog != nullptr);
            catalog->setShortName(MString(dialog.m_shortName.GetString(0).GetString()));
        }))
        return;
    selectLocationItem(catalog.object());
}

void CExpertViewFrame::OnNewPdxCatalogWithWizard() {
    DbManager* manager = getDbManager();
    OmxKelmotDbPtr root = manager ? manager->getDatabaseRoot() : OmxKelmotDbPtr();
    if (!root) return;
    CWizardBracket bracket(manager->getDatabase());
    // The wizard offers the numbered name the other new catalogs take, not the class's own.
    OmxCatalogPtr catalog = appendPdxCatalogOfAllData(root);
    if (!catalog) return bracket.undoBack();
    WizardBitmap bitmap;
    CWizardPDX wizard(u"", nullptr, 0, catalog.get(), bitmap.handle(), nullptr, bitmap.handle());
    // Cancelled: the catalog goes with the history it made.
    bracket.run(wizard);
}

void CExpertViewFrame::OnChangePdxCatalogName() {
    DbManager* manager = getDbManager();
    OmxCatalogPtr catalog = manager ? manager->getCurrentPdx() : OmxCatalogPtr();
    if (!catalog) return;
    CShortNameDlg dialog(catalog.object(), u"Change PDX", false, this);
    if (dialog.DoModal() == IDOK) catalog->setShortName(MString(dialog.m_shortName.GetString(0).GetString()));
}

void CExpertViewFrame::OnEditPdxWithWizard() {
    DbManager* manager = getDbManager();
    OmxKelmotDbPtr root = manager ? manager->getDatabaseRoot() : OmxKelmotDbPtr();
    OmxCatalogPtr catalog = root ? manager->getCurrentPdx() : OmxCatalogPtr();
    if (!catalog) return;
    CWizardBracket bracket(manager->getDatabase());
    WizardBitmap bitmap;
    CWizardPDX wizard(u"", nullptr, 0, catalog.get(), bitmap.handle(), nullptr, bitmap.handle());
    if (bracket.run(wizard)) manager->gotoLocation(catalog.object());
}
