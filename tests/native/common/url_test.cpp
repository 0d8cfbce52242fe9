#include <gtest/gtest.h>

#include "common/url.h"

namespace tavlo {
namespace {

struct UrlCase {
    const char* input;
    const char* href;  // nullptr: the parser must refuse it
};

// Cases from the WHATWG URL test data that the native side can meet.
const UrlCase kCases[] = {
    {"http://example.com/foo/../bar", "http://example.com/bar"},
    {"HTTP://EXAMPLE.COM:80/", "http://example.com/"},
    {"https://example.com:443/x", "https://example.com/x"},
    {"https://example.com:8443", "https://example.com:8443/"},
    {"http://example.com", "http://example.com/"},
    {"http:example.com/", "http://example.com/"},
    {"http:\\\\example.com\\foo\\bar", "http://example.com/foo/bar"},
    {"  http://example.com/ \n", "http://example.com/"},
    {"http://exa\tmple.com/a\nb", "http://example.com/ab"},
    {"http://user:pa ss@host/", "http://user:pa%20ss@host/"},
    {"http://@host/", "http://host/"},
    {"http://user@/", nullptr},
    {"http://ex%41mple.com/", "http://example.com/"},
    {"http://example.com/a b", "http://example.com/a%20b"},
    {"http://example.com/./a/%2e%2E/b", "http://example.com/b"},
    {"http://example.com/a/..", "http://example.com/"},
    {"http://example.com/a/.", "http://example.com/a/"},
    {"http://example.com/?q=a b'\"", "http://example.com/?q=a%20b%27%22"},
    {"sc://host/?q='", "sc://host/?q='"},
    {"http://example.com/#frag ment`", "http://example.com/#frag%20ment%60"},
    {"http://example.com/caf\xC3\xA9", "http://example.com/caf%C3%A9"},
    {"http://[::1]:8080/", "http://[::1]:8080/"},
    {"http://[0:0:0:0:0:0:0:1]/", "http://[::1]/"},
    {"http://[1:0::]/", "http://[1::]/"},
    {"http://[::127.0.0.1]/", "http://[::7f00:1]/"},
    {"http://[1:2:3:4:5:6:7:8:9]/", nullptr},
    {"http://[::1/", nullptr},
    {"http://0x7f.1/", "http://127.0.0.1/"},
    {"http://4294967295/", "http://255.255.255.255/"},
    {"http://0x100000000/", nullptr},
    {"http://192.168.0.257/", nullptr},
    {"http://1.2.3.4.5/", nullptr},
    {"http://foo.09/", nullptr},
    {"http://a b/", nullptr},
    {"http://a%2Fb/", nullptr},
    {"http://example.com:65536/", nullptr},
    {"http://example.com:8080a/", nullptr},
    {"http://example.com:/", "http://example.com/"},
    {"http:///", nullptr},
    // International names map to ASCII (UTS #46, non-transitional), encoded labels must be valid.
    {"http://\xC3\xB1.com/", "http://xn--ida.com/"},
    {"https://b\xC3\xBC" "cher.de/", "https://xn--bcher-kva.de/"},
    {"https://B\xC3\x9C" "CHER.de/", "https://xn--bcher-kva.de/"},
    {"https://fa\xC3\x9F.de/", "https://xn--fa-hia.de/"},
    {"https://\xEF\xBD\x85\xEF\xBD\x98\xEF\xBD\x81\xEF\xBD\x8D\xEF\xBD\x90\xEF\xBD\x8C\xEF\xBD\x85.com/", "https://example.com/"},
    {"https://EXAMPLE.COM\xE3\x80\x82/", "https://example.com./"},
    {"https://\xE4\xBE\x8B\xE3\x81\x88.jp/", "https://xn--r8jz45g.jp/"},
    {"https://xn--bcher-kva.de/", "https://xn--bcher-kva.de/"},
    {"https://b%C3%BCcher.de/", "https://xn--bcher-kva.de/"},
    {"https://xn--/", nullptr},
    {"https://xn--a.com/", nullptr},
    {"https://XN--A.com/", nullptr},
    {"https://ab--c.com/", "https://ab--c.com/"},
    {"https://-a.com/", "https://-a.com/"},
    {"https://a\xE2\x80\x8D" "b.com/", nullptr},  // a joiner outside its context
    // The Standard turns the hyphen and DNS length checks off; every other UTS #46 rule holds.
    {"https://b\xC3\xBC" "cher-.de/", "https://xn--bcher--3ya.de/"},
    {"https://-b\xC3\xBC" "cher.de/", "https://xn---bcher-4ya.de/"},
    {"https://ab--\xC3\xBC.de/", "https://xn--ab---3ra.de/"},
    {"https://xn--ab---3ra.de/", "https://xn--ab---3ra.de/"},
    {"https://\xC3\xBC..de/", "https://xn--tda..de/"},
    {"https://\xC3\xBC" "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.de/",
     "https://xn--aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa-tgh.de/"},
    {"https://\xE2\x98\x95.example/", "https://xn--53h.example/"},  // a symbol UTS #46 allows
    {"https://xn--53h.example/", "https://xn--53h.example/"},
    {"https://XN--53H.example/", "https://xn--53h.example/"},
    {"https://a\xE0\xA5\x8D\xE2\x80\x8C" "b/", "https://xn--ab-fsf604u/"},  // ZWNJ after a virama: kept
    {"https://\xD7\x90" "1.com/", "https://xn--1-zhc.com/"},                    // right-to-left label, valid
    {"https://\xD7\x90" "a.com/", nullptr},                                     // left-to-right letter in it
    {"https://xn--bcher-.de/", nullptr},                                         // invalid punycode
    {"https://a.xn--.com/", nullptr},
    {"https://xn--1ug.com/", nullptr},                    // an encoded lone joiner
    {"https://\xEF\xB7\x90.com/", nullptr},               // U+FDD0, a noncharacter: disallowed
    {"https://a\xCD\xB8" "b.com/", nullptr},               // U+0378, unassigned: disallowed
    {"https://\xFF.com/", nullptr},
    {"sc://b\xC3\xBC" "cher.de/", "sc://b%C3%BC" "cher.de/"},  // not special: the host stays opaque
    {"tavlo://auth/callback?code=x&state=y", "tavlo://auth/callback?code=x&state=y"},
    {"TAVLO://Auth/callback", "tavlo://Auth/callback"},
    {"sc://\xC3\xB1", "sc://%C3%B1"},
    {"sc://host/path/../x", "sc://host/x"},
    {"sc://host", "sc://host"},
    {"sc:/x/../y", "sc:/y"},
    {"sc://a b/", nullptr},
    {"mailto:someone@example.com", "mailto:someone@example.com"},
    {"javascript:alert(1)", "javascript:alert(1)"},
    {"file:///etc/passwd", "file:///etc/passwd"},
    {"file://localhost/etc", "file:///etc"},
    {"file:/etc", "file:///etc"},
    {"//example.com/", nullptr},
    {"1http://example.com/", nullptr},
    {"", nullptr},
};

TEST(Url, ParsesAndSerialisesLikeBrowsers) {
    for (const auto& c : kCases) {
        auto url = parse_url(c.input);
        if (!c.href) {
            EXPECT_FALSE(url.ok()) << c.input << " gave " << (url.ok() ? url->serialize() : "");
            continue;
        }
        ASSERT_TRUE(url.ok()) << c.input << ": " << url.error();
        EXPECT_EQ(url->serialize(), c.href) << c.input;
    }
}

TEST(Url, ExposesComponents) {
    auto url = parse_url("HTTPS://User:Secret@API.Example.com:8443/v1/x?b=2&a=%41+b#top").release_value();
    EXPECT_EQ(url.scheme, "https");
    EXPECT_EQ(url.username, "User");
    EXPECT_EQ(url.password, "Secret");
    EXPECT_EQ(url.host, "api.example.com");
    EXPECT_EQ(url.port, 8443);
    EXPECT_EQ(url.path, "/v1/x");
    EXPECT_EQ(url.query, "b=2&a=%41+b");
    EXPECT_EQ(url.fragment, "top");
    EXPECT_EQ(url.origin(), "https://api.example.com:8443");
    EXPECT_EQ(url.redacted(), "https://api.example.com:8443/v1/x");
    EXPECT_EQ(url.query_pairs(), (QueryPairs{{"b", "2"}, {"a", "A b"}}));

    auto deep = parse_url("tavlo://auth/callback?code=a&code=b&state=%2B").release_value();
    EXPECT_EQ(deep.host, "auth");
    EXPECT_EQ(deep.path, "/callback");
    EXPECT_EQ(deep.origin(), "null");
    EXPECT_EQ(deep.query_pairs(), (QueryPairs{{"code", "a"}, {"code", "b"}, {"state", "+"}}));

    auto opaque = parse_url("mailto:x@y").release_value();
    EXPECT_FALSE(opaque.host.has_value());
    EXPECT_TRUE(opaque.opaque_path);
    EXPECT_EQ(parse_url("http://h/")->port_or_default(), 80);
}

TEST(Url, RedactsUrlsInsideTexts) {
    EXPECT_EQ(redact_urls("error sending request for url (https://u:p@h.example/a?X-Sig=abc#f): timed out"),
              "error sending request for url (https://h.example/a): timed out");
    EXPECT_EQ(redact_urls("HTTP://h/x?token=1 and http://g/?s=2"), "HTTP://h/x and http://g/");
    EXPECT_EQ(redact_urls("no urls here?x=1"), "no urls here?x=1");
}

}  // namespace
}  // namespace tavlo
