// A VEHICLE-INFO-SPEC with a gateway and a member logical link, an ECU proxy, and a
// comparam subset whose simple and complex comparams the links refer to; the pages of the
// property pane hosted in a test window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "appconfig/settings.h"
#include "layer_fixture.h"
#include "navigators/PropertyPages.h"
#include "panels/ElementPage.h"
#include "panels/PanelSelectors.h"
#include "platform/mfc/afxres.h"
#include "platform/orvadb/kinds.h"

namespace layertest {

constexpr UINT IDD_PAGE_HOST_WINDOW = 9540;

// Counts the insertions of one class that reach a registered view.
struct InsertionCounter : DbView {
    DbObjectClass cls = 0;
    int seen = 0;
    void onObjectInserted(ODBObject* object) override {
        if (object && object->getClassId() == cls) ++seen;
    }
    ~InsertionCounter() override { destroyView(); }
};

// The element with its short name and the ODX ID "SUB.<name>" (references need an ID).
template <class Ptr>
Ptr identified(Ptr element, const char16_t* name) {
    element->setShortName(name);
    element->setOdxId((std::u16string(u"SUB.") + name).c_str());
    return element;
}
// Simple sub-comparams of a complex comparam, each with that default value.
inline void appendSubComparams(const OmxComplexComparamPtr& complex, std::initializer_list<const char16_t*> names,
                               const char16_t* defaultValue) {
    for (const char16_t* n : names) {
        OmxComparamPtr sub(complex->appendComparams(332).object());
        sub->setShortName(n);
        sub->setPhysicalDefaultValue(defaultValue);
    }
}

struct PageHostFixture : LayerFixture {
    std::unique_ptr<CPageHost> host;
    CDialog* shown = nullptr;
    PanelSelectors savedSelectors;
    std::vector<std::string> topics;

    void SetUp() override;
    void TearDown() override {
        close();
        panelSelectors() = savedSelectors;
        dbHubServices().showHelpTopic = nullptr;
        setAuthoring(0);
        LayerFixture::TearDown();
    }
    void close() {
        if (shown) {
            if (shown->GetSafeHwnd()) shown->DestroyWindow();
            delete shown;
            shown = nullptr;
        }
        if (host && host->GetSafeHwnd()) host->DestroyWindow();
        host.reset();
    }
    // The page of the element as the property pane makes it: by its row's dialog and template.
    template <class Page>
    Page* openPage(const PropertyPageRow& row, ODBObject* element, bool readOnly = false) {
        close();
        host = std::make_unique<CPageHost>();
        if (!host->Create(IDD_PAGE_HOST_WINDOW, nullptr)) return nullptr;
        host->setDbManager(&manager);
        const PropertyPageFactory* factory = findPropertyPage(row.dialog);
        if (!factory) return nullptr;
        PropertyPageArgs args;
        args.element = element;
        args.manager = &manager;
        args.readOnly = readOnly;
        shown = (*factory)(args);
        auto* page = dynamic_cast<Page*>(shown);
        if (!page) return nullptr;
        kelmot::test::showActive(host.get());
        page->Create(row.templateId, host.get());
        CRect client;
        host->GetClientRect(&client);
        page->MoveWindow(0, 0, client.Width(), client.Height(), TRUE);
        page->ShowWindow(SW_SHOW);
        return page;
    }
    uint32_t undoCount() { return db()->getUndoCount(); }
};

inline void PageHostFixture::SetUp() {
    LayerFixture::SetUp();
    savedSelectors = panelSelectors();
    setAuthoring(0);
    dbHubServices().showHelpTopic = [this](const CString& topic) { topics.push_back(u8(topic)); };
}

// The host's template: the pane's minimum extent of 750 x 400 pixels and some more.
AFX_RESOURCES(page_host_fixture_resources) {
    AfxRegisterDialogTemplate({IDD_PAGE_HOST_WINDOW, u"Page", 0, 0, 506, 262,
                               DS_SETFONT | WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, u"MS Sans Serif", 8, nullptr, 0});
}

}  // namespace layertest
