// Control of the runtime for tests that use the library in-process. A program that uses
// the library gets the same behaviour from the scenario file named by RYX_CPP_SCENARIO:
//
// {
//   "settings":      {"projectsPath", "tracesPath", "reportsPath", "tracing"},
//   "configuration": {"brokerUrl", "brokerUrlFile", "tracing",
//                     "portForwarding": {"enabled", "host", "sourcePort", "targetPort"}},
//   "serverConfiguration": {"startSequence", "f1Sequence", "f2Sequence",
//                           "serverAddresses": [{"ipAddress", "port"}]},
//   "featureSwitches": [{"name", "switches": [{"name", "enabled"}]}],
//   "serverVersion", "cosVersion", "hardwareType", "dpduVersions": [{"version", "kind"}],
//   "vin": "...",                                 read by the service 22 F1 90 on "UDS_CAN_D"
//   "projects": [{"name", "vehicleInformations": [{"name", "otx": [..]}],
//                 "targets": [{"name", "state", "ecu", "variant", "flashSessions": [..]}]}],
//   "portForwardings": [{"name", "ports": [..]}],
//   "remoteServers": [{"address", "ports", "enabled", "reachable", "portForwarding": {..},
//                      "portForwardings": [{"name", "ports"}]}],
//   "jobs": {"durationMs", "hang": ["service"|"quickTest"|"flash"],
//            "serviceErrors": {service: text}, "quickTestErrors": {target: text},
//            "flashErrors": {target: text}},
//   "faults": [{"call", "code", "message", "detail", "skip", "times"}],
//   "callLog": "path"                              one line per call: name, then arguments
// }
//
// Projects are also read from the projects folder: each sub-folder with a "project.json"
// of the same shape as an entry of "projects"; its sub-folders are the project's content.
// The remote servers are read again whenever the scenario file changes.
#pragma once

#include <string>
#include <vector>

namespace ryx::sim {

// Replaces the scenario (JSON text); throws std::runtime_error on bad JSON.
void loadScenarioText(const std::string& json);
void loadScenarioFile(const std::string& path);
// Keeps the calls in memory from now on (the call log file is written either way).
void recordCalls(bool on);
// Calls recorded since recording began (or the last clear), each "name\targ\targ...".
std::vector<std::string> callLog();
void clearCallLog();
std::string statusText();

}  // namespace ryx::sim
