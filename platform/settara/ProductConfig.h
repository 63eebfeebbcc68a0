// The product configuration of an installation: which product this is, the programs it hands
// over to, and the crash reporter's settings. It is read from "JqvConfig.txt" in the default
// configuration folder, one "key = value" a line ('#' starts a comment):
//   product = JQV Kelmot                    (required)
//   odx201.program = /opt/jqv/kelmot201     (the ODX 2.0.1 edition; optional)
//   crashreport.recipient = someone@example.com
//   crashreport.minidump = 0
// A missing file, a line without "=", an unknown key or a minidump type that is no number make
// the configuration unreadable.
#pragma once

#include <map>
#include <string>

namespace Settara {

class CfxProgramEntry {
public:
    std::u16string programPath;
};

class CfxInstallationConfig {
public:
    // The crash reports' recipient; empty when the file names none.
    std::u16string getCrashReportRecipient() const { return crashReportRecipient; }
    std::u16string crashReportRecipient;
};

class CfxCrashRptConfig {
public:
    int getMinidumpType() const { return minidumpType; }
    int minidumpType = 0;
};

class CfxJqvConfig {
public:
    std::u16string productName;
    // Entries by name; "Odx201Edition" is the ODX 2.0.1 edition.
    std::map<std::u16string, CfxProgramEntry> programs;
    CfxInstallationConfig installation;
    CfxCrashRptConfig crashRpt;
    // Null when there is no entry of that name.
    const CfxProgramEntry* getProgramEntry(const std::u16string& name) const;
};

// The configuration as read now from the default configuration folder (Bramkit's
// SystemInformation::getDefaultConfigPath); null when it is missing or unreadable. The object
// stays valid until the next call.
CfxJqvConfig* getJqvConfig();
// The same, from a file of that path.
bool readJqvConfig(const std::string& path, CfxJqvConfig& config, std::string* error = nullptr);
// Null when there is no configuration.
const CfxInstallationConfig* getInstallationConfig();
const CfxCrashRptConfig* getCrashRptConfig();

inline constexpr const char* kJqvConfigFileName = "JqvConfig.txt";
inline constexpr const char16_t* kOdx201Edition = u"Odx201Edition";

}  // namespace Settara
