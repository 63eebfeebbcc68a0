#include "platform/settara/Settara.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace Settara;

namespace {

std::string write(const std::string& text)
{
    static int n = 0;
    auto p = std::filesystem::temp_directory_path() /
             ("settara_test." + std::to_string(::getpid()) + "." + std::to_string(n++) + ".json");
    std::ofstream(p) << text;
    return p.string();
}

}  // namespace

TEST(ConfigBase, ReadsAServerScript)
{
    auto doc = createConfigBase();
    std::string path = write(R"({"type": 400, "resultLight": true, "actions": [
        {"type": 403, "projectName": "P\u00e4", "vehicleInformation": "VI", "connect": true},
        {"type": 402},
        {"type": 402, "serviceName": ""},
        {"type": 418, "targetNames": ["A"], "targetFilters": [{"name": "F", "kind": 255}],
         "preparationService": {"target": "T", "service": "S"}, "steps": ["CurrentDtcs"],
         "dtcReadOption2": false, "testType": "Tool", "vehicleReport": {"reportName": "R", "scope": "In"}},
        {"type": 421, "targetNames": ["B", "C"]},
        {"type": 439, "unlockService": {"target": "T", "service": "U"}},
        {"type": 77}]})");
    ASSERT_TRUE(doc->load(path, 0, 0)) << doc->lastError();
    auto script = sptr_cast<CfxRyxServerScript>(doc->getRoot());
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->getResultLight());
    ASSERT_EQ(script->getActionCount(), 7u);
    auto select = sptr_cast<CfxSelectAction>(script->getAction(0));
    ASSERT_TRUE(select);
    EXPECT_EQ(select->projectName, u"P\u00e4");
    EXPECT_TRUE(select->connect);
    EXPECT_FALSE(sptr_cast<CfxExecuteAction>(script->getAction(1))->hasServiceName());
    EXPECT_TRUE(sptr_cast<CfxExecuteAction>(script->getAction(2))->hasServiceName());
    auto qt = sptr_cast<CfxQuicktestAction>(script->getAction(3));
    ASSERT_TRUE(qt);
    EXPECT_EQ(qt->targetFilters.at(0).kind, 255);
    EXPECT_TRUE(qt->hasPreparationService);
    EXPECT_FALSE(qt->hasFirstDtcReadOption);
    EXPECT_TRUE(qt->hasSecondDtcReadOption);
    EXPECT_TRUE(qt->hasTestType);
    EXPECT_EQ(qt->vehicleReport.scopeName, u"In");
    EXPECT_FALSE(sptr_cast<CfxSelectAction>(script->getAction(4)));
    EXPECT_EQ(sptr_cast<CfxFlashingAction>(script->getAction(4))->targetNames.size(), 2u);
    EXPECT_EQ(sptr_cast<CfxUnlockAction>(script->getAction(5))->unlockService.serviceName, u"U");
    EXPECT_EQ(script->getAction(6)->getTypeId(), 77);
    doc->close();
    EXPECT_FALSE(doc->getRoot());
    std::filesystem::remove(path);
}

TEST(ConfigBase, RefusesDocumentsItCannotRead)
{
    const char* bad[] = {
        "", "{", "[]", R"({"actions": []})", R"({"type": 400, "actions": {}})", R"({"type": 400, "resultLight": 1})",
        R"({"type": 400, "actions": [1]})", R"({"type": 400, "actions": [{"type": "402"}]})",
        R"({"type": 400, "actions": [{"type": 418, "steps": "CurrentDtcs"}]})",
        R"({"type": 400, "actions": [{"type": 418, "targetFilters": [{"kind": 256}]}]})",
        R"({"type": 400, "actions": [{"type": 403, "projectName": 5}]})",
        "{\"type\": 400, \"actions\": [{\"type\": 403, \"projectName\": \"\xFF\"}]}",
    };
    for (const char* text : bad) {
        auto doc = createConfigBase();
        std::string path = write(text);
        EXPECT_FALSE(doc->load(path, 0, 0)) << text;
        EXPECT_FALSE(doc->getRoot());
        EXPECT_FALSE(doc->lastError().empty());
        std::filesystem::remove(path);
    }
    EXPECT_FALSE(createConfigBase()->load("/nonexistent/x.json", 0, 0));
    // Another root type loads, but is no server script.
    auto doc = createConfigBase();
    std::string path = write(R"({"type": 12})");
    ASSERT_TRUE(doc->load(path, 0, 0));
    EXPECT_FALSE(sptr_cast<CfxRyxServerScript>(doc->getRoot()));
    std::filesystem::remove(path);
}
