/*
 * Turns configured text, command-line text and adapter names into the addresses that the
 * diagnostic servers are started with. The broker URL is read first, since the placeholder step
 * needs it; adapter names are tested, then looked up; host and port are joined last. Nothing is
 * kept between calls, so a lookup that came back empty can be repeated until the network is up.
 */
#include "ryx_server_lib/ServerAddresses.h"

#include "platform/bramkit/Bramkit.h"
#include "platform/ryx_cpp/PlimoApi.h"
#include "ryx_server_lib/Utf8.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <vector>

namespace ryx_server {

std::u16string readBrokerUrl(const std::shared_ptr<ryx::PlimoApi>& clientApi)
{
    std::u16string url = clientApi->getConfiguration()->brokerUrl;
    std::string path = utf8(clientApi->getConfiguration()->brokerUrlFile);
    if (!path.empty() && Bramkit::FileTool::existsAndIsNotEmpty(path)) {
        std::string bytes = Bramkit::FileTool::readFile(path, false);
        if (!bytes.empty()) {
            std::u16string w = wide(bytes);
            // Text after the first NUL is dropped; without one, find gives npos and substr keeps
            // the whole.
            url = w.substr(0, w.find(u'\0'));
        }
    }
    return url;
}

void substituteAddressPlaceholders(std::u16string& address, const std::u16string& brokerUrl)
{
    if (address.find(u"$$BROKERURL$$") != std::u16string::npos)
        Bramkit::StringUtils::findAndReplace(address, u"$$BROKERURL$$", brokerUrl);
    if (address.find(u"$$HOSTNAME$$") != std::u16string::npos)
        Bramkit::StringUtils::findAndReplace(address, u"$$HOSTNAME$$",
                                             wide(Bramkit::SystemInformation::getHostName()));
}

bool isAdapterName(const std::u16string& text)
{
    for (std::u16string prefix : {u"wg", u"eth", u"wlan"})
        if (text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

std::u16string resolveAdapterAddress(const std::u16string& adapterName)
{
    std::string name = utf8(adapterName);
    std::vector<std::string> prefixes;
    // "wlan" and "eth" count anywhere in the name, "wg" only at its start. The second prefix lets
    // "eth0" be answered by an interface called "enp3s0".
    if (name.find("wlan") != std::string::npos)
        prefixes = {"wlan", "wl"};
    else if (name.find("eth") != std::string::npos)
        prefixes = {"eth", "en"};
    else if (name.rfind("wg", 0) == 0)
        prefixes = {"wg"};
    else
        return {};
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    std::string exact, first;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // An interface may have no address at all, so the pointer is tested before its family is
        // read.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP) ||
            (a->ifa_flags & IFF_LOOPBACK))
            continue;
        std::string ifname = a->ifa_name ? a->ifa_name : "";
        bool kind = false;
        for (const auto& p : prefixes)
            kind = kind || ifname.rfind(p, 0) == 0;
        if (!kind)
            continue;
        char buf[100] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, buf, sizeof buf);
        // The exact name may come after others of its kind, so the loop goes on: for "eth1", eth0
        // fills `first`, then eth1 fills `exact`, which wins.
        if (ifname == name && exact.empty())
            exact = buf;
        if (first.empty())
            first = buf;
    }
    freeifaddrs(list);
    return wide(exact.empty() ? first : exact);
}

std::u16string formatServerAddress(const std::u16string& host, int32_t port)
{
    if (host.rfind(u"http://", 0) == 0 || host.rfind(u"https://", 0) == 0)
        return host;
    return formatWString("%s:%d", utf8(host).c_str(), port);
}

}  // namespace ryx_server
