/*
 * Tests the two halves of the update client without a network: deciding from a release manifest
 * whether an update is on offer, and downloading and verifying the package. A ScriptedTransport
 * plays the release host, either from a queue of ready answers or through a responder that drives
 * the request's callbacks itself. The download tests sign their package with the real minisign
 * tool and record the observer's calls, so they can check both the final result and the order of
 * progress events.
 */
#include <gtest/gtest.h>

#include "support/command_calls.h"
#include "support/fakes.h"
#include "support/minisign_tool.h"
#include "update/release_manifest.h"
#include "update/update_client.h"
#include "update/version_order.h"

namespace tavlo {
namespace {

using testing::MinisignTool;
using testing::ScriptedTransport;

// The cases are chosen around this version. Its two-digit patch number makes 0.1.9 older, though
// it would sort later as text.
const SemanticVersion kRunning{0, 1, 13, "", ""};
const std::vector<std::string> kEndpoints{"https://releases.test/latest.json"};

// Builds a manifest with a single platform entry. Passing another platform name gives a release
// that is newer but has nothing for this machine.
std::string manifest(const std::string& version, const std::string& platform = "linux-x86_64") {
    return to_compact_json(Json{{"version", version},
                                {"notes", "Faster reports."},
                                {"pub_date", "2026-12-01T09:00:00Z"},
                                {"platforms", {{platform, {{"url", "https://releases.test/p.tar.gz"}, {"signature", "c2ln"}}}}}});
}

TEST(UpdateCheck, OffersOnlyANewerReleaseForThisPlatform) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        // An empty value expects a successful check that found nothing, which is different from a
        // failed check.
        std::optional<std::string> offered;  // version, when an update is answered
    };
    // The "v" in "v0.2.0" is ignored for comparing but kept in the version that is reported. The
    // last row has no platforms object: there the package's address and signature stand at the top
    // level.
    const Case cases[] = {
        {"newer", 200, manifest("0.1.14"), "0.1.14"},
        {"newer with a v", 200, manifest("v0.2.0"), "v0.2.0"},
        {"equal", 200, manifest("0.1.13"), std::nullopt},
        {"older", 200, manifest("0.1.9"), std::nullopt},
        {"pre-release of the running version", 200, manifest("0.1.13-rc.1"), std::nullopt},
        {"newer, other platforms only", 200, manifest("0.2.0", "darwin-x86_64"), std::nullopt},
        {"no release (204)", 204, "", std::nullopt},
        {"top-level package", 200, R"({"version":"0.3.0","url":"https://r.test/p","signature":"c2ln"})", "0.3.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTransport http;
        http.answers.push_back(HttpResponse{c.status, {}, c.body, ""});
        auto found = check_for_update(http, kEndpoints, kRunning, kUpdateTarget);
        ASSERT_TRUE(found.ok()) << found.error();
        // ASSERT and not EXPECT: the next step dereferences the found update and may run only when
        // both sides agree that there is one.
        ASSERT_EQ(found->has_value(), c.offered.has_value());
        if (c.offered)
            EXPECT_EQ((*found)->version, *c.offered);
        EXPECT_EQ(http.requests.at(0).url, kEndpoints[0]);
    }
}

// A manifest that can't be fetched or understood is an error, unlike one with nothing newer, so
// the two can't be confused by the caller.
TEST(UpdateCheck, FailsOnUnreadableManifests) {
    struct Case {
        const char* name;
        ScriptedTransport::Answer answer;
        const char* error;
    };
    // Failures of the transport and bad statuses share the "could not be fetched" opening. Errors
    // in the content name the field at fault, and for a platform entry also the platform.
    const Case cases[] = {
        {"server error", HttpResponse{500, {}, "oops", ""}, "the release manifest could not be fetched: the release host answered 500"},
        {"not JSON", HttpResponse{200, {}, "<html>", ""}, "the release manifest is not JSON"},
        {"bad version", HttpResponse{200, {}, manifest("1.0"), ""}, "the release manifest's version is not a semantic version: \"1.0\""},
        {"no version", HttpResponse{200, {}, "{}", ""}, "the release manifest's top level has no \"version\" text"},
        {"platform without signature", HttpResponse{200, {}, R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"u"}}})", ""},
         "the release manifest's platform linux-x86_64 has no \"signature\" text"},
        {"transport failure", HttpFailure{"Could not connect"}, "the release manifest could not be fetched: Could not connect"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTransport http;
        http.answers.push_back(c.answer);
        auto found = check_for_update(http, kEndpoints, kRunning, kUpdateTarget);
        ASSERT_FALSE(found.ok());
        EXPECT_EQ(found.error().rfind(c.error, 0), 0u) << found.error();
    }
}

// Prepares an update as a check would have returned it, so the download can be tested without
// fetching a manifest first.
class UpdateDownload : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MinisignTool::available()) << "Debian's minisign is needed (scripts/setup.sh installs it)";
        tool.make_key("release");
        key = *minisign_public_key_from_setting(tool.public_key_setting("release"));
        update.version = "0.1.14";
        update.url = "https://releases.test/p.tar.gz";
        // The update carries the whole signature file as one base64 text, not just the signature
        // line inside it.
        update.signature = base64_encode(tool.sign("release", "p", package));
    }

    // Turns the observer's callbacks into a list of texts whose order can be compared. The
    // callbacks hold a pointer to this object, so it must outlive the download that uses them.
    struct Seen {
        std::vector<std::string> events;
        DownloadObserver observer() {
            return {[this](std::optional<uint64_t> length) {
                        events.push_back("Started " + (length ? std::to_string(*length) : std::string("?")));
                    },
                    [this](size_t chunk) { events.push_back("Progress " + std::to_string(chunk)); },
                    [this] { events.push_back("Finished"); }};
        }
    };

    MinisignTool tool;
    MinisignPublicKey key;
    AvailableUpdate update;
    const std::string package = std::string(3000, 'a') + std::string(2000, 'b');
};

// The first download is delivered in two pieces and then fails; the second succeeds. Together they
// show that progress is reported while bytes arrive, and that Finished is kept for a complete
// body.
TEST_F(UpdateDownload, ReportsProgressInOrderAndVerifies) {
    ScriptedTransport http;
    http.responder = [&](const HttpRequest& request) -> ScriptedTransport::Answer {
        // The responder has to call on_head before the chunks, as a real transfer would: the
        // length for Started comes from these headers.
        request.on_head(200, {{"content-length", "5000"}});
        request.on_body_chunk(package.substr(0, 3000));
        request.on_body_chunk(package.substr(3000));
        return HttpFailure{"the fake's own replay is not wanted here", true};
    };
    Seen seen;
    auto bytes = download_update(http, update, key, seen.observer());
    ASSERT_FALSE(bytes.ok());
    // 3000 + 2000 bytes add up to the announced 5000, yet there is no Finished, because the
    // transport reported a failure afterwards.
    EXPECT_EQ(seen.events, (std::vector<std::string>{"Started 5000", "Progress 3000", "Progress 2000"}));

    // With no responder the fake goes back to its queued answers and replays the body in one
    // piece, so a single Progress 5000 is expected. The events must be cleared too, or those of
    // the first download would still be in the list.
    http.responder = nullptr;
    http.answers.push_back(HttpResponse{200, {{"content-length", "5000"}}, package, ""});
    seen.events.clear();
    bytes = download_update(http, update, key, seen.observer());
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    EXPECT_EQ(*bytes, package);
    EXPECT_EQ(seen.events, (std::vector<std::string>{"Started 5000", "Progress 5000", "Finished"}));
}

TEST_F(UpdateDownload, WithoutALengthTheStartSaysSo) {
    ScriptedTransport http;
    http.answers.push_back(HttpResponse{200, {}, package, ""});
    Seen seen;
    ASSERT_TRUE(download_update(http, update, key, seen.observer()).ok());
    // Without a content-length header the observer gets an empty length, which Seen writes as "?".
    // It is not reported as 0.
    EXPECT_EQ(seen.events.front(), "Started ?");
}

TEST_F(UpdateDownload, RefusesAlteredCutAndOversizedPackages) {
    std::string altered = package;
    // Replaces an 'a' in place. The size is unchanged, so the signature check has to notice it.
    altered[10] = 'Z';
    struct Case {
        const char* name;
        std::function<ScriptedTransport::Answer(const HttpRequest&)> serve;
        const char* error;
        // Whether Finished is the last event. It marks the end of the transfer and not a good
        // package: the altered one arrives completely and is refused afterwards, so it is true
        // there.
        bool finished;
    };
    const Case cases[] = {
        {"altered", [&](const HttpRequest& r) -> ScriptedTransport::Answer {
             r.on_head(200, {});
             r.on_body_chunk(altered);
             return HttpResponse{200, {}, "", r.url};
         }, "the update was refused: the signature does not match the package", true},
        {"cut", [&](const HttpRequest& r) -> ScriptedTransport::Answer {
             r.on_head(200, {{"content-length", "5000"}});
             r.on_body_chunk(package.substr(0, 1000));
             return HttpFailure{"transfer closed with 4000 bytes remaining to read", true};
         }, "the update could not be downloaded: transfer closed with 4000 bytes remaining to read", false},
        {"announced over 512 MiB", [&](const HttpRequest& r) -> ScriptedTransport::Answer {
             // One byte over the limit is announced, so the size is refused on the headers alone
             // and no test has to send 512 MiB.
             r.on_head(200, {{"content-length", std::to_string(kMaxUpdatePackageBytes + 1)}});
             // A false return from the chunk callback asks the transport to stop. The error
             // expected below names the size limit and not "aborted by callback", so the client's
             // own reason must win over the transport's.
             bool read_on = r.on_body_chunk("x");
             return read_on ? ScriptedTransport::Answer(HttpResponse{200, {}, "", r.url})
                            : ScriptedTransport::Answer(HttpFailure{"aborted by callback", true});
         }, "the update package is larger than 512 MiB", false},

        {"not found", [&](const HttpRequest& r) -> ScriptedTransport::Answer {
             r.on_head(404, {});
             // The body of an error page is not package data. The status has to be reported, even
             // though the transport's last word is an abort.
             r.on_body_chunk("missing");
             return HttpFailure{"aborted by callback", true};
         }, "the update could not be downloaded: the release host answered 404", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTransport http;
        http.responder = c.serve;
        Seen seen;
        auto bytes = download_update(http, update, key, seen.observer());
        ASSERT_FALSE(bytes.ok());
        EXPECT_EQ(bytes.error(), c.error);
        EXPECT_EQ(!seen.events.empty() && seen.events.back() == "Finished", c.finished);
    }
}

// Covers a host that sends no length, where the limit can be enforced only by counting the bytes
// as they come in.
TEST_F(UpdateDownload, StopsReadingOnceTheBodyGrowsOverTheLimit) {
    ScriptedTransport http;
    int chunks_taken = 0;
    http.responder = [&](const HttpRequest& r) -> ScriptedTransport::Answer {
        r.on_head(200, {});  // no length announced
        for (int i = 0; i < 10; ++i) {
            // Stands in for a transport that honours the callback's refusal. Had the client gone
            // on accepting, the loop would run to 10 chunks and the count below would show it.
            if (!r.on_body_chunk(std::string(1000, 'x')))
                return HttpFailure{"aborted by callback", true};
            ++chunks_taken;
        }
        return HttpResponse{200, {}, "", r.url};
    };
    Seen seen;
    auto bytes = download_update(http, update, key, seen.observer(), 4500);
    ASSERT_FALSE(bytes.ok());
    EXPECT_EQ(bytes.error(), "the update package is larger than 4500 bytes");
    // Four chunks make 4000 bytes, within the 4500 allowed. The fifth would make 5000 and is
    // refused, so it is not counted.
    EXPECT_EQ(chunks_taken, 4);
}

TEST_F(UpdateDownload, AMalformedSignatureFailsBeforeAnyRequest) {
    ScriptedTransport http;
    update.signature = "%%%";
    Seen seen;
    auto bytes = download_update(http, update, key, seen.observer());
    ASSERT_FALSE(bytes.ok());
    EXPECT_EQ(bytes.error().rfind("the update's signature is malformed", 0), 0u);
    // The signature is decoded and parsed first, so a package that could not be verified anyway
    // costs no download. No answer is scripted, because none should be needed.
    EXPECT_TRUE(http.requests.empty());
}

}  // namespace
}  // namespace tavlo
