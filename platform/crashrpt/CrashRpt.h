// The crash reporter: once installed, a crash of the process (SIGSEGV, SIGABRT, SIGFPE, SIGBUS,
// or an exception nobody caught) writes a short report into a folder under the user's data
// folder ($XDG_DATA_HOME/kelmot/CrashReports, else ~/.local/share/kelmot/CrashReports) and
// the process ends as it would have. Nothing is sent anywhere; screenshots are not taken.
#pragma once

#include <string>

// Delivery priorities: a negative value means "never".
constexpr int CR_NEGATIVE_PRIORITY = -1;
constexpr unsigned CR_INST_ALL_POSSIBLE_HANDLERS = 0x1FFF, CR_INST_HTTP_BINARY_ENCODING = 0x4000,
                   CR_INST_ALLOW_ATTACH_MORE_FILES = 0x400000, CR_INST_AUTO_THREAD_HANDLERS = 0x800000;
constexpr unsigned CR_AS_PROCESS_WINDOWS = 0x2, CR_AS_USE_JPEG_FORMAT = 0x8, CR_AS_ALLOW_DELETE = 0x10;

// What the program tells the reporter; the reporter keeps a copy.
struct CR_INSTALL_INFO {
    std::u16string pszAppName;
    std::u16string pszAppVersion;
    std::u16string pszEmailTo;
    std::u16string pszEmailSubject;
    int uPriorities[3] = {0, 0, 0};  // HTTP, SMTP, Simple MAPI
    unsigned dwFlags = 0;
    int uMiniDumpType = 0;
    std::u16string pszPrivacyPolicyURL;
    std::u16string pszHelpLink;
    std::u16string pszLangFilePath;
};

// 0 on success; the handlers are then installed for the whole process.
int crInstall(const CR_INSTALL_INFO* info);
// 0 on success; the previous handlers are back.
int crUninstall();
// The text of the last failure (the buffer's size in characters, with the terminating zero);
// the length written.
int crGetLastErrorMsg(char16_t* buffer, unsigned size);
// Screenshots are not supported: always fails with a last error saying so.
int crAddScreenshot2(unsigned flags, int jpegQuality);
// A name and value written into every report.
int crAddProperty(const std::u16string& name, const std::u16string& value);

namespace crashrpt {
// The record of the current installation, or null.
const CR_INSTALL_INFO* installed();
// The folder reports go to.
std::string reportFolder();
}  // namespace crashrpt
