/*
 * Runs the layer check on the project's own tree, where nothing may be found, and on a small
 * fixture tree with known violations, then reads an order file written on the spot. The fixture
 * test shows that the check can fail, which a pass on the real tree alone would not.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "LayerCheck.h"
#include "tests/support/testdata.h"

namespace fs = std::filesystem;

namespace {

std::string report(const std::vector<layers::Violation>& found) {
    std::string text;
    for (const auto& v : found) text += v.text() + "\n";
    return text;
}

}  // namespace

TEST(Layering, EveryIncludeOfTheTreePointsDown) {
    const fs::path root = kelmot::test::sourceDir();
    const layers::Order order = layers::readOrder(root / "layers.txt");
    ASSERT_TRUE(order.errors.empty()) << order.errors.front();
    // folderOf compares strings alone, so the header need not exist; this shows that the order
    // names its folder.
    ASSERT_NE(order.folderOf("hub/DbManager.h"), nullptr);
    const auto found = layers::checkTree(root, order);
    EXPECT_TRUE(found.empty()) << report(found);
}

TEST(Layering, IncludesUpwardIntoAnUnnamedFolderOrAcrossTheApartOnesFailWithFileLineAndBothFolders) {
    const fs::path root = kelmot::test::sourceDir() / "tests/layering/fixture";
    const layers::Order order = layers::readOrder(root / "layers.txt");
    ASSERT_TRUE(order.errors.empty());
    const auto found = layers::checkTree(root, order);
    const struct {
        const char* text;
    } expected[] = {
        {"high/High.cpp:2: includes \"stray/Stray.h\" of 'stray' from 'high': the order does not name the header's folder"},
        {"low/Low.h:4: includes \"high/High.h\" of 'high' from 'low': the order puts 'high' above 'low'"},
        {"server/Server.cpp:2: includes \"low/Low.h\" of 'low' from 'server': the two stand apart from each other"},
    };
    // Stops the test on a wrong count, since the loop and found[1] below index by position.
    ASSERT_EQ(found.size(), std::size(expected)) << report(found);
    for (size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i].text(), expected[i].text);
    EXPECT_EQ(found[1].file, "low/Low.h");
    EXPECT_EQ(found[1].line, 4);
    EXPECT_EQ(found[1].fromFolder, "low");
    EXPECT_EQ(found[1].toFolder, "high");
}

TEST(Layering, TheOrderFileNamesEachFolderOnceAndMarksTheFoldersApart) {
    const fs::path file = fs::temp_directory_path() / "kelmot_layering_order.txt";
    {
        // The inner block closes the stream, so the whole text is written before readOrder opens
        // the file.
        std::ofstream out(file);
        out << "# lowest first\nplatform\nhub   # the hub\ndialogs/services/\napart server\noutside tests\n"
               "hub\nthree words here\n";
    }
    const layers::Order order = layers::readOrder(file);
    fs::remove(file);
    // The second "hub" and the line of three words add no folder; the other five lines after the
    // comment do.
    ASSERT_EQ(order.folders.size(), 5u);
    EXPECT_EQ(order.folders[2].path, "dialogs/services");
    EXPECT_EQ(order.folders[3].kind, layers::Folder::Apart);
    EXPECT_EQ(order.folders[4].kind, layers::Folder::Outside);
    ASSERT_EQ(order.errors.size(), 2u);
    EXPECT_NE(order.errors[0].find(":7:"), std::string::npos) << order.errors[0];
    EXPECT_NE(order.errors[1].find(":8:"), std::string::npos) << order.errors[1];
    EXPECT_EQ(order.folderOf("dialogs/services/resources/resource.h"), &order.folders[2]);
    EXPECT_EQ(order.folderOf("dialogs/admin/AtomDocuDlg.h"), nullptr);
}
