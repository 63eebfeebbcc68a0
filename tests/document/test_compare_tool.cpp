// The compare tool on two objects: its command line, and the message when it cannot start.
#include "doc_support.h"
#include "document/CompareTool.h"
#include "tests/support/compare_tool_stub.h"

using namespace doctest;
using kelmot::test::PromptScript;

namespace {

struct CompareTool : DocFixture {
    kelmot::test::CompareToolStub stub{dir() / "arguments.txt"};
    void installTool(const char* name) { stub.install(dir() / "install" / name); }
    std::vector<std::string> recorded() { return stub.recorded(); }
};

}  // namespace

TEST_F(CompareTool, ObjectsAreComparedWithEachPathAsOneArgument) {
    fs::create_directories(dir() / "my dbs");
    const fs::path path = dir() / "my dbs" / "Engine one.qyd";
    makeDatabase(path, [](ODB*, OmxKelmotDbPtr) {});
    auto doc = newDocument();
    ASSERT_TRUE(doc->OnOpenDocument(cs(path)));
    EXPECT_EQ(compareToolPath(), (dir() / "install" / "Vistrup").string());
    installTool("Vistrup");
    const CString left = u"<DiagLayerContainer::A B><BaseVariant::$(touch x)>";
    const CString right = u"<DiagLayerContainer::C>";
    compareObjectsExternally(doc->getDbManager(), left, right);
    EXPECT_EQ(recorded(), (std::vector<std::string>{"/d", path.string(), left.ToUtf8(), right.ToUtf8()}));
    EXPECT_FALSE(fs::exists(dir() / "x"));
    // The ".exe" name wins when both are there.
    installTool("Vistrup.exe");
    EXPECT_EQ(compareToolPath(), (dir() / "install" / "Vistrup.exe").string());
    fs::remove(dir() / "install" / "Vistrup.exe");
    fs::remove(dir() / "install" / "Vistrup");
    {
        PromptScript script;
        script.messageBox(u"Failed to compare the two objects!");
        compareObjectsExternally(doc->getDbManager(), left, right);
    }
    // Without a database nothing starts and nothing is said.
    compareObjectsExternally(nullptr, left, right);
    doc->closeDatabase(true, false);
}
