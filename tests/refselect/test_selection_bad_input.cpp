// Every selection of this group over null contexts, no document hub and empty arrays: no crash,
// false on the dialog's Cancel (or a refusal), the caller's target and texts untouched.
#include <functional>

#include "platform/mfc/afxprompt.h"
#include "refselect/select/ComparamSelections.h"
#include "refselect/select/DiagCommSelections.h"
#include "refselect/select/DopSelections.h"
#include "refselect/select/FlashSelections.h"
#include "selection_fixture.h"

using namespace rstest;

// Runs twenty selection functions with and without a hub, each time with a null context and with
// the root object, which makes 80 calls. Prompts are switched to hidden for the duration, so a
// dialog that does open ends as Cancel. Every call must return false, and the two texts shared by
// all calls must keep their values.
TEST_F(SelectionDb, NullContextsAndNoHubAnswerFalseAndWriteNothing) {
    // Dialogs are answered with Cancel without being shown.
    AfxSetHiddenOutput([](const CString&) {});
    AfxSetPromptMode(AfxPromptMode::Hidden);
    CString text = u"T", path = u"P";
    CArray<OmxEcuVariantPtr, OmxEcuVariantPtr> variants;
    CArray<OmxDiagLayerPtr, OmxDiagLayerPtr> layers;
    CArray<OmxEcuSharedDataPtr, OmxEcuSharedDataPtr> shareds;
    // Each array gets one null pointer, so the selections that walk an array meet an element with
    // no object behind it.
    variants.Add(OmxEcuVariantPtr());
    layers.Add(OmxDiagLayerPtr());
    shareds.Add(OmxEcuSharedDataPtr());
    ODBObjectPtr orphan(root);  // the root: no parent, no class any selection expects
    // The cast gives both list entries the type DbManager*; a bare nullptr next to &manager would
    // leave the loop's list without a common type.
    for (DbManager* hub : {static_cast<DbManager*>(nullptr), &manager}) {
        for (const ODBObjectPtr& context : {ODBObjectPtr(), orphan}) {
            OmxComparamPtr comparam;
            OmxComplexComparamPtr complex;
            OmxBaseComparamPtr base;
            OmxComparamSubsetPtr subset;
            OmxComplexDopPtr complexDop;
            OmxDataObjectPropPtr dop;
            OmxDopBasePtr dopBase;
            OmxDiagVariablePtr variable;
            OmxDiagCommPtr comm;
            OmxDiagLayerPtr layer;
            OmxDiagObjectConnectorPtr connector;
            OmxDataRecordPtr record;
            OmxDatablockPtr block;
            OmxDiagServicePtr service;
            OmxEcuMemPtr mem;
            OmxEcuVariantPtr variant;
            OmxExpectedIdentPtr ident;
            // The functions differ in their parameters, so each is wrapped in a lambda of one
            // common type. Two of them take arrays instead of the hub and simply run again in both
            // hub rounds.
            const std::function<bool()> calls[] = {
                [&] { return selectComparam(context, comparam, hub); },
                [&] { return selectComplexComparam(context, complex, hub); },
                [&] { return selectComparamForNewData(context, base, hub); },
                [&] { return selectComparamSubset(context, subset, hub); },
                [&] { return selectStructureOrComplexDop(context, complexDop, text, hub); },
                [&] { return selectDataObjectProp(context, dop, text, hub); },
                [&] { return selectComparamDataObjectProp(context, dop, hub); },
                [&] { return selectDopBase(context, dopBase, text, hub); },
                [&] { return selectDiagVariable(context, variable, variants, shareds); },
                [&] { return selectDiagComm(context, comm, text, hub); },
                [&] { return selectRelatedDiagComm(context, comm, hub); },
                [&] { return selectSingleEcuJobOrDiagService(context, comm, variants, layers, true); },
                [&] { return selectDiagLayer(context, layer, hub); },
                [&] { return selectDiagObjectConnector(context, connector, hub); },
                [&] { return selectDataRecord(context, record, text, hub); },
                [&] { return selectDatablock(context, block, hub); },
                [&] { return selectDynDefMessageService(context, service, text, hub, nullptr); },
                [&] { return selectEcuMem(context, mem, hub); },
                [&] { return selectEcuVariantSnRef(context, variant, text, hub); },
                [&] { return selectIdent(context, ident, text, path, hub); },
            };
            int i = 0;
            for (const auto& call : calls) EXPECT_FALSE(call()) << "selection " << i++;
        }
    }
    // One look after all calls is enough: a text overwritten in any round would still differ here,
    // since nothing sets it back.
    EXPECT_EQ(u8(text), "T");
    EXPECT_EQ(u8(path), "P");
    // The checks above are non-fatal, so this line is reached and the mode restored even when a
    // selection returned the wrong result.
    AfxSetPromptMode(AfxPromptMode::Normal);
    AfxSetHiddenOutput(nullptr);
}
