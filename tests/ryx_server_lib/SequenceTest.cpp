// Sequences of the real server: scripts run through the client library's request on the
// diagnostic server, by a button touch through the sensor file, aborted and cancelled.
#include "ServerProcess.h"
#include "HostileClients.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <future>
#include <thread>

using namespace ryxtest;

namespace {

const std::vector<std::string> Args = {"--REST", "--non_interactive", "127.0.0.1", "0"};

std::string scenario(const Sandbox& box, const std::string& jobs, const std::string& extra = "")
{
    return R"({"callLog": ")" + box.callLogPath() + R"(", "vin": "WVWXYZ1JZXW000001",
      "projects": [
        {"name": "P1", "vehicleInformations": [{"name": "VI1", "otx": ["JobA"]}],
         "targets": [{"name": "ECU1", "flashSessions": ["S1", "S2"]}, {"name": "ECU2", "flashSessions": ["S3"]},
                     {"name": "ECU3", "state": 0}]},
        {"name": "VIN_Reader", "vehicleInformations": [{"name": "DefaultVIT"}]},
        {"name": "ABC_Car"}, {"name": "CarXYZ", "vehicleInformations": [{"name": "VI1"}]}],
      "jobs": )" + jobs + extra + "}";
}

// Call-log lines added since `from`.
std::vector<std::string> since(const Sandbox& box, std::size_t from)
{
    auto all = box.calls();
    return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
}

bool has(const std::vector<std::string>& calls, const std::string& line)
{
    return std::find(calls.begin(), calls.end(), line) != calls.end();
}

std::size_t count(const std::vector<std::string>& calls, const std::string& prefix)
{
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

const std::string Green = "0,255,0", Red = "255,0,0", Blue = "0,0,255", White = "255,255,255";

}  // namespace

TEST(Sequences, ScriptsRunTheirActionsAndReportFailures)
{
    Sandbox box;
    box.writeScenario(scenario(box, R"({"durationMs": 20, "serviceErrors": {"BadJob": "job failed"},
        "quickTestErrors": {"ECU_BAD": "no answer"}, "flashErrors": {"ECU2": "flash broke|server said no"}})"));
    box.writeScript("ok.json", R"({"type": 400, "resultLight": true, "actions": [
        {"type": 403, "projectName": "P1", "vehicleInformation": "VI1"},
        {"type": 999},
        {"type": 402, "serviceName": "JobA"}]})");
    box.writeScript("nolight.json", R"({"type": 400, "actions": [{"type": 403, "projectName": "P1",
        "vehicleInformation": "VI1", "connect": true}]})");
    box.writeScript("broken.json", R"({"type": 400, "actions": [{"type": 403, "projectName": "P1")");
    box.writeScript("wrongkind.json", R"({"type": 400, "resultLight": true, "actions": [{"type": 418, "steps": 5}]})");
    box.writeScript("notascript.json", R"({"type": 7, "resultLight": true})");
    box.writeScript("badjob.json", R"({"type": 400, "resultLight": true, "actions": [
        {"type": 402, "serviceName": "BadJob"}, {"type": 402, "serviceName": "JobA"}]})");
    box.writeScript("flash.json", R"({"type": 400, "resultLight": true, "actions": [
        {"type": 403, "projectName": "P1", "vehicleInformation": "VI1"},
        {"type": 421, "targetNames": ["ECU2", "ECU1"]},
        {"type": 402, "serviceName": "JobA"}]})");
    box.writeScript("unknownstep.json", R"({"type": 400, "resultLight": true, "actions": [
        {"type": 403, "projectName": "P1", "vehicleInformation": "VI1"},
        {"type": 418, "targetNames": ["ECU1"], "steps": ["CurrentDtcs", "ClearAll"]}]})");
    box.writeScript("quicktest.json", R"({"type": 400, "resultLight": true, "actions": [
        {"type": 403, "projectName": "P1", "vehicleInformation": "VI1"},
        {"type": 418, "targetNames": ["ECU1"], "targetFilters": [{"name": "F", "kind": 3}],
         "preparationService": {"target": "ECU1", "service": "Session"},
         "dtcStatus": ["Pending", "Confirmed"], "dtcReadOption1": true, "steps": ["CurrentDtcs", "ClearErrors"],
         "testType": "SWT_Final",
         "vehicleReport": {"reportName": "R1", "text1": "a", "text2": "b", "scope": "All"}}]})");
    box.writeScript("badquicktest.json", R"({"type": 400, "resultLight": true, "actions": [
        {"type": 403, "projectName": "P1", "vehicleInformation": "VI1"},
        {"type": 418, "targetNames": ["ECU_BAD"], "vehicleReport": {"reportName": "R2"}}]})");
    box.writeScript("auto.json", R"({"type": 400, "resultLight": true, "actions": [
        {"type": 403, "projectName": "AUTO_SELECT", "vehicleInformation": "VI1"}]})");
    box.writeScript("unlock.json", R"({"type": 400, "resultLight": true, "actions": [
        {"type": 439, "unlockService": {"target": "ECU1", "service": "Unlock"}},
        {"type": 439, "unlockService": {"target": "ECU1", "service": "Unlock"}},
        {"type": 403, "projectName": ""}]})");
    writeFile(box.path("elsewhere/byPath.json"), R"({"type": 400, "resultLight": true, "actions": [
        {"type": 403, "projectName": "CarXYZ", "vehicleInformation": "VI1"}]})");

    ServerProcess server(box, Args);
    int diag = server.diagPort();
    ASSERT_GT(diag, 0) << server.output();
    ASSERT_GT(server.restPort(), 0) << server.output();

    struct Case {
        std::string script, led;
        std::vector<std::string> present, absent;
    } cases[] = {
        {"ok.json", Green,
         {"selectProject\tP1", "selectVehicleInformation\tVI1", "identifyVehicle\t", "executeService\t#OTX\tJobA",
          "setStatusText\tRunning sequence: ok.json", "setStatusText\tIdle"},
         {}},
        {"nolight.json", Blue, {"connectVehicle"}, {"identifyVehicle\t"}},
        // A script that cannot be read counts as failed: the red light; the status is idle again.
        {"broken.json", Red, {"setStatusText\tIdle"}, {"selectProject\tP1", "setStatusText\tSequence failed"}},
        {"wrongkind.json", Red, {}, {"performQuickTest"}},
        {"notascript.json", Red, {}, {}},
        {"badjob.json", Red, {"executeService\t#OTX\tBadJob", "setStatusText\tIdle"},
         {"executeService\t#OTX\tJobA", "setStatusText\tSequence failed"}},
        {"flash.json", Red,
         {"executeFlashSessions\tECU2\tS3", "executeFlashSessions\tECU1\tS1,S2",
          "setStatusText\tFlashing aborted due to flashjob error: flash broke VCIServerError: server said no"},
         {"executeService\t#OTX\tJobA"}},
        {"unknownstep.json", Red, {"selectProject\tP1"}, {"performQuickTest", "startService"}},
        {"quicktest.json", Green,
         {"startService\tECU1\tSession", "setTargetFilters\tF/3",
          "performQuickTest\tECU1,ECU1,ECU2\tsteps=35 dtcMask=12 options=true,false testTypes=2",
          "createVehicleReport\tR1\t3\ta,b,1", "stopService\t"},
         {}},
        {"badquicktest.json", Red, {"performQuickTest\tECU_BAD", "createVehicleReport\tR2\t1"}, {}},
        {"auto.json", Green,
         {"selectProject\tVIN_Reader", "selectVehicleInformation\tDefaultVIT", "executeServiceSync\tUDS_CAN_D\tHexService",
          "selectProject\tCarXYZ"},
         {"selectProject\tABC_Car"}},
        {"unlock.json", Green, {"startService\tECU1\tUnlock", "stopService\t", "selectProject\t"}, {}},
        // A request from outside names a script of the scripts folder only.
        {box.path("elsewhere/byPath.json"), Red, {}, {"selectProject\tCarXYZ"}},
        {"../elsewhere/byPath.json", Red, {}, {"selectProject\tCarXYZ"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        writeFile(box.path("device/sys/class/leds/2.red/brightness"), "7");
        auto from = box.calls().size();
        EXPECT_EQ(diagCommand(diag, "RUN " + c.script), "HANDLED");
        auto calls = since(box, from);
        EXPECT_EQ(box.led(), c.led);
        for (const auto& p : c.present)
            EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [&](const std::string& l) { return l.rfind(p, 0) == 0; }))
                << "missing " << p;
        for (const auto& a : c.absent)
            EXPECT_FALSE(std::any_of(calls.begin(), calls.end(), [&](const std::string& l) { return l.rfind(a, 0) == 0; }))
                << "unexpected " << a;
        if (c.script == "unlock.json")
            EXPECT_EQ(count(calls, "startService"), 1u);
        if (c.script == "unknownstep.json")
            EXPECT_TRUE(server.waitFor("Unknown quick-test step: ClearAll"));
        if (c.script == "flash.json") {
            // The first target's failed job is shown, then the second target is flashed all the same.
            auto starts = [&](const std::string& p) {
                return std::find_if(calls.begin(), calls.end(), [&](const std::string& l) { return l.rfind(p, 0) == 0; });
            };
            EXPECT_LT(starts("setStatusText\tFlashing aborted due to flashjob error: flash broke"),
                      starts("executeFlashSessions\tECU1"));
        }
    }

    // A script that is not there touches neither the LED nor the status.
    writeFile(box.path("device/sys/class/leds/2.red/brightness"), "7");
    auto from = box.calls().size();
    EXPECT_EQ(diagCommand(diag, "RUN missing.json"), "HANDLED");
    EXPECT_TRUE(server.waitFor("File not found: " + box.path("config/RyxServerScripts/missing.json")));
    EXPECT_EQ(box.led(), "7,0,0");  // as the refused script before left it
    EXPECT_FALSE(has(since(box, from), "setStatusText\tIdle"));
}

TEST(Sequences, ButtonTouchRunsItsSequenceAndAbortCancelsTheJob)
{
    Sandbox box;
    // A job far longer than the client waits: only a cancel ends it in time.
    box.writeScenario(scenario(box, R"({"durationMs": 30000})",
                               R"(, "serverConfiguration": {"f2Sequence": "../outside.json"})"));
    box.writeScript("long.json", R"({"type": 400, "resultLight": true, "actions": [
        {"type": 403, "projectName": "P1", "vehicleInformation": "VI1"},
        {"type": 402, "serviceName": "JobA"},
        {"type": 403, "projectName": "CarXYZ", "vehicleInformation": "VI1"}]})");
    writeFile(box.path("config/outside.json"), R"({"type": 400, "resultLight": true, "actions": [
        {"type": 403, "projectName": "CarXYZ"}]})");
    box.setSensor(1, 1000);
    box.setSensor(2, 1000);
    // The information trace on the error stream: the watches say when they stop and start.
    ServerProcess server(box, Args, {{"BRAMKIT_TRACE", "3"}});
    int port = server.restPort();
    ASSERT_GT(port, 0) << server.output();
    ASSERT_TRUE(server.waitFor("Press F2 to run sequence: ../outside.json"));
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(15, 0);

    auto r = client.Put("/ryx/v1/scripts/F1", R"({"script":"long.json"})", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // Both watches run again: F1 with the new script, F2 with the one it had.
    for (const char* line : {"-> wait to stop F2 thread", "-> start stop F2 thread", "-> start F1 script thread",
                             "-> start F2 script thread"})
        EXPECT_TRUE(server.waitFor(line, 3000ms)) << line << "\n" << server.output();
    std::this_thread::sleep_for(2400ms);  // the baseline fills: 10 readings
    box.setSensor(1, 3999);               // below the threshold of 4000
    std::this_thread::sleep_for(600ms);
    EXPECT_TRUE(box.callsOf("executeService").empty());
    box.setSensor(1, 5000);
    ASSERT_TRUE(waitUntil([&] { return !box.callsOf("executeService").empty(); }, 6000ms)) << server.output();
    box.setSensor(1, 1000);
    EXPECT_EQ(box.led(), Blue);

    r = client.Put("/ryx/v1/sequence/abort", "", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, R"({"status":"OK"})");
    EXPECT_EQ(box.callsOf("cancelJobs").size(), 1u);
    // The sequence goes on with its next action after the aborted job and ends well.
    ASSERT_TRUE(waitUntil([&] { return !box.callsOf("selectProject\tCarXYZ").empty(); }, 3000ms)) << server.output();
    EXPECT_TRUE(waitUntil([&] { return box.led() == Green; }, 2000ms)) << box.led();

    // F2's name leads out of the scripts folder: refused, never opened.
    box.setSensor(2, 9000);
    EXPECT_TRUE(server.waitFor("Refused script name: ../outside.json", 6000ms)) << server.output();
    box.setSensor(2, 1000);
    EXPECT_TRUE(waitUntil([&] { return box.led() == Red; }, 1000ms)) << box.led();
    EXPECT_EQ(box.callsOf("selectProject\tCarXYZ").size(), 1u);

    // Stopping while a button's sequence waits for its job: the watch ends after it.
    box.setSensor(1, 9000);
    ASSERT_TRUE(waitUntil([&] { return box.callsOf("executeService").size() == 2; }, 9000ms)) << server.output();
    r = client.Put("/ryx/v1/stop", "", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(server.waitExit(10000ms), std::optional<int>(0)) << server.output();
    EXPECT_EQ(box.led(), White);
    EXPECT_EQ(box.callsOf("selectProject\tCarXYZ").size(), 1u);  // the rest of that sequence is skipped
    for (const char* line : {"-> wait to stop F1 thread", "-> start stop F1 thread"})
        EXPECT_NE(server.output().find(line), std::string::npos) << line << "\n" << server.output();
}

// A button pressed while a diagnostic client's sequence runs waits its turn, however long that
// sequence takes: only a diagnostic client is told that another one runs.
TEST(Sequences, AButtonPressedWhileAClientsSequenceRunsWaitsItsTurn)
{
    Sandbox box;
    box.writeScenario(scenario(box, R"({"durationMs": 12000})"));
    box.writeScript("long.json", R"({"type": 400, "resultLight": true, "actions": [
        {"type": 403, "projectName": "P1", "vehicleInformation": "VI1"},
        {"type": 402, "serviceName": "JobA"}]})");
    box.setSensor(1, 1000);
    box.setSensor(2, 1000);
    ServerProcess server(box, Args);
    int port = server.restPort();
    ASSERT_GT(port, 0) << server.output();
    int diag = server.diagPort();
    ASSERT_GT(diag, 0) << server.output();
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(15, 0);
    auto r = client.Put("/ryx/v1/scripts/F1", R"({"script":"long.json"})", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    std::this_thread::sleep_for(2400ms);  // the baseline fills: 10 readings

    auto run = std::async(std::launch::async, [diag] { return diagCommand(diag, "RUN long.json", 30000ms); });
    ASSERT_TRUE(waitUntil([&] { return box.callsOf("executeService").size() == 1; }, 5000ms)) << server.output();
    // Held for more than ten readings: a touch.
    box.setSensor(1, 5000);
    std::this_thread::sleep_for(3000ms);
    box.setSensor(1, 1000);
    EXPECT_EQ(run.get(), "HANDLED");
    // The button's sequence runs once the client's has ended, more than 5 s after the touch.
    EXPECT_TRUE(waitUntil([&] { return box.callsOf("executeService").size() == 2; }, 3000ms)) << server.output();
    EXPECT_EQ(server.output().find("Another sequence runs"), std::string::npos) << server.output();
}

// An exception that quotes an address with its token: the console line names the address with
// the token masked.
TEST(Sequences, AnExceptionsAddressIsMaskedOnTheConsole)
{
    Sandbox box;
    box.writeScenario(scenario(box, R"({"durationMs": 100})",
                               R"(, "faults": [{"call": "performQuickTest", "code": 7,
                                   "message": "no broker at wss://svc:s3cr3t@broker.invalid/b"}])"));
    box.writeScript("throws.json", R"({"type": 400, "resultLight": true, "actions": [
        {"type": 403, "projectName": "P1", "vehicleInformation": "VI1"},
        {"type": 418, "targetNames": ["ECU1"]}]})");
    ServerProcess server(box, Args);
    int diag = server.diagPort();
    ASSERT_GT(diag, 0) << server.output();
    EXPECT_EQ(diagCommand(diag, "RUN throws.json"), "HANDLED");
    EXPECT_TRUE(server.waitFor("Exception caught: no broker at wss://svc:***@broker.invalid/b code: 7")) << server.output();
    EXPECT_EQ(server.output().find("s3cr3t"), std::string::npos) << server.output();
}

TEST(Sequences, HangingJobsLeaveCancelAndAbortBounded)
{
    Sandbox box;
    box.writeScenario(scenario(box, R"({"durationMs": 1500, "hang": ["flash"]})",
                               R"(, "faults": [{"call": "performQuickTest", "code": 5, "message": "no tester"}])"));
    box.writeScript("throws.json", R"({"type": 400, "resultLight": true, "actions": [
        {"type": 403, "projectName": "P1", "vehicleInformation": "VI1"},
        {"type": 418, "targetNames": ["ECU1"]}]})");
    box.writeScript("long.json", R"({"type": 400, "resultLight": true, "actions": [
        {"type": 403, "projectName": "P1", "vehicleInformation": "VI1"},
        {"type": 402, "serviceName": "JobA"},
        {"type": 403, "projectName": "CarXYZ", "vehicleInformation": "VI1"}]})");
    box.writeScript("hang.json", R"({"type": 400, "resultLight": true, "actions": [
        {"type": 403, "projectName": "P1", "vehicleInformation": "VI1"},
        {"type": 421, "targetNames": ["ECU1"]},
        {"type": 403, "projectName": "CarXYZ", "vehicleInformation": "VI1"}]})");
    ServerProcess server(box, Args, {{"RYX_SERVER_JOB_WAIT_MS", "500"}});
    int diag = server.diagPort();
    int port = server.restPort();
    ASSERT_GT(port, 0) << server.output();
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(15, 0);

    // A job whose start throws fails its sequence and is not waited for later: the abort
    // of the next sequence's job finds nothing left over.
    EXPECT_EQ(diagCommand(diag, "RUN throws.json"), "HANDLED");
    EXPECT_EQ(box.led(), Red);
    EXPECT_TRUE(server.waitFor("Exception caught: no tester code: 5"));
    auto run = std::async(std::launch::async, [&] { return diagCommand(diag, "RUN long.json", 20000ms); });
    ASSERT_TRUE(waitUntil([&] { return !box.callsOf("executeService").empty(); }, 3000ms));
    auto r = client.Put("/ryx/v1/sequence/abort", "", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    ASSERT_EQ(run.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(run.get(), "HANDLED");
    EXPECT_EQ(box.led(), Green);
    EXPECT_EQ(box.callsOf("selectProject\tCarXYZ").size(), 1u);
    EXPECT_EQ(server.output().find("left running"), std::string::npos) << server.output();

    // A job that never ends: the abort gives up on it after its limit and the sequence
    // ends as failed instead of waiting for ever.
    run = std::async(std::launch::async, [&] { return diagCommand(diag, "RUN hang.json", 20000ms); });
    ASSERT_TRUE(waitUntil([&] { return !box.callsOf("executeFlashSessions").empty(); }, 3000ms));
    r = client.Put("/ryx/v1/sequence/abort", "", "application/json");
    ASSERT_TRUE(r);  // answered at all: the job never ends
    EXPECT_EQ(r->status, 200);
    ASSERT_EQ(run.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(run.get(), "HANDLED");
    EXPECT_EQ(box.led(), Red);
    EXPECT_TRUE(server.waitFor("did not end; it is left running")) << server.output();
    EXPECT_EQ(box.callsOf("selectProject\tCarXYZ").size(), 1u);

    // Cancel from the library while a sequence hangs: bounded as well.
    run = std::async(std::launch::async, [&] { return diagCommand(diag, "RUN hang.json", 20000ms); });
    ASSERT_TRUE(waitUntil([&] { return box.callsOf("executeFlashSessions").size() == 2; }, 3000ms));
    EXPECT_EQ(diagCommand(diag, "CANCEL"), "HANDLED");
    ASSERT_EQ(run.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(box.callsOf("selectProject\tCarXYZ").size(), 1u);  // the rest of the sequence is skipped

    r = client.Put("/ryx/v1/stop", "", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(server.waitExit(10000ms), std::optional<int>(0)) << server.output();
}

TEST(Sequences, ExceptionInAButtonSequenceIsReportedAndTheServerGoesOn)
{
    Sandbox box;
    box.writeScenario(scenario(box, R"({"durationMs": 20})",
                               R"(, "serverConfiguration": {"f1Sequence": "flash.json"},
                                  "faults": [{"call": "getProjectContent", "code": -9, "message": "content gone"}])"));
    box.writeScript("flash.json", R"({"type": 400, "resultLight": true, "actions": [
        {"type": 403, "projectName": "P1", "vehicleInformation": "VI1"},
        {"type": 421, "targetNames": ["ECU1"]}]})");
    box.setSensor(1, 100);
    ServerProcess server(box, Args);
    int port = server.restPort();
    ASSERT_GT(port, 0) << server.output();
    std::this_thread::sleep_for(2300ms);
    box.setSensor(1, 8000);
    EXPECT_TRUE(server.waitFor("Exception caught: content gone code: -9", 6000ms)) << server.output();
    box.setSensor(1, 100);
    EXPECT_TRUE(waitUntil([&] { return box.led() == Red; }, 1000ms)) << box.led();
    httplib::Client client("127.0.0.1", port);
    auto r = client.Get("/ryx/v1/health");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

// The flash hand-over takes the selected files of the project's "flashdata" folder that are flash
// data or their ODX descriptions (".odx", ".odx-f"), in folder order, and nothing else.
TEST(Sequences, FlashingHandsOverTheFlashDataFilesOfTheProject)
{
    Sandbox box;
    writeFile(box.path("projects/Flashy/project.json"),
              R"({"vehicleInformations": [{"name": "VI"}], "targets": [{"name": "ECU1", "flashSessions": ["S1"]}]})");
    for (const char* name : {"a.hex", "b.odx-f", "c.odx", "d.s19", "e.txt", "f.pdx", "g.qyd"})
        writeFile(box.path(std::string("projects/Flashy/flashdata/") + name), "x");
    writeFile(box.path("projects/Flashy/other/h.hex"), "x");
    box.writeScenario(scenario(box, R"({"durationMs": 20})",
                               R"(, "settings": {"projectsPath": ")" + box.path("projects") + R"("})"));
    box.writeScript("flash.json", R"({"type": 400, "resultLight": true, "actions": [
        {"type": 403, "projectName": "Flashy", "vehicleInformation": "VI"},
        {"type": 421, "targetNames": ["ECU1"]}]})");
    ServerProcess server(box, Args);
    int diag = server.diagPort();
    ASSERT_GT(diag, 0) << server.output();
    EXPECT_EQ(diagCommand(diag, "RUN flash.json"), "HANDLED");
    const auto calls = box.callsOf("importFlashFiles");
    ASSERT_EQ(calls.size(), 1u) << server.output();
    const std::string dir = box.path("projects/Flashy/flashdata/");
    EXPECT_EQ(calls[0], "importFlashFiles\t" + dir + "a.hex," + dir + "b.odx-f," + dir + "c.odx," + dir + "d.s19");
    EXPECT_EQ(box.callsOf("executeFlashSessions").size(), 1u);
}

TEST(Sequences, StopWhileAJobHangsEndsTheProcess)
{
    Sandbox box;
    box.writeScenario(scenario(box, R"({"durationMs": 100, "hang": ["flash"]})"));
    box.writeScript("hang.json", R"({"type": 400, "resultLight": true, "actions": [
        {"type": 403, "projectName": "P1", "vehicleInformation": "VI1"},
        {"type": 421, "targetNames": ["ECU1"]}]})");
    ServerProcess server(box, Args);
    int diag = server.diagPort();
    int port = server.restPort();
    ASSERT_GT(port, 0) << server.output();
    auto run = std::async(std::launch::async, [&] { return diagCommand(diag, "RUN hang.json", 20000ms); });
    ASSERT_TRUE(waitUntil([&] { return !box.callsOf("executeFlashSessions").empty(); }, 5000ms)) << server.output();

    httplib::Client client("127.0.0.1", port);
    auto r = client.Put("/ryx/v1/stop", "", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, R"({"status":"OK"})");
    // Whatever the job does, the process ends, and says what it left behind.
    EXPECT_EQ(server.waitExit(5000ms), std::optional<int>(0)) << server.output();
    EXPECT_NE(server.output().find("did not end; it is left running"), std::string::npos) << server.output();
    run.wait();
}

// A button's script changed over REST in a loop, beside another client's cancel, abort or stop
// in a loop: every change is answered, and the server goes on serving (or, stopped, ends as a
// stop does).
TEST(Sequences, ButtonChangesBesideCancelAbortAndStopLeaveTheServerServing)
{
    using Beside = std::function<std::function<bool()>(int rest, int diag)>;
    const Beside diagCancel = [](int, int diag) {
        auto client = std::make_shared<DiagClient>(diag);
        return [client] { return client->ask("CANCEL") == "HANDLED"; };
    };
    const Beside abort = [](int rest, int) {
        auto client = std::make_shared<httplib::Client>("127.0.0.1", rest);
        client->set_read_timeout(15, 0);
        return [client] {
            auto r = client->Put("/ryx/v1/sequence/abort", "", "application/json");
            return r && r->status == 200;
        };
    };
    const Beside stop = [](int rest, int) {
        return [rest] {
            std::this_thread::sleep_for(1s);  // a second of changes first
            httplib::Client client("127.0.0.1", rest);
            auto r = client.Put("/ryx/v1/stop", "", "application/json");
            EXPECT_TRUE(r && r->status == 200);
            return false;
        };
    };
    struct Case {
        const char* what;
        std::string button;
        Beside beside;
        bool stops = false;
    } cases[] = {
        {"F1 change beside diagnostic CANCEL", "F1", diagCancel},
        {"F2 change beside diagnostic CANCEL", "F2", diagCancel},
        {"F1 change beside abort", "F1", abort},
        {"F1 change beside stop", "F1", stop, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox box;
        box.writeScenario(scenario(box, R"({"durationMs": 50})",
                                   R"(, "serverConfiguration": {"f1Sequence": "long.json", "f2Sequence": "long.json"})"));
        box.writeScript("long.json", R"({"type": 400, "resultLight": true, "actions": [
            {"type": 403, "projectName": "P1", "vehicleInformation": "VI1"}, {"type": 402, "serviceName": "JobA"}]})");
        // Sensors that read, so that each watch runs until it is stopped.
        box.setSensor(1, 1000);
        box.setSensor(2, 1000);
        ServerProcess server(box, Args);
        int rest = server.restPort();
        ASSERT_GT(rest, 0) << server.output();
        int diag = server.diagPort();
        ASSERT_GT(diag, 0) << server.output();
        ASSERT_TRUE(server.waitFor("Press F2 to run sequence: long.json")) << server.output();

        auto run = buttonChangesBeside(rest, c.button, "long.json", c.beside(rest, diag), 3s);
        if (c.stops) {
            EXPECT_EQ(server.waitExit(5000ms), std::optional<int>(0)) << server.output().substr(0, 4000);
            EXPECT_NE(server.output().find("Shutting down ryx_server"), std::string::npos) << server.output();
            continue;
        }
        EXPECT_GT(run.changed, 0);
        EXPECT_EQ(run.failed, 0) << server.output().substr(0, 4000);
        EXPECT_GT(run.besides, 0);
        ASSERT_FALSE(server.waitExit(0ms)) << "the server ended\n" << server.output().substr(0, 4000);
        httplib::Client client("127.0.0.1", rest);
        client.set_read_timeout(15, 0);
        auto r = client.Put("/ryx/v1/scripts/F1", R"({"script":"long.json"})", "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(diagCommand(diag, "PING"), "PONG");
    }
}
