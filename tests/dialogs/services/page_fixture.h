// The property pane of a test Expert-View frame over a real database, with the pages of this
// library registered, help topics recorded and a small layer to put services, messages and
// variables in.
#pragma once

#include <string>
#include <vector>

#include "appconfig/settings.h"
#include "dialogs/services/ServicePages.h"
#include "document/KelEdiXDoc.h"
#include "hub/DbManager.h"
#include "navigators/EmptyDialog.h"
#include "navigators/PropertyPages.h"
#include "panels/ElementPage.h"
#include "platform/mfc/afxapp.h"
#include "platform/orvadb/odb.h"
#include "tests/navigators/nav_fixture.h"

namespace svctest {

using navtest::u8;

// The authoring rule set for a scope.
struct RuleSet {
    int saved = getAuthoring();
    explicit RuleSet(int n) { setAuthoring(n); }
    ~RuleSet() { setAuthoring(saved); }
};

struct TestApp : CWinApp {
    TestApp() : CWinApp(u"JQV Kelmot") { SetRegistryKey(u"Corvane\\JQV9"); }
};

struct Pages : navtest::Navigators {
    TestApp app;
    std::vector<std::string> topics;
    OmxDiagLayerContainerPtr container;
    OmxBaseVariantPtr base;

    void SetUp() override {
        registerServicePages();
        Navigators::SetUp();
        dbHubServices().showHelpTopic = [this](const CString& topic) { topics.push_back(u8(topic)); };
        container = root()->appendDiagLayerContainers();
        container->setShortName(u"DLC");
        base = container->appendBaseVariants();
        base->setShortName(u"BV");
        db()->commit(true);
        opened();
    }
    void TearDown() override {
        manager.selectElement(nullptr, true);
        dbHubServices().showHelpTopic = nullptr;
        container = OmxDiagLayerContainerPtr();
        base = OmxBaseVariantPtr();
        Navigators::TearDown();
    }
    CEmptyDialog* pane() { return static_cast<CEmptyDialog*>(frame->pane); }
    // Shows the element's page in the pane, with the layer as the current location.
    // The database's edit block for the next page (a change of location clears it).
    bool blockEdits = false;
    template <class Page>
    Page* show(ODBObject* element, ODBObject* layer = nullptr) {
        if (layer) manager.setCurrentLocation(layer);
        if (blockEdits) manager.setEditBlocked(true);
        manager.selectElement(element, true);
        kelmot::test::pump(5);
        return dynamic_cast<Page*>(pane()->getCurrentDialog());
    }
    uint32_t undoCount() { return db()->getUndoCount(); }
    // Undo steps and pending changes: what showing or closing a page must leave as it was.
    std::pair<uint32_t, bool> modelState() { return {db()->getUndoCount(), db()->hasPendingChanges()}; }
};

// Makes the pane build the page of that name with a document and without its own read-only
// decision, so that only the page's own rules make it read-only.
template <class Page>
void registerPageWithDocument(const char* dialog) {
    registerPropertyPage(dialog, [](const PropertyPageArgs& a) -> CDialog* {
        PropertyPageArgs args = a;
        args.readOnly = false;
        static CKelEdiXDoc* doc = new CKelEdiXDoc;
        args.doc = doc;
        return new Page(args);
    });
}

}  // namespace svctest
