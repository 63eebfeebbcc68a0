#include <filesystem>
// Pieces of the server that are checked in-process: command line, conversions, addresses,
// LED writer.
#include "ryx_server_lib/Device.h"
#include "ryx_server_lib/RESTServer.h"
#include "ryx_server_lib/ServerAddresses.h"
#include "ryx_server_lib/ServerApplication.h"
#include "ryx_server_lib/ServerHandlerSequence.h"
#include "ryx_server_lib/Utf8.h"
#include "ServerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ryx_server;

TEST(CommandLine, OptionsAndPositionalArgumentsInOrder)
{
    struct Row {
        std::vector<std::u16string> argv;
        int result, count;
        std::u16string address, port;
        bool rest, sovd, nonInteractive, delayed;
    } rows[] = {
        {{u"ryx_server", u"eth0", u"--REST"}, 0, 2, u"eth0", u"", true, false, false, false},
        {{u"ryx_server", u"--REST", u"eth0", u"58001"}, 0, 3, u"eth0", u"58001", true, false, false, false},
        {{u"ryx_server", u"--SOVD", u"x--non_interactivey", u"--watchdogPresent", u"--dbus", u"a", u"1"}, 0, 3, u"a",
         u"1", false, true, true, false},
        {{u"ryx_server", u"--Sovd", u"--delayedStart"}, 0, 2, u"--Sovd", u"", false, false, false, true},
        {{u"ryx_server", u"??"}, 0, 2, u"??", u"", false, false, false, false},
        {{u"ryx_server", u"a", u"?"}, 1, 2, u"a", u"", false, false, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(utf8(r.argv.back()));
        ServerArguments a;
        EXPECT_EQ(parseCommandLine(a, static_cast<int>(r.argv.size()), r.argv.data()), r.result);
        EXPECT_EQ(a.argumentCount, r.count);
        EXPECT_EQ(a.arguments[0], u"ryx_server");
        EXPECT_EQ(a.arguments[1], r.address);
        EXPECT_EQ(a.arguments[2], r.port);
        EXPECT_EQ(a.rest, r.rest);
        EXPECT_EQ(a.sovd, r.sovd);
        EXPECT_EQ(a.nonInteractive, r.nonInteractive);
        EXPECT_EQ(a.delayedStart, r.delayed);
    }
    // At most ten are kept; nothing is written past them.
    std::vector<std::u16string> many(15, u"x");
    ServerArguments a;
    EXPECT_EQ(parseCommandLine(a, static_cast<int>(many.size()), many.data()), 0);
    EXPECT_EQ(a.argumentCount, 10);
}

TEST(Conversions, Utf8AndWide)
{
    EXPECT_EQ(utf8(u"Pr\u00fcf \U0001F600"), "Pr\xC3\xBC" "f \xF0\x9F\x98\x80");
    EXPECT_EQ(wide("Pr\xC3\xBC" "f"), u"Pr\u00fcf");
    toUtf8 empty(u"");
    EXPECT_EQ(empty.buffer, nullptr);
    EXPECT_STREQ(empty.c_str(), "");
    toWide bad("\xFF");
    EXPECT_EQ(bad.buffer, nullptr);
    toUtf8 lone(std::u16string(1, char16_t(0xD800)));
    EXPECT_EQ(lone.buffer, nullptr);
    toUtf8 latin(u"\u00e4\u20ac", CodePageLatin);
    EXPECT_EQ(latin.str(), "\xE4?");
    toUtf8 ok(u"ab");
    EXPECT_EQ(ok.length, 3);
    EXPECT_EQ(formatWString("%s:%d", "host", 58000), u"host:58000");
}

TEST(Addresses, FormatsAdaptersAndPlaceholders)
{
    EXPECT_EQ(formatServerAddress(u"https://broker/x", 1), u"https://broker/x");
    EXPECT_EQ(formatServerAddress(u"http://b", 1), u"http://b");
    EXPECT_EQ(formatServerAddress(u"HTTPS://b", 1), u"HTTPS://b:1");
    EXPECT_EQ(formatServerAddress(u"10.1.2.3", 58000), u"10.1.2.3:58000");
    for (auto [text, adapter] : std::vector<std::pair<std::u16string, bool>>{
             {u"eth", false}, {u"eth0", true}, {u"wlan", false}, {u"wlan0", true}, {u"wg", false}, {u"wg0", true},
             {u"Eth0", false}, {u"en0", false}})
        EXPECT_EQ(isAdapterName(text), adapter) << utf8(text);
    EXPECT_EQ(resolveAdapterAddress(u"lo"), u"");
    std::u16string a = u"$$BROKERURL$$/x";
    substituteAddressPlaceholders(a, u"https://$$HOSTNAME$$");
    EXPECT_EQ(a.find(u"$$"), std::u16string::npos);
    EXPECT_EQ(a.rfind(u"https://", 0), 0u);
}

TEST(Secrets, UserInformationAndSecretValuesAreMaskedAndNothingElse)
{
    const std::pair<const char*, const char*> addresses[] = {
        {"https://user:token@host:443/b", "https://user:***@host:443/b"},
        {"https://token@host/b", "https://***@host/b"},
        // An "@" in a path cannot be told from a token holding "/": the safe reading.
        {"https://host/path@x", "https://***@x"},
        {"https://user:ab/cd?e#f@host/x", "https://user:***@host/x"},
        {"wss://t/k?n#x@host", "wss://***@host"},
        {"startServer(svc:tok@host:58000) failed.", "startServer(svc:***@host:58000) failed."},
        {"10.1.2.3:58000", "10.1.2.3:58000"},
        {"https://a:b:c@host", "https://a:***@host"},
        {"Cannot resolve server address: wss://svc:TOKEN@host:1 (and https://t0k@other/x)",
         "Cannot resolve server address: wss://svc:***@host:1 (and https://***@other/x)"},
    };
    for (const auto& [in, out] : addresses)
        EXPECT_EQ(maskUserInfo(in), out) << in;
    // A token may hold blanks and quotes: after a scheme it is masked to its "@"; without one,
    // the message is masked with the address it quotes.
    const std::pair<const char*, const char*> blanks[] = {
        {"Cannot resolve: wss://svc:to ken@host:1 code", "Cannot resolve: wss://svc:***@host:1 code"},
        {"wss://t\"k@h and wss://plain/x", "wss://***@h and wss://plain/x"},
    };
    for (const auto& [in, out] : blanks)
        EXPECT_EQ(maskUserInfo(in), out) << in;
    EXPECT_EQ(maskAddress("to ken@host:1"), "***@host:1");
    EXPECT_EQ(maskAddress("https://user:a b@host/x@y"), "https://user:***@y");
    EXPECT_EQ(maskAddress("host/p:1"), "host/p:1");
    EXPECT_EQ(maskUserInfo("address: to ken@host:1 (to ken@host:1)", "to ken@host:1"),
              "address: ***@host:1 (***@host:1)");
    const std::pair<const char*, const char*> bodies[] = {
        {R"({"tracing":true})", R"({"tracing":true})"},
        {R"({"password":"p\"w","x":1})", R"({"password":"***","x":1})"},
        {R"({"apiKey": null, "list": ["token"]})", R"({"apiKey": ***, "list": ["token"]})"},
        {R"({"secret": {"a": "b"}})", R"({"secret": ***})"},
        {R"({"tokens": ["a", {"b": "]"}], "x": 1})", R"({"tokens": ***, "x": 1})"},
        {R"({"pin":1,"simPin":"2","PIN_CODE":"3","PINCode":"4","passphrase":"5","pass":"6","mapping":"m","ping":0})",
         R"({"pin":***,"simPin":"***","PIN_CODE":"***","PINCode":"***","passphrase":"***","pass":"***","mapping":"m","ping":0})"},
        {R"({"token":"cut)", R"({"token":"***")"},
        {"not json", "not json"},
        {R"({"pass\u0077ord":"x","pwd":"y","passwd":1,"Credentials":"z","auth":"w"})",
         R"({"pass\u0077ord":"***","pwd":"***","passwd":***,"Credentials":"***","auth":"***"})"},
        {R"({"pw":"a","old_pw":"b","otp":1,"sessionId":"s","Cookie":"c","bearer":"t","hotplug":"h","pwm":2})",
         R"({"pw":"***","old_pw":"***","otp":***,"sessionId":"***","Cookie":"***","bearer":"***","hotplug":"h","pwm":2})"},
        // A form body, its names spelled with escapes as well.
        {"user=ann&password=x&p%77=y&otp=1&hotplug=2&flag", "user=ann&password=***&p%77=***&otp=***&hotplug=2&flag"},
        // JSON after a byte-order mark or white space of any kind is no form.
        {"\xEF\xBB\xBF{\"password\":\"S\"}", "\xEF\xBB\xBF{\"password\":\"***\"}"},
        {"\f{\"password\":\"S\"}", "\f{\"password\":\"***\"}"},
        {"\v \xEF\xBB\xBF[{\"pin\":1}]", "\v \xEF\xBB\xBF[{\"pin\":***}]"},
        {"x{\"password\":\"S\"}", "x{\"password\":\"***\"}"},
        // User information in a value, as the console masks it, also spelled with escapes.
        {R"({"url":"wss://svc:S@h","x":"a@b c"})", R"({"url":"wss://svc:***@h","x":"***@b c"})"},
        {R"({"url":"wss:\/\/svc:S\u0040h"})", R"({"url":"wss:\/\/svc:***@h"})"},
        {"url=wss%3A%2F%2Fsvc%3AS%40h&x=1", "url=wss://svc:***@h&x=1"},
        // Credentials told by their form, under any key.
        {R"({"h":"Bearer abc.d-1","h2":"basic dXNlcjpw==","n":"basically so","b":"Bearer"})",
         R"({"h":"Bearer ***","h2":"basic ***","n":"basically so","b":"Bearer"})"},
        {R"({"conn":"host=db;Password=p;user=x","cmd":"login --pwd=q now","m":"a=b","e":"token="})",
         R"({"conn":"host=db;Password=***;user=x","cmd":"login --pwd=*** now","m":"a=b","e":"token="})"},
        {R"({"h":"Bearer\u0020abc"})", R"({"h":"Bearer ***"})"},
        {"note=Bearer%20abc&x=password%3Dy&y=1", "note=Bearer ***&x=password=***&y=1"},
        {"Bearer abc", "Bearer ***"},
    };
    for (const auto& [in, out] : bodies)
        EXPECT_EQ(maskSecrets(in), out) << in;
}

TEST(Routes, SplitKeepsEmptyPieces)
{
    EXPECT_EQ(splitString("/ryx/v1/health", "/"), (std::vector<std::string>{"", "ryx", "v1", "health"}));
    EXPECT_EQ(splitString("a//b/", "/"), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(splitString("abc", "/"), (std::vector<std::string>{"abc"}));
}

TEST(Led, WritesAllChannelsOrNone)
{
    ryxtest::Sandbox box;
    setenv("RYX_SERVER_DEVICE_ROOT", box.path("device").c_str(), 1);
    ServerHandlerSequence::setLedColor(LedBasePath, LedTouchCounting);
    EXPECT_EQ(box.led(), "255,80,0");
    ServerHandlerSequence::setLedColor(LedBasePath, LedBlue);
    EXPECT_EQ(box.led(), "0,0,255");  // shorter values leave no stale digits
    std::remove(box.path("device/sys/class/leds/2.green/brightness").c_str());
    ServerHandlerSequence::setLedColor(LedBasePath, LedWhite);
    EXPECT_EQ(box.led(), "0,,255");
    EXPECT_FALSE(std::filesystem::exists(box.path("device/sys/class/leds/2.green/brightness")));
    unsetenv("RYX_SERVER_DEVICE_ROOT");
    EXPECT_EQ(parseReportSection(u"ClearErrors"), 32u);
    bool known = true;
    EXPECT_EQ(parseReportSection(u"clearErrors", &known), 0xFFFFFFFFu);
    EXPECT_FALSE(known);
    EXPECT_EQ(parseDtcStatus(u"WarningIndicatorRequested"), 128u);
    EXPECT_EQ(parseTestType(u"ReadDTC"), 8u);
    EXPECT_EQ(parseReportScope(u"Out"), 3u);
    EXPECT_EQ(hardwareTypeName(258), u"IOS");
    EXPECT_EQ(hardwareTypeName(2), u"Invalid \"HardwareType\" value -- conversion not possible");
}
