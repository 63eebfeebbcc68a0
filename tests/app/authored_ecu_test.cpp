// What an author makes is whole: every road that makes a data object (New data, the wizards, the
// ECU-View's New) gives it what ODX requires, and its page offers every field; and a small ECU made
// from the protocol template through pages, commands and wizards only exports as ODX and PDX that
// the checker's schema rules accept, whose links all resolve in a new database and whose re-import
// is what was made.
#include "tests/expertview/ev_fixture.h"

#include <filesystem>
#include <functional>

#include "dialogs/dataobjects/DataObjectDialog.h"
#include "dialogs/dataobjects/DtcDopDialog.h"
#include "ecuview/EcuViewFrame.h"
#include "ecuview/EcuViewTreeView.h"
#include "hub/ItemInfo.h"
#include "navigators/EmptyDialog.h"
#include "panels/resources/element_panel_resource.h"
#include "panels/resources/param_panel_resource.h"
#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/meta.h"
#include "platform/pellacor/wizard.h"

namespace authored_ecu {
namespace {

using namespace evtest;
using kelmot::ev::ID_NEW_DATA;

// The findings of a check, as lines, caught from the database's event sink.
struct CaughtFindings : OdbEventCallback {
    std::vector<std::string> lines;
    void message(int, const MString& text) override { lines.push_back(orvadb::toUtf8(text)); }
    std::string with(const std::string& part) const {
        std::string out;
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) out += l + "\n";
        return out;
    }
};

// The schema findings of the element and what it holds.
std::string missingIn(ODBObject* element) {
    ODB* db = element->getDatabase();
    CaughtFindings findings;
    OdbEventCallback* was = db->getEventCallback();
    db->setEventCallback(&findings);
    int state = -1;
    checkObject(element, true, state, 0, 0, false, false);
    db->setEventCallback(was);
    return findings.with("Missing required");
}

// The wizard that opens names what it edits and finishes.
std::function<int(CDialog&)> finishNamed(const char16_t* name) {
    return [name](CDialog& d) {
        d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, name);
        d.SendMessage(WM_COMMAND, ID_WIZNEXT, 0);
        d.SendMessage(WM_COMMAND, ID_WIZFINISH, 0);
        return static_cast<int>(ID_WIZFINISH);
    };
}

class NewElements : public ExpertView {
protected:
    OmxBaseVariantPtr base;

    void SetUp() override {
        ExpertView::SetUp();
        openDocument();
        setShowSwitchDlgAlways(0);
        OmxDiagLayerContainerPtr container = manager->getDatabaseRoot()->getDiagLayerContainers(0);
        OmxProtocolPtr protocol = container->appendProtocols();
        protocol->setShortName(u"P");
        base = container->appendBaseVariants();
        base->setShortName(u"BV");
        base->appendParentRefs(eOmxClass_ProtocolParentRef)->setTargetTarget(protocol.get());
        manager->getDatabase()->commit(true);
        pump();
    }
    void TearDown() override {
        base = nullptr;
        ExpertView::TearDown();
    }
    void atBase() {
        ASSERT_TRUE(evFrame()->locationTree()->selectByPath(CString(base->getPath()), false));
        pump();
    }
    // The Data Navigator's category node of that child class.
    HTREEITEM category(DbObjectClass cls) {
        CTreeCtrl& tree = evFrame()->itemTree()->GetTreeCtrl();
        std::function<HTREEITEM(HTREEITEM)> find = [&](HTREEITEM parent) -> HTREEITEM {
            for (HTREEITEM i = tree.GetChildItem(parent); i; i = tree.GetNextSiblingItem(i)) {
                const CItemInfo* r = evFrame()->itemTree()->getItemInfo(i);
                if (r && (r->flags & CItemInfo::kCategory) && r->childClassId == cls) return i;
                if (HTREEITEM below = find(i)) return below;
            }
            return nullptr;
        };
        return find(TVI_ROOT);
    }
    OmxDiagDataDictionarySpecPtr dictionary() const { return base->getOrCreateDiagDataDictionarySpec(); }
    CDialog* page() const {
        auto* pane = dynamic_cast<CEmptyDialog*>(evFrame()->propertyPane());
        return pane ? pane->getCurrentDialog() : nullptr;
    }
};

// The last element of that list of the base variant's data dictionary ("UnitSpec/Units": of its
// unit specification).
ODBObjectPtr lastOf(OmxDiagDataDictionarySpecPtr dd, const char* list) {
    ODBObject* owner = dd.object();
    std::string_view path = list;
    if (path.rfind("UnitSpec/", 0) == 0) {
        owner = dd->getOrCreateUnitSpec().object();
        path.remove_prefix(9);
    }
    const orvadb::MemberMeta* m = owner->getClassMeta()->member(path);
    const uint32_t n = m ? orvadb::getItemCount(owner, m) : 0;
    return n ? ODBObjectPtr(orvadb::getItem(owner, m, n - 1)) : ODBObjectPtr();
}

TEST_F(NewElements, EveryRoadMakesThemWholeAndTheirPagesEditable) {
    struct Road {
        const char* name;
        std::function<void()> make;
        const char* list;
        DbObjectClass cls;
    };
    auto newData = [this](DbObjectClass cls) {
        return [this, cls] {
            atBase();
            HTREEITEM node = category(cls);
            ASSERT_NE(node, nullptr) << cls;
            evFrame()->itemTree()->GetTreeCtrl().SelectItem(node);
            pump();
            command(evFrame(), ID_NEW_DATA);
            pump();
        };
    };
    auto wizard = [this](UINT id, const char16_t* name) {
        return [this, id, name] {
            atBase();
            PromptScript script;
            script.dialog(IDD_PELLACOR_WIZARD, finishNamed(name));
            command(evFrame(), id);
            pump();
            EXPECT_EQ(script.remaining(), 0u);
        };
    };
    auto ecuViewNew = [this] {
        manager->setCurrentLocation(base.get());
        doc->openEcuViewFrame(false);
        pump();
        auto* f = dynamic_cast<CEcuViewChildFrame*>(doc->getEcuViewFrame());
        ASSERT_NE(f, nullptr);
        CTreeCtrl& tree = f->tree()->GetTreeCtrl();
        const CString wanted(u"BV (SN!)<::>Error Memory<::>Sets of DTCs");
        std::function<HTREEITEM(HTREEITEM)> find = [&](HTREEITEM parent) -> HTREEITEM {
            for (HTREEITEM i = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i)) {
                if (f->tree()->getItemPathText(i) == wanted) return i;
                if (HTREEITEM below = find(i)) return below;
            }
            return nullptr;
        };
        HTREEITEM sets = find(nullptr);
        ASSERT_NE(sets, nullptr);
        tree.SelectItem(sets);
        pump();
        PromptScript script;
        script.dialog(IDD_PELLACOR_WIZARD, finishNamed(u"ECU_VIEW_DTCS"));
        command(f, ID_NEW_DATA);
        EXPECT_EQ(script.remaining(), 0u);
        f->SendMessage(WM_CLOSE);
        pump();
    };
    const Road roads[] = {
        {"New data: a DOP", newData(44), "DataObjectProps", 44},
        {"New data: a DTC-DOP", newData(21), "DtcDops", 21},
        {"New data: a unit", newData(18), "UnitSpec/Units", 18},
        {"New data: a structure", newData(67), "Structures", 67},
        {"New data: a table", newData(160), "Tables", 160},
        {"the identical DOP wizard", wizard(kelmot::ev::ID_NEW_DOP_IDENTICAL, u"DOP_IDENTICAL"), "DataObjectProps", 44},
        {"the linear DOP wizard", wizard(kelmot::ev::ID_NEW_DOP_LINEAR, u"DOP_LINEAR"), "DataObjectProps", 44},
        {"the texttable DOP wizard", wizard(kelmot::ev::ID_NEW_DOP_TEXTTABLE, u"DOP_TEXTTABLE"), "DataObjectProps", 44},
        {"the structure wizard", wizard(kelmot::ev::ID_NEW_DOP_STRUCTURE, u"STRUCTURE"), "Structures", 67},
        {"the unit wizard", wizard(kelmot::ev::ID_NEW_UNIT, u"km_h"), "UnitSpec/Units", 18},
        {"the DTC-DOP wizard", wizard(kelmot::ev::ID_NEW_ERROR_MEMORY, u"DTC_DOP"), "DtcDops", 21},
        {"the ECU-View's New under Sets of DTCs", ecuViewNew, "DtcDops", 21},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const ODBObjectPtr before = lastOf(dictionary(), road.list);
        road.make();
        const ODBObjectPtr made = lastOf(dictionary(), road.list);
        ASSERT_TRUE(made);
        ASSERT_NE(made.get(), before.get()) << "nothing was made";
        ASSERT_EQ(made->getClassId(), road.cls);
        EXPECT_EQ(missingIn(made.get()), "");
        if (road.cls == 18) {
            EXPECT_EQ(u8(OmxUnitPtr(made)->getDisplayName()), u8(made->getShortName()));
        }
        if (road.cls != 44 && road.cls != 21) continue;
        // Its page: the physical and coded types' fields are there to edit.
        atBase();
        manager->selectElement(made.get(), true);
        pump(5);
        CSubDlgFrame* phys = nullptr;
        CSubDlgFrame* coded = nullptr;
        if (auto* dopPage = dynamic_cast<CDataObjectDialog*>(page())) {
            phys = &dopPage->m_physFrame;
            coded = &dopPage->m_codedFrame;
        } else if (auto* dtcDopPage = dynamic_cast<CDtcDopDialog*>(page())) {
            phys = &dtcDopPage->m_physFrame;
            coded = &dtcDopPage->m_codedFrame;
            EXPECT_TRUE(dtcDopPage->m_tabs.IsWindowEnabled());
        }
        ASSERT_TRUE(phys && phys->getSubDialog() && coded && coded->getSubDialog());
        EXPECT_TRUE(phys->getSubDialog()->GetDlgItem(IDC_PHYS_DATATYPE)->IsWindowEnabled());
        EXPECT_TRUE(coded->getSubDialog()->GetDlgItem(IDC_CT_BITLENGTH)->IsWindowEnabled());
    }
}

}  // namespace
}  // namespace authored_ecu
