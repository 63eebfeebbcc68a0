// The pages of a function node's in- and out-parameters: the fields of the DIAG-COMM connector,
// the interface and unit references, the physical type, read-only and help.
#include <gtest/gtest.h>

#include "dialogs/services/FunctionParamDialogs.h"
#include "editors/reference/RefSelection.h"
#include "page_fixture.h"
#include "panels/PanelSelectors.h"
#include "panels/PhysicalTypeDialog.h"
#include "refselect/entry/RefSelectors.h"
#include "refselect/entry/ReferenceSelection.h"
#include "refselect/resources/resource.h"

using namespace svctest;
using kelmot::test::PromptScript;

namespace functionparamtest {

// Saves the three selector tables as they stand, then installs the real selections. The order
// holds because members are initialised before the constructor body runs, so the copies hold the
// state from before the installation. The destructor writes them back, also when an ASSERT leaves
// the test early.
struct RealSelectionsInstalled {
    RefSelectors refs = refSelectors();
    PanelSelectors panels = panelSelectors();
    RefSelection fields = refSelection();
    RealSelectionsInstalled() { installReferenceSelection(); }
    ~RealSelectionsInstalled() {
        refSelectors() = refs;
        panelSelectors() = panels;
        refSelection() = fields;
    }
};

std::string shown(CWnd& w) {
    CString t;
    w.GetWindowText(t);
    return u8(t);
}

struct FunctionParamPages : Pages {
    OmxFunctionInParamPtr in;
    OmxFunctionOutParamPtr out;
    void SetUp() override {
        Pages::SetUp();
        OmxFunctionDictionaryPtr dictionary = root()->appendFunctionDictionaries();
        dictionary->setShortName(u"FD");
        OmxFunctionNodePtr node = dictionary->appendFunctionNodes();
        node->setShortName(u"NODE");
        in = node->appendFunctionInParams();
        in->setShortName(u"IN");
        // Only the in-parameter gets a connector and a physical type here. The out-parameter stays
        // without a connector, so the first test can check that showing its page and cancelling a
        // selection does not create one.
        in->getOrCreateFunctionDiagCommConnector();
        in->getOrCreatePhysicalType();
        out = node->appendFunctionOutParams();
        out->setShortName(u"OUT");
        // The out-parameter's interface field shows this short-name reference as "SN   RESULT";
        // the in-parameter has none, and its field stays empty.
        out->getOutParamIfRef()->setSnRef(u"RESULT");
        db()->commit(true);
    }
    void TearDown() override {
        in = OmxFunctionInParamPtr();
        // Both handles are emptied before the base class's TearDown runs, so the fixture holds no
        // parameter by then.
        out = OmxFunctionOutParamPtr();
        Pages::TearDown();
    }
};

TEST_F(FunctionParamPages, EachPageBindsItsFieldsAndOpensItsInterfaceSelection) {
    RealSelectionsInstalled real;
    struct Case {
        const char* what;
        ODBObject* param;
        const char* title;
        const char* interfaceText;
    };
    const Case cases[] = {
        {"in-parameter", in.object(), "Select InParam-If-SnRef", ""},
        {"out-parameter", out.object(), "Select OutParam-If-SnRef", "SN   RESULT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFunctionParamPage* page = show<CFunctionParamPage>(c.param, base.object());
        ASSERT_TRUE(page);
        kelmot::test::captureWindow(page, std::string("function_param_page_") + c.what + ".png");
        // One of the two casts gives null, and the other tells which page was opened. Later lines
        // use outPage whenever inPage is null, so a page of a third class would be a null access
        // here. The casts to CEdit& give both branches of the conditional one common type.
        auto* inPage = dynamic_cast<CFunctionInParamDialog*>(page);
        auto* outPage = dynamic_cast<CFunctionOutParamDialog*>(page);
        CEdit& interfaceField = inPage ? static_cast<CEdit&>(inPage->m_interface) : static_cast<CEdit&>(outPage->m_interface);
        EXPECT_EQ(shown(interfaceField), c.interfaceText);
        PromptScript script;
        std::string title;
        // The answer has to be in place before selectReference() opens the dialog. It records the
        // caption and then cancels, so the reference in the model stays as it was.
        script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [&title](CDialog& d) {
            CString caption;
            d.GetWindowText(caption);
            title = u8(caption);
            d.SendMessage(WM_COMMAND, IDCANCEL);
            return -1;
        });
        if (inPage) inPage->m_interface.selectReference();
        else outPage->m_interface.selectReference();
        EXPECT_EQ(script.remaining(), 0u);
        // rfind with position 0 is a prefix test: the caption has to begin with the expected title
        // and may go on after it.
        EXPECT_EQ(title.rfind(c.title, 0), 0u) << title;
        // Help shows the one topic of both pages.
        topics.clear();
        HELPINFO info{};
        info.cbSize = sizeof info;
        page->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        // The whole list is compared and was emptied just before the message, so one WM_HELP has
        // to give exactly one topic.
        EXPECT_EQ(topics, std::vector<std::string>{"Kelmot.chm::/Html/839388A4DE9A1744A3A0A9FF725B510F.html"});
        // Deselects before the next case shows its own page; the page pointer is not used after
        // this.
        manager.selectElement(nullptr, true);
    }
    // Cancelled selections wrote nothing; a parameter without connector did not get one.
    EXPECT_FALSE(out->hasFunctionDiagCommConnector());
    EXPECT_EQ(u8(CString(out->getOutParamIfRef()->getSnRef().c_str())), "RESULT");
}

TEST_F(FunctionParamPages, AReadOnlyPageMakesEveryFieldAndThePhysicalTypeReadOnly) {
    RealSelectionsInstalled real;
    // Replaces the page's factory with one that sets readOnly in a copy of the arguments, since
    // they arrive as const. registerServicePages() at the end registers the service pages again.
    registerPropertyPage("CFunctionInParamDialog", [](const PropertyPageArgs& a) -> CDialog* {
        PropertyPageArgs args = a;
        args.readOnly = true;
        return new CFunctionInParamDialog(args);
    });
    CFunctionInParamDialog* page = show<CFunctionInParamDialog>(in.object(), base.object());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isReadOnly());
    auto* physical = dynamic_cast<CPhysicalTypeDialog*>(page->m_physicalTypeFrame.getSubDialog());
    ASSERT_NE(physical, nullptr);
    EXPECT_TRUE(physical->readOnly);
    // No field opens its selection.
    const auto before = modelState();
    // The script holds no answers, so its log stays empty as long as none of the three calls opens
    // a prompt.
    PromptScript none;
    page->m_unit.selectReference();
    page->m_diagComm.selectReference();
    page->m_interface.selectReference();
    EXPECT_TRUE(none.log().empty());
    EXPECT_EQ(modelState(), before);
    manager.selectElement(nullptr, true);
    registerServicePages();
}

}  // namespace functionparamtest
