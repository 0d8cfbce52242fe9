#pragma once
// A URL parser after the WHATWG URL Standard, for absolute URLs (no base URL): deep links, the
// authorize URL, links the page asks to open, redirect targets. It normalises the way browsers do
// (lower-case scheme, default ports dropped, "." and ".." segments resolved, IPv4/IPv6 hosts
// canonicalised, unsafe bytes percent-encoded). International domain names of special schemes map to
// ASCII by UTS #46 as the Standard sets it up (ICU).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/form_encoding.h"
#include "common/result.h"

namespace tavlo {

struct Url {
    std::string scheme;                   // lower-case, without ":"
    std::string username;                 // percent-encoded
    std::string password;                 // percent-encoded
    std::optional<std::string> host;      // absent for "mailto:x"; "" for "foo:///x"; IPv6 in brackets
    std::optional<uint16_t> port;         // absent when not given or equal to the scheme's default
    std::string path;                     // serialised path ("/a/b"), or the opaque path of "mailto:x"
    bool opaque_path = false;
    std::optional<std::string> query;     // without "?"
    std::optional<std::string> fragment;  // without "#"

    // The normalised text (the Standard's "href").
    std::string serialize() const;
    // scheme://host[:port] for http(s) and ws(s) URLs; "null" for the rest (opaque origins).
    std::string origin() const;
    // host[:port] as given to a Host header ("" without a host).
    std::string host_and_port() const;
    // The port, or the scheme's default port when none was given.
    std::optional<uint16_t> port_or_default() const;
    bool is_special() const;
    // The query read as form pairs (percent-decoded, "+" as space); empty without a query.
    QueryPairs query_pairs() const;
    // The URL without userinfo, query and fragment: safe to show in error texts.
    std::string redacted() const;
};

// Parses an absolute URL; the error says what is wrong in words.
Result<Url> parse_url(std::string_view input);

// The default port of a special scheme ("http" 80, "https" 443, "ws" 80, "wss" 443, "ftp" 21).
std::optional<uint16_t> default_port(std::string_view scheme);

// The scheme a URL text starts with, lower-cased ("tavlo" of "TAVLO://auth"); empty when the text
// does not start with a valid scheme and a colon. Cheaper than parse_url when only the scheme matters.
std::string url_scheme(std::string_view text);

// ASCII letters lower-cased, every other byte unchanged (scheme and host names, header names).
std::string ascii_lowercase(std::string_view text);

// Takes any text that may contain URLs (an error message) and removes the userinfo, query and
// fragment of every http(s) URL in it, so tokens and pre-signed signatures never reach the page.
std::string redact_urls(std::string_view text);

}  // namespace tavlo
