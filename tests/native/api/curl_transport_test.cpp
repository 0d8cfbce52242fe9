#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/linux/curl_library.h"
#include "support/live/connect_proxy.h"
#include "support/live/standin_context.h"

namespace tavlo {
namespace {

using namespace std::chrono_literals;
using standin::Answer;
using standin::Role;

// Sets environment variables for one test and restores them after.
class ScopedEnv {
public:
    ScopedEnv& set(const char* name, const std::string& value) {
        // The old value must be recorded before setenv replaces it, or there would be nothing to
        // restore.
        remember(name);
        ::setenv(name, value.c_str(), 1);
        return *this;
    }
    ScopedEnv& unset(const char* name) {
        remember(name);
        ::unsetenv(name);
        return *this;
    }
    ~ScopedEnv() {
        // Undone newest first, because a name changed twice has two entries and the oldest must be
        // written last. For example, HTTPS_PROXY is unset by the fixture and then set by the proxy
        // test: the walk first unsets it again, then puts back the value the process started with.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

private:
    void remember(const char* name) {
        const char* old = std::getenv(name);
        // The text is copied because a later setenv may invalidate the pointer from getenv. An
        // empty optional means the variable was absent, which is kept apart from a variable set to
        // an empty string.
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// libcurl takes proxy settings from these variables, so one inherited from the shell could divert
// the loopback requests or bypass the proxy that a test sets up.
void clear_proxy_variables(ScopedEnv& env) {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"})
        env.unset(name);
}

HttpRequest get(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    return request;
}

class CurlTransport : public ::testing::Test {
protected:
    void SetUp() override {
        clear_proxy_variables(env);
        auto started = standin.start();
        // A fatal failure in SetUp keeps the test body from running, so no test meets a server
        // that did not start.
        ASSERT_TRUE(started.ok()) << started.error();
        standin.route(Role::Api, "GET", "/ok", [](standin::Standin&, const standin::Request&) {
            return Answer::json(200, Json{{"ok", true}});
        });
    }
    std::string url(const char* path, Role role = Role::Api) const { return standin.base_url(role) + path; }

    // Declared first so that it is destroyed last: the environment is restored only after the
    // transport and the server are gone.
    ScopedEnv env;
    standin::Standin standin;
    CurlHttpTransport transport{testing::standin_transport_options()};
};

TEST_F(CurlTransport, RefusesOtherSchemesForTheFirstUrlAndRedirects) {
    // Plain http is refused along with the exotic schemes, and a string that is no URL at all
    // fails in the same way.
    for (std::string bad : {"file:///etc/passwd", "gopher://127.0.0.1:70/1", "http://127.0.0.1:9/x", "no url"}) {
        auto outcome = transport.send(get(bad));
        auto* failure = std::get_if<HttpFailure>(&outcome);
        ASSERT_NE(failure, nullptr) << bad;
        EXPECT_FALSE(failure->head_received);
        EXPECT_TRUE(failure->text.starts_with("error sending request for url (")) << failure->text;
    }
    for (std::string target : {"file:///etc/passwd", "gopher://127.0.0.1:70/1", "http://127.0.0.1:9/x"}) {
        standin.script(Role::Api, "GET", "/hop", Answer::redirect(302, target));
        auto outcome = transport.send(get(url("/hop")));
        auto* failure = std::get_if<HttpFailure>(&outcome);
        ASSERT_NE(failure, nullptr) << target;
        // The message names the URL that answered with the redirect, not the target it pointed to.
        EXPECT_EQ(failure->text, "error following redirect for url (" + url("/hop") +
                                     "): redirect to a URL scheme that is not allowed");
        // The 302 itself did arrive, but the head of a redirect does not count as a received head.
        EXPECT_FALSE(failure->head_received);
    }
}

TEST_F(CurlTransport, StreamsHeadAndChunksAndStopsWhenAsked) {
    standin.script(Role::Api, "GET", "/stream",
                   Answer{.status = 201, .headers = {{"X-Thing", "1"}}, .chunks = {{0ms, "one"}, {50ms, "two"}, {50ms, "three"}},
                          .chunked_encoding = true});
    std::vector<std::string> events;
    HttpRequest request = get(url("/stream"));
    request.on_head = [&](int status, const HttpHeaders&) { events.push_back("head " + std::to_string(status)); };
    request.on_body_chunk = [&](std::string_view chunk) {
        events.emplace_back(chunk);
        // Returning false ends the transfer, so "three" must not show up in the events. The pauses
        // between the chunks help each one arrive as a separate call.
        return chunk != "two";
    };
    auto outcome = transport.send(request);
    auto* response = std::get_if<HttpResponse>(&outcome);
    // Stopping on request still yields a response, not a failure. The text after << is evaluated
    // only when the assertion fails, so std::get is not reached on success.
    ASSERT_NE(response, nullptr) << std::get<HttpFailure>(outcome).text;
    EXPECT_EQ(response->status, 201);
    EXPECT_EQ(events, (std::vector<std::string>{"head 201", "one", "two"}));
    // Chunks handed to on_body_chunk are not collected in the body as well.
    EXPECT_TRUE(response->body.empty());
    // Header names come back in lower case: the server sends X-Thing and the lookup uses x-thing.
    EXPECT_NE(std::find(response->headers.begin(), response->headers.end(), std::pair<std::string, std::string>{"x-thing", "1"}),
              response->headers.end());
}

TEST_F(CurlTransport, ReportsUploadProgressAndSendsBodiesAsGiven) {
    standin.script(Role::Objects, "PUT", "/object", Answer{.status = 200});
    HttpRequest request = get(url("/object", Role::Objects));
    request.method = "PUT";
    request.body = std::string(300 * 1024, 'x');
    uint64_t last_sent = 0, last_total = 0;
    // Only the latest report is kept, so the test pins the final count (307200 of 307200 bytes)
    // and not the steps on the way.
    request.on_upload_progress = [&](uint64_t sent, uint64_t total) {
        last_sent = sent;
        last_total = total;
    };
    auto outcome = transport.send(request);
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(outcome)) << std::get<HttpFailure>(outcome).text;
    EXPECT_EQ(last_sent, request.body.size());
    EXPECT_EQ(last_total, request.body.size());
    auto put = standin.requests_to(Role::Objects, "/object").at(0);
    EXPECT_EQ(put.body.size(), request.body.size());
    EXPECT_FALSE(put.header("content-type").has_value());  // no form type slipped in
    // libcurl can add an Expect: 100-continue header to large uploads by itself; the transport has
    // to suppress it.
    EXPECT_FALSE(put.header("expect").has_value());
}

TEST_F(CurlTransport, UpperCaseHttpsProxyIsUsedUnlessNoProxyNamesTheHost) {
    testing::ConnectProxy proxy;
    // The fixture built the transport before this line, so the variable has to be read when a
    // request is sent, not in the constructor.
    env.set("HTTPS_PROXY", proxy.url());
    auto through = transport.send(get(url("/ok")));
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(through)) << std::get<HttpFailure>(through).text;
    EXPECT_EQ(proxy.targets(), std::vector<std::string>{standin.host(Role::Api)});

    env.set("NO_PROXY", "127.0.0.1");
    auto direct = transport.send(get(url("/ok")));
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(direct)) << std::get<HttpFailure>(direct).text;
    // Still the one target from the first request: the second one went straight to the server.
    EXPECT_EQ(proxy.targets().size(), 1u);
}

TEST_F(CurlTransport, TrustsOnlyTheCompiledRootsNeverTheSystemStore) {
    // A server whose certificate comes from a CA that the compiled roots lack.
    namespace fs = std::filesystem;
    // The process id keeps test runs on the same machine from sharing a directory.
    fs::path other = fs::temp_directory_path() / ("tavlo-other-ca-" + std::to_string(::getpid()));
    std::string make = "bash '" TAVLO_SOURCE_DIR "/scripts/make-standin-ca.sh' '" + other.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    standin::Standin stranger({.cert_file = (other / "server.pem").string(), .key_file = (other / "server.key").string()});
    ASSERT_TRUE(stranger.start().ok());
    stranger.route(Role::Api, "GET", "/ok", [](standin::Standin&, const standin::Request&) { return Answer::json(200, Json::object()); });
    const std::string stranger_url = stranger.base_url(Role::Api) + "/ok";

    // OpenSSL's own default locations are pointed at that CA too: they must not count either.
    env.set("SSL_CERT_FILE", (other / "ca.pem").string()).set("SSL_CERT_DIR", other.string());
    auto refused = transport.send(get(stranger_url));
    auto* failure = std::get_if<HttpFailure>(&refused);
    ASSERT_NE(failure, nullptr);
    // The refusal comes before any HTTP answer, so no head was received.
    EXPECT_FALSE(failure->head_received);
    EXPECT_NE(failure->text.find("certificate"), std::string::npos) << failure->text;

    // The same server is fine for a transport whose compiled roots hold that CA.
    std::ifstream other_ca(other / "ca.pem");
    CurlHttpTransport::Options trust_other;
    trust_other.trusted_roots_pem.assign(std::istreambuf_iterator<char>(other_ca), {});
    CurlHttpTransport trusting(trust_other);
    auto accepted = trusting.send(get(stranger_url));
    EXPECT_TRUE(std::holds_alternative<HttpResponse>(accepted)) << std::get<HttpFailure>(accepted).text;

    // With the system store itself replaced by that CA (a private mount namespace), the curl tool
    // trusts the server, and the transport still refuses it.
    fs::create_directories(other / "system");
    // This directory is mounted over /etc/ssl/certs below, so the CA takes the file name of the
    // usual bundle there.
    fs::copy_file(other / "ca.pem", other / "system" / "ca-certificates.crt");
    (void)std::system(("openssl rehash '" + (other / "system").string() + "' 2>/dev/null").c_str());
    // The whole file system stays visible as it is and only /etc/ssl/certs is replaced, so the
    // test binary and the curl tool still run inside.
    const std::string sandbox = "bwrap --dev-bind / / --bind '" + (other / "system").string() + "' /etc/ssl/certs ";
    // Some machines do not permit such namespaces, so a harmless command is tried first.
    const bool can_sandbox = std::system("bwrap --dev-bind / / true 2>/dev/null") == 0;
    if (can_sandbox) {
        EXPECT_EQ(std::system((sandbox + "curl -sS -o /dev/null '" + stranger_url + "'").c_str()), 0)
            << "the sandbox should make the system store trust the stranger";
        // The running binary's own path is resolved so that the child can start it again. The
        // target test is DISABLED_ and needs the extra flag to run; its failure reaches this
        // process as a non-zero exit status.
        std::string self = fs::read_symlink("/proc/self/exe").string();
        std::string child = "TAVLO_STRANGER_URL='" + stranger_url + "' " + sandbox + "'" + self +
                            "' --gtest_also_run_disabled_tests --gtest_filter='CurlTransportSandboxed.*' >/dev/null";
        EXPECT_EQ(std::system(child.c_str()), 0) << "the transport trusted the system store";
    }

    stranger.stop();
    // Cleanup comes before the skip, because GTEST_SKIP returns from the test at once.
    fs::remove_all(other);
    if (!can_sandbox)
        GTEST_SKIP() << "bwrap cannot make a mount namespace here; the system-store half did not run";
}

TEST_F(CurlTransport, CommittedPublicRootBundleLoads) {
    std::ifstream file(TAVLO_SOURCE_DIR "/native/manifest/trusted_roots.pem");
    const std::string public_roots(std::istreambuf_iterator<char>(file), {});
    // A file that could not be opened reads as an empty string, and this stops the test before it
    // draws conclusions from that.
    ASSERT_NE(public_roots.find("BEGIN CERTIFICATE"), std::string::npos);

    CurlHttpTransport public_only({.trusted_roots_pem = public_roots});
    EXPECT_TRUE(std::holds_alternative<HttpFailure>(public_only.send(get(url("/ok")))));
    // Every certificate of the bundle parses: the stand-in's CA appended after them still counts.
    CurlHttpTransport public_and_standin({.trusted_roots_pem = public_roots + testing::standin_ca_pem()});
    auto outcome = public_and_standin.send(get(url("/ok")));
    EXPECT_TRUE(std::holds_alternative<HttpResponse>(outcome)) << std::get<HttpFailure>(outcome).text;
}

// libcurl is loaded on first use, not linked: a library that cannot be loaded is a sending failure
// that names it, and the real one resolves every entry point the transport calls.
TEST(CurlLibrary, LoadsOnFirstUseAndNamesAMissingLibrary) {
    auto missing = load_curl_library("libtavlo-no-such-curl.so.4");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("could not load libtavlo-no-such-curl.so.4"), std::string::npos) << missing.error();

    auto loaded = curl_library();
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_NE((*loaded)->easy_setopt, nullptr);
    EXPECT_NE((*loaded)->url_set, nullptr);
}

// Run by the test above inside the sandbox whose system store trusts TAVLO_STRANGER_URL's server.
TEST(CurlTransportSandboxed, DISABLED_RefusesWhatOnlyTheSystemStoreTrusts) {
    const char* url = std::getenv("TAVLO_STRANGER_URL");
    // Without the parent's variable there is no server to ask, so a run by hand fails here instead
    // of building a string from null.
    ASSERT_NE(url, nullptr);
    CurlHttpTransport transport(testing::standin_transport_options());
    auto outcome = transport.send(get(url));
    auto* failure = std::get_if<HttpFailure>(&outcome);
    ASSERT_NE(failure, nullptr);
    EXPECT_FALSE(failure->head_received);
}

}  // namespace
}  // namespace tavlo
