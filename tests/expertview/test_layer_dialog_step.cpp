// The layer properties dialog runs in one open undo step (Edit Layer, the new-layer commands): a
// write the model refuses in it takes back only itself. What the author typed before stays, in the
// dialog and in the data; OK afterwards is one step that one Undo takes back, Cancel takes back
// the whole dialog.
#include "dialogs/layers/LocationDialog.h"
#include "dialogs/layers/resources/resource.h"
#include "editors/reference/RefSelection.h"
#include "ev_fixture.h"
#include "panels/SnLnDescSubDlg.h"
#include "tests/support/failing_view.h"

namespace evtest {
namespace {

// Serves twice: as the reason the refusing callback gives and as the text of the scripted message
// box. Both must stay the same string for the refusal to be matched with its message.
constexpr char16_t kReason[] = u"No room for the change";

// Builds data in which each tested write has something to choose: a COMPARAM-SPEC "CS" with the
// stack "PS", a base variant "BV" and a protocol "PR". The chooser hook is shared state outside
// the fixture, so it is replaced for one test and put back afterwards.
class LayerDialogStep : public ExpertView {
protected:
    OmxProtocolPtr protocol;
    OmxComparamSpecPtr comparamSpec;
    RefSelection savedSelection;

    void SetUp() override {
        ExpertView::SetUp();
        openDocument();
        // The copy has to be taken before the hook is replaced below, or TearDown would put back
        // the test's own chooser.
        savedSelection = refSelection();
        OmxKelmotDbPtr root = manager->getDatabaseRoot();
        // Uses the short name as the ODX id too, and hands the element back so that an append can
        // be named and assigned in one expression.
        auto named = [](auto element, const char16_t* name) {
            element->setShortName(name);
            element->setOdxId(name);
            return element;
        };
        comparamSpec = named(root->appendComparamSpecs(), u"CS");
        comparamSpec->appendProtStacks()->setShortName(u"PS");
        OmxDiagLayerContainerPtr container = root->getDiagLayerContainers(0);
        named(container->appendBaseVariants(), u"BV");   // the ECU variant's parent to tick
        protocol = named(container->appendProtocols(), u"PR");
        save(doc);
        pump();
        // The PROT-STACK chooser as the author answers it: the one offered stack.
        refSelection().editProtStackRefHandMade = [](ODBObject*, ODBReference* holder, DbManager*, const char16_t*,
                                                     const std::vector<ODBObjectPtr>&) {
            // "PS" has to match the stack name given above; it is also what the PROT-STACK row
            // later reads back through getSnRef().
            holder->setSnRef(u"PS");
            return true;
        };
    }
    void TearDown() override {
        refSelection() = savedSelection;
        ExpertView::TearDown();
    }
    // Compares the text of column 0. A name that is not in the list ticks nothing and reports
    // nothing here; it shows later as a write that left no trace. Ticking a ticked row changes
    // nothing, so a write can be repeated.
    static void tick(CListCtrl& list, const char* name) {
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (u8(list.GetItemText(i, 0)) == name) list.SetCheck(i, TRUE);
    }
    // Reads the control, not the model, so that the test can check the two separately after the
    // refusal.
    static CString fieldText(CLocationDialog& d) {
        CString text;
        d.namingPanel()->m_shortName.GetWindowText(text);
        return text;
    }
};

// Runs each road twice, ending in OK and in Cancel. Inside the dialog it types a new name, has one
// write refused, notes what field and model then hold, and finishes. The notes are compared once
// the command has returned, together with the undo count.
TEST_F(LayerDialogStep, ARefusedWriteKeepsWhatWasTypedBeforeIt) {
    CExpertViewFrame* f = evFrame();
    OmxDiagLayerContainerPtr container = manager->getDatabaseRoot()->getDiagLayerContainers(0);
    // "PR" exists from SetUp, so a count of 1 means nothing new and gives null. With a count of 2
    // the element at index 1, the last one, is taken as the new protocol.
    auto newProtocol = [&]() -> ODBObjectPtr {
        const uint32_t n = container->getProtocolsCount();
        return n > 1 ? container->getProtocols(n - 1).object() : ODBObjectPtr();
    };
    // One way to open the dialog and one write to refuse in it. The layer and the written value
    // are functions because they are asked again before, during and after the dialog, and a new
    // layer exists only for part of that time.
    struct Road {
        const char* what;
        std::function<void()> open;                   // the command that opens the dialog
        std::function<ODBObjectPtr()> layer;          // the layer the dialog edits (null: one yet to make)
        uint32_t refusedClass;
        bool insertion;                               // else a change
        std::function<void(CLocationDialog&)> write;  // the write that is refused once
        std::function<std::string()> written;         // what that write left in the model
    };
    // The returned closure holds the layer by value, since it runs long after this call. It sets
    // the current layer first, because the command itself is not given one.
    auto editLayer = [&](ODBObject* layer) {
        return [this, f, layer] {
            manager->setCurrentDiagLayer(OmxDiagLayerPtr(layer));
            command(f, kelmot::ev::ID_EDIT_LAYER);
        };
    };
    auto okOfParent = [&](CLocationDialog& d) {
        tick(d.m_baseVariants, "BV");
        d.SendMessage(WM_COMMAND, IDOK);
    };
    auto okOfSpec = [&](CLocationDialog& d) {
        tick(d.m_specs, "CS");
        d.SendMessage(WM_COMMAND, IDOK);
    };
    // Gives "-" for a null layer, another kind of layer or a reference without target, so it can
    // be asked before a new protocol exists and after it has been undone.
    auto specOf = [](ODBObject* layer) {
        OmxProtocol* p = layer ? omxCast<OmxProtocol>(layer) : nullptr;
        ODBObjectPtr target = p ? p->getComparamSpecRefTarget() : ODBObjectPtr();
        return target ? u8(CString(target->getShortName())) : std::string("-");
    };
    const std::vector<Road> roads = {
        {"Edit Layer of the ECU variant: OK's parent reference", editLayer(variant.object()),
         [&] { return ODBObjectPtr(variant.object()); }, eOmxClass_ParentRef, true, okOfParent,
         [&] { return std::to_string(variant->getParentRefsCount()) + " parents"; }},
        {"Edit Layer of the protocol: OK's COMPARAM-SPEC", editLayer(protocol.object()),
         [&] { return ODBObjectPtr(protocol.object()); }, eOmxClass_Protocol, false, okOfSpec,
         [&] { return specOf(protocol.object()); }},
        {"Edit Layer of the protocol: the PROT-STACK choice", editLayer(protocol.object()),
         [&] { return ODBObjectPtr(protocol.object()); }, eOmxClass_Protocol, false,
         [&](CLocationDialog& d) {
             tick(d.m_specs, "CS");   // for the OK after it
             d.m_protStack.selectReference();
         },
         [&] { return u8(CString(protocol->getProtStackRef()->getSnRef())); }},
        {"New Protocol (its kind and only container chosen in \"New DiagLayer\"): OK's COMPARAM-SPEC",
         [&] { command(f, 33242); }, newProtocol, eOmxClass_Protocol, false, okOfSpec, [&] { return specOf(newProtocol().get()); }},
    };
    ODB* db = manager->getDatabase();
    for (const Road& road : roads) {
        for (const bool ok : {true, false}) {
            SCOPED_TRACE(std::string(road.what) + (ok ? ", then OK" : ", then Cancel"));
            const uint32_t steps = db->getUndoCount();
            const std::string writtenBefore = road.written();
            std::string typed, oldName, fieldAfter, modelAfter, writtenAfter;
            bool stayedOpen = false, told = false, writtenAtOk = false;
            PromptScript script;
            // Without a layer yet, the command first asks for the location, so that answer must be
            // scripted ahead of the properties dialog.
            if (!road.layer())
                script.dialog(IDD_PRESELECT_LOCATION, [](CDialog& d) {
                    d.SendMessage(WM_COMMAND, IDOK);
                    return IDOK;
                });
            script.dialog(IDD_LOCATION_DIALOG, [&](CDialog& dialog) {
                auto& d = dynamic_cast<CLocationDialog&>(dialog);
                // Looked up again here: for New Protocol it was null before the command and exists
                // while the dialog is open.
                ODBObjectPtr layer = road.layer();
                oldName = u8(CString(layer->getShortName()));
                typed = oldName + "_typed";
                CWnd& field = d.namingPanel()->m_shortName;
                field.SetFocus();
                // Selects the old text so that typing replaces it: "PR" becomes "PR_typed", not
                // "PRPR_typed".
                kelmot::test::pressKey(&field, Qt::Key_A, Qt::ControlModifier);
                kelmot::test::typeText(&field, typed.c_str());
                {
                    // The refusal and its expected message are confined to this block; the
                    // repeated write below has to run without them.
                    kelmot::test::RefusingCallback refusing(db, road.refusedClass, orvadb::toUtf8(kReason));
                    road.insertion ? refusing.refuseInsertion(1) : refusing.refuseChange(1);
                    PromptScript message;
                    message.messageBox(kReason);
                    road.write(d);
                    told = message.remaining() == 0;
                }
                stayedOpen = !d.m_bEnded;
                fieldAfter = u8(fieldText(d));
                modelAfter = u8(CString(layer->getShortName()));
                writtenAfter = road.written();
                if (ok) {
                    // The same write again, now accepted. Where it presses OK itself, the dialog
                    // has ended; the PROT-STACK choice leaves it open, so OK follows separately.
                    road.write(d);
                    if (!d.m_bEnded) d.SendMessage(WM_COMMAND, IDOK);
                    writtenAtOk = road.written() != writtenBefore;
                } else {
                    d.SendMessage(WM_COMMAND, IDCANCEL);
                }
                return IDCANCEL;
            });
            road.open();
            pump();
            // Stops here if a scripted dialog never opened, as the values compared below would
            // then still be empty.
            ASSERT_EQ(script.remaining(), 0u);
            EXPECT_TRUE(told);
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(fieldAfter, typed) << "the dialog's field";
            EXPECT_EQ(modelAfter, typed) << "the layer";
            EXPECT_EQ(writtenAfter, writtenBefore) << "the refused write is taken back";
            ODBObjectPtr layer = road.layer();
            if (ok) {
                ASSERT_TRUE(layer);
                EXPECT_EQ(u8(CString(layer->getShortName())), typed);
                EXPECT_TRUE(writtenAtOk);
                // The dialog is one step: one Undo takes back the name with the write.
                EXPECT_EQ(db->getUndoCount(), steps + 1);
                doc->OnEditUndo();
                pump();
                // Fetched again after the undo: a new protocol is gone, the count is back at 1 and
                // the lookup gives null, so only an edited layer has a name to compare.
                layer = road.layer();
                if (layer) EXPECT_EQ(u8(CString(layer->getShortName())), oldName);
                EXPECT_EQ(road.written(), writtenBefore);
            } else {
                // Cancel takes back the whole dialog.
                if (layer) EXPECT_EQ(u8(CString(layer->getShortName())), oldName);
                EXPECT_EQ(road.written(), writtenBefore);
            }
            // Holds for both endings: with 3 steps before, OK makes 4 and the Undo returns to 3,
            // while Cancel leaves 3. The next run thus starts from the same data.
            EXPECT_EQ(db->getUndoCount(), steps);
        }
    }
}

}  // namespace
}  // namespace evtest
