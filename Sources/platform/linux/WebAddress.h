#pragma once

#include <string>

// Web addresses read by a URL parser, not by their first letters: "http://localhost:x@other.host/"
// names the host "other.host", whatever its text starts with.

namespace orvel {

struct WebAddress {
    // Lower case.
    std::string scheme;
    // As the parser gives it: an IPv6 host in brackets.
    std::string host;
    // The whole address as the parser writes it back, the text that is handed on.
    std::string text;
};

// Fills `address` from an http or https address with a host; false for anything else (another
// scheme, no host, spaces or control characters, a text that is no address).
bool parseWebAddress(const std::string& text, WebAddress& address);

// Plain http to this machine's loopback: 127.0.0.1, localhost or [::1].
bool isLoopbackHTTP(const std::string& text);

// What the program's own requests may ask: https, or plain http on the loopback.
bool isRequestAddress(const std::string& text);

// An https address (where a redirect may lead).
bool isHTTPSAddress(const std::string& text);

} // namespace orvel
