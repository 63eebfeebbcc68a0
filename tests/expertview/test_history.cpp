// The back/forward history: recordings, walks and skipped places, then the frame's commands
// over real navigators and the go-to commands by focus window.
#include <functional>
#include <set>
#include <sstream>

#include "editors/reference/RefEdit.h"
#include "editors/reference/RefFamilies.h"
#include "ev_fixture.h"
#include "hub/EditTargets.h"
#include "panels/CommunicationServiceDialog.h"
#include "panels/resources/panel_resource.h"

namespace evtest {
namespace {

tagBACK_FORWARD_STRUCT place(uint32_t id, const char16_t* location = u"<L>") {
    tagBACK_FORWARD_STRUCT e;
    e.objectId = id;
    e.byText = id == 0;
    e.itemText = id == 0 ? u"Folder" : u"<E>";
    e.locationPath = location;
    return e;
}

// The ids of the entries with the current one in brackets, e.g. "1 [2] 3", and the two states.
std::string describe(const NavigationHistory& h) {
    std::ostringstream out;
    for (int64_t i = 0; i < h.size(); ++i)
        out << (i ? " " : "") << (i == h.index() ? "[" : "") << h.at(i).objectId << (i == h.index() ? "]" : "");
    out << (h.canGoBack() ? " back" : "") << (h.canGoForward() ? " forward" : "");
    return out.str();
}

// Steps: "s<id>" selects (0: a folder), "b" back, "f" forward, "x<id>" deletes that element,
// "l<id>" deletes its location.
struct Script {
    const char* steps;
    const char* result;
};

TEST(NavigationHistory, RecordsWalksAndSkipsWhatIsGone) {
    const Script scripts[] = {
        {"", ""},
        {"s1", "[1]"},
        {"s1 s1", "[1]"},                                  // the same element twice: once
        {"s0 s0", "0 [0] back"},                           // folders are never merged
        {"s1 s2 s3 b b", "[1] 2 3 forward"},
        {"s1 s2 s3 b b s4", "1 [4] back"},                 // the forward entries go
        {"s1 s2 s3 b b s2", "1 [2] 3 back forward"},       // the next place: only the index moves
        {"s1 s2 s3 x2 b", "[1] 2 3 forward"},              // a deleted element is skipped
        {"s1 s2 s3 l2 b", "[1] 2 3 forward"},              // so is one whose location is gone
        {"s1 s2 s3 x1 x2 b", "[1] 2 3 forward"},           // nothing found: index 0, where it stopped
        {"s1 s2 s3 b b f", "1 [2] 3 back forward"},
        {"s1 s2 s3 b b x3 x2 f", "1 2 [3] back"},
    };
    for (const Script& script : scripts) {
        NavigationHistory history;
        std::set<uint32_t> deleted, lostLocation;
        std::vector<uint32_t> selected;
        NavigationHistory::Navigators navigators;
        uint32_t pending = 0;
        navigators.selectLocation = [&](const CString& path) {
            pending = static_cast<uint32_t>(std::stoul(u8(path).substr(1)));
            if (lostLocation.count(pending)) return false;
            // Selecting a location records nothing while the history walks.
            history.record(place(99, u"<99>"));
            return true;
        };
        navigators.selectNode = [&](const tagBACK_FORWARD_STRUCT& e) {
            if (deleted.count(e.objectId)) return false;
            selected.push_back(e.objectId);
            return true;
        };
        std::istringstream in(script.steps);
        for (std::string step; in >> step;) {
            const uint32_t id = step.size() > 1 ? static_cast<uint32_t>(std::stoul(step.substr(1))) : 0;
            CString location;
            location.Format(u"<%d>", id);
            if (step[0] == 's') history.record(place(id, location));
            if (step[0] == 'b') history.goBack(navigators);
            if (step[0] == 'f') history.goForward(navigators);
            if (step[0] == 'x') deleted.insert(id);
            if (step[0] == 'l') lostLocation.insert(id);
        }
        EXPECT_EQ(describe(history), script.result) << script.steps;
        EXPECT_FALSE(history.isNavigating());
    }
}

TEST(NavigationHistory, AnExceptionOfTheTreesEndsTheWalkWithTheFlagCleared) {
    NavigationHistory history;
    history.record(place(1, u"<1>"));
    history.record(place(2, u"<2>"));
    NavigationHistory::Navigators navigators;
    navigators.selectLocation = [](const CString&) -> bool { throw std::runtime_error("gone"); };
    EXPECT_THROW(history.goBack(navigators), std::runtime_error);
    EXPECT_FALSE(history.isNavigating());
    history.record(place(3, u"<3>"));
    EXPECT_EQ(history.size(), 2);  // index 0 after the failed step: 2 and its successors went
}

// Over the frame: selections in the Data Navigator are recorded, Back and Forward select again.
TEST_F(ExpertView, BackAndForwardSelectThePlacesAgain) {
    openDocument();
    OmxDiagLayerContainerPtr container = manager->getDatabaseRoot()->getDiagLayerContainers(0);
    OmxBaseVariantPtr base = container->appendBaseVariants();
    base->setShortName(u"B");
    OmxDiagServicePtr s1 = addService(variant.object(), u"S1");
    OmxDiagServicePtr s2 = addService(variant.object(), u"S2");
    manager->getDatabase()->commit(true);
    pump();
    CExpertViewFrame* f = evFrame();
    ASSERT_TRUE(f->locationTree()->selectByPath(CString(variant->getPath()), false));
    pump();
    EXPECT_EQ(commandState(f, kelmot::ev::ID_GO_BACK), 0);
    EXPECT_EQ(commandState(f, kelmot::ev::ID_GO_FORWARD), 0);
    CItemTree* items = f->itemTree();
    for (ODBObject* s : {s1.object(), s2.object()}) {
        HTREEITEM item = items->findItemByObjectId(s->getId());
        ASSERT_NE(item, nullptr);
        items->GetTreeCtrl().SelectItem(item);
        pump();
    }
    ASSERT_GE(f->history().size(), 2);
    const int64_t last = f->history().index();
    EXPECT_EQ(f->history().at(last).objectId, s2->getId());
    EXPECT_EQ(u8(f->history().at(last).locationPath), u8(CString(variant->getPath())));
    EXPECT_EQ(commandState(f, kelmot::ev::ID_GO_BACK), 1);
    command(f, kelmot::ev::ID_GO_BACK);
    pump();
    ODBObjectPtr current;
    current = ODBObjectPtr(manager->getCurrentElement(), false);
    EXPECT_EQ(current.get(), s1.object());
    EXPECT_EQ(commandState(f, kelmot::ev::ID_GO_FORWARD), 1);
    command(f, kelmot::ev::ID_GO_FORWARD);
    pump();
    current = ODBObjectPtr(manager->getCurrentElement(), false);
    EXPECT_EQ(current.get(), s2.object());
    EXPECT_EQ(f->history().index(), last);
}

// A stand-in of the DIAG-COMM properties panel: its tree is a child, as the real panel's.
class DiagCommPanel : public CWnd, public DiagCommPropsOps {
public:
    bool can = true;
    std::vector<std::string> calls;
    bool canGoToReference() const override { return can; }
    void goToReferencedItem() override { calls.push_back("go to"); }
    void goToOrigin() override { calls.push_back("origin"); }
};

TEST_F(ExpertView, GoToIsEnabledByTheFocusedWindow) {
    openDocument();
    CExpertViewFrame* f = evFrame();
    using kelmot::ev::ID_GO_TO;
    using kelmot::ev::ID_GO_TO_ORIGIN;
    // The navigators offer nothing to go to.
    f->locationTree()->SetFocus();
    EXPECT_EQ(commandState(f, ID_GO_TO), 0);
    EXPECT_EQ(commandState(f, ID_GO_TO_ORIGIN), 0);

    DiagCommPanel panel;
    ASSERT_TRUE(panel.Create(nullptr, u"panel", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), f->propertyPane(), 4711));
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &panel, 1));
    tree.SetFocus();
    EXPECT_EQ(commandState(f, ID_GO_TO), 1);
    command(f, ID_GO_TO);
    command(f, ID_GO_TO_ORIGIN);
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"go to", "origin"}));
    // Disabled, the command is refused before the panel hears of it.
    panel.can = false;
    EXPECT_EQ(commandState(f, ID_GO_TO_ORIGIN), 0);
    command(f, ID_GO_TO_ORIGIN);
    EXPECT_EQ(panel.calls.size(), 2u);

    // A reference field leads somewhere while it shows a reference, but not a link whose target
    // is missing: following one would do nothing without a word.
    OmxDataObjectPropPtr dop = variant->getOrCreateDiagDataDictionarySpec()->appendDataObjectProps();
    dop->setShortName(u"DOP");
    OmxParamPtr param = variant->appendRequests()->appendParams();
    CDopRefRefCtrl<OmxParam> field;
    ASSERT_TRUE(field.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), f->propertyPane(), 4712));
    const struct {
        const char* what;
        std::function<void()> set;
        int state;
    } fields[] = {
        {"a resolved link", [&] { param->setDopRefTarget(dop.object()); }, 1},
        {"a link whose target is missing", [&] { param->getDopRef()->setOdxLink(u"ID.GONE"); }, 0},
        {"a short name", [&] { param->getDopRef()->setSnRef(u"DOP"); }, 1},
        {"no reference", [&] { param->getDopRef()->reset(); }, 0},
    };
    for (const auto& k : fields) {
        SCOPED_TRACE(k.what);
        k.set();
        field.bindTyped(param.get(), nullptr, false);
        field.SetFocus();
        EXPECT_EQ(commandState(f, ID_GO_TO), k.state);
        EXPECT_EQ(commandState(f, ID_GO_TO_ORIGIN), k.state);
    }
    field.DestroyWindow();

    // The message tree of a service panel: its answer (a category root is nothing to go to).
    OmxDiagServicePtr s = addService(variant.object(), u"S");
    CCommunicationServiceDialog service(s.object(), manager, false);
    ASSERT_TRUE(service.Create(IDD_COMM_SERVICE, f->propertyPane()));
    service.m_tree.SetFocus();
    service.m_tree.SelectItem(service.m_requestCategory);
    EXPECT_EQ(commandState(f, ID_GO_TO), 0);
    // No selection leaves both enabled; they then go nowhere.
    service.m_tree.SelectItem(nullptr);
    EXPECT_EQ(commandState(f, ID_GO_TO), 1);
    EXPECT_EQ(commandState(f, ID_GO_TO_ORIGIN), 1);
    command(f, ID_GO_TO);
    service.DestroyWindow();
}

}  // namespace
}  // namespace evtest
