// Addresses of the diagnostic servers: broker URL, placeholders, adapter names.
// readBrokerUrl is shared with ryx_server_watchdog.
#pragma once

#include "platform/ryx_cpp/UserInfo.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ryx {
class PlimoApi;
}

namespace ryx_server {

constexpr int32_t DefaultServerPort = 58000;

// The client configuration's broker URL, replaced by the content of its override file
// when that file exists and is not empty (taken as it is, line end included).
std::u16string readBrokerUrl(const std::shared_ptr<ryx::PlimoApi>& clientApi);

void substituteAddressPlaceholders(std::u16string& address, const std::u16string& brokerUrl);

// "wg", "eth" or "wlan" followed by at least one character.
bool isAdapterName(const std::u16string& text);

// IPv4 address of the first interface that is up and matches the adapter name: the
// interface of exactly that name, else the first of its kind ("eth": eth*/en*,
// "wlan": wlan*/wl*, "wg": wg*). Empty when none matches.
std::u16string resolveAdapterAddress(const std::u16string& adapterName);

// Addresses and messages for the console, as the client library keeps them in its log.
using ryx::maskAddress;
using ryx::maskUserInfo;

// URLs pass unchanged; anything else becomes "host:port".
std::u16string formatServerAddress(const std::u16string& host, int32_t port);

}  // namespace ryx_server
