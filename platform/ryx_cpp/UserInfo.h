// The user information of addresses (broker tokens, passwords) masked for whatever shows or
// keeps a text: the password of "user:password@" becomes "***", a user information without
// one is masked whole. The user information runs to the last "@" of an address: a token may
// hold "/", "?", "#", blanks or quotes unescaped, and an address may come without a scheme.
#pragma once

#include <string>

namespace ryx {

// A text that is one address: "wss://svc:***@host:1", "***@host:58000".
std::string maskAddress(const std::string& address);

// A text that may quote addresses (a message): after each "://" the user information runs to
// the last "@" before the next "://"; before the first, each word (up to a blank or a quote)
// with an "@" is an address without a scheme.
std::string maskUserInfo(const std::string& text);

// A message that quotes `address`, which may hold what ends a word: that address is masked
// whole wherever the message quotes it, the rest as maskUserInfo does.
std::string maskUserInfo(const std::string& text, const std::string& address);

}  // namespace ryx
