// The task pages over the page host: a base variant BV and an ECU variant EV that inherits and
// overrides its services, functional units, DTC-DOPs, descriptions, environment data and tables.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "ecuview/pages/EcuViewLists.h"
#include "ecuview/pages/EcuViewTaskPage.h"
#include "host_fixture.h"
#include "platform/orvadb/odb.h"
#include "tests/support/kelmot_test_support.h"

namespace ecupagetest {

using ecuhost::u8;
inline std::string u8m(const MString& s) { return orvadb::toUtf8(s); }

// Kinds of the ECU tree's category records.
constexpr int kVariantItem = 345, kFunctionalUnits = 346, kErrorMemory = 347, kSetsOfDtcs = 348, kEnvDataDescs = 350,
              kEnvDataObjects = 351, kTableGroup = 366;

// "short name:state" of every row, sorted (the lists sort by their columns).
inline std::multiset<std::string> rowsOf(CEditListControl& list) {
    std::multiset<std::string> out;
    for (int r = 0; r < list.GetItemCount(); ++r) {
        CLineItemData* line = list.getLineData(r);
        const std::string name = line && line->object ? u8m(line->object->getShortName()) : std::string("?");
        out.insert(name + ":" + std::to_string(line ? line->state : -1));
    }
    return out;
}

// Answers the next reference selection as the author does: opens its first folder, picks the
// first entry and presses OK (Cancel when it offers none). Its title and the entry go to the out
// texts.
void chooseFirstOffered(kelmot::test::PromptScript& script, std::string& title, std::string* chosen = nullptr);

// Scripts the next reference dialog: notes its title, selects the first leaf whose text starts
// with the given one (any leaf for "") and confirms.
void pickInSelection(kelmot::test::PromptScript& script, const std::string& leaf, std::string& title);

// The profile the lists and the rule-set choice read.
struct PagesApp : CWinApp {
    PagesApp() : CWinApp(u"JQV Kelmot") { SetRegistryKey(u"Corvane\\JQV9"); }
};

struct EcuPages : ecuhost::HostFixture {
    std::unique_ptr<PagesApp> app;
    OmxDiagLayerContainerPtr container;
    OmxBaseVariantPtr bv;
    OmxEcuVariantPtr ev;
    OmxDiagDataDictionarySpecPtr bvDict, evDict;

    void SetUp() override;
    void TearDown() override;

    // The page the host shows for a category record of the current layer or for an element.
    CEcuViewBaseDlg* showKind(int kind, const CString& caption = CString(), ODBObject* object = nullptr);
    CEcuViewBaseDlg* showElement(ODBObject* element);
    template <class Page>
    Page* show(ODBObject* element) {
        return dynamic_cast<Page*>(showElement(element));
    }
    template <class Page>
    Page* showCategory(int kind) {
        return dynamic_cast<Page*>(showKind(kind));
    }
    uint32_t undoCount() { return db()->getUndoCount(); }
    // Named children made with an id, so that references resolve as ODXLINKs.
    static void name(ODBObject* o, const char* shortName);
    OmxDiagServicePtr addService(ODBObject* layer, const char* shortName);
    OmxFunctClassPtr addUnit(ODBObject* layer, const char* shortName);
    // A protocol above the base variant whose COMPARAM-SPEC offers one comparam of that name.
    OmxComparamPtr offerComparam(const char* shortName);
    // Gives the list the keyboard focus with the rows selected (first row current).
    static void focusRows(CEditListControl& list, std::initializer_list<int> rows);
    std::vector<std::unique_ptr<CItemInfo>> records;
};

}  // namespace ecupagetest
