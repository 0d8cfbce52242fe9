// The updater end to end against the stand-in's release host: check, download with progress on the
// call's channel, signature check, install into a temporary prefix and the switch of `current`.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <future>

#include "contract/call_channel.h"
#include "manifest/config.h"
#include "platform/linux/updater_install.h"
#include "platform/linux/updater_plugin.h"
#include "standin/release.h"
#include "support/live/standin_context.h"
#include "support/minisign_tool.h"
#include "update_fixtures.h"

namespace tavlo::platform {
namespace {

namespace fs = std::filesystem;
using standin::Role;
using testing::launcher;
using testing::MinisignTool;

std::string output_of(const fs::path& path) { return testing::output_of(path.string()); }

// Gives each test its own release host, signing keys and installed 0.1.13 in a temporary folder. A
// test usually publishes a release, creates the plugin, obtains a resource id through check_rid
// and passes that id to the download and install commands.
class InstallFromReleaseHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MinisignTool::available()) << "Debian's minisign is needed (scripts/setup.sh installs it)";
        tool.make_key("release");
        tool.make_key("other");

        prefix = tool.dir() / "prefix";
        make_install();
        // The running program is named by its real path under versions, not through `current`, so
        // it still points to the old version after the switch.
        running = (prefix / "versions" / "0.1.13" / "tavlo").string();
        package = make_package("tavlo", launcher("0.2.0"));
    }

    // An installed 0.1.13: prefix/versions/0.1.13/tavlo and prefix/current -> versions/0.1.13.
    void make_install() {
        // Starts from nothing, so tests that loop over cases can call this again to undo an
        // earlier install.
        fs::remove_all(prefix);
        fs::create_directories(prefix / "versions" / "0.1.13");
        write_executable(prefix / "versions" / "0.1.13" / "tavlo", launcher("0.1.13"));
        // The target is relative to the prefix, the folder that holds the link. The tests compare
        // this link text exactly.
        fs::create_directory_symlink("versions/0.1.13", prefix / "current");
    }

    static void write_executable(const fs::path& path, const std::string& text) {
        // The unnamed stream is closed at the end of this statement. That matters because the file
        // is executed later, and Linux refuses to run a file that is still open for writing.
        std::ofstream(path) << text;
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }

    // A gzip'd tar holding one executable file named `name`.
    std::string make_package(const std::string& name, const std::string& text) {
        // The counter gives each package its own folder and archive, so files from an earlier one
        // can't slip into a later one.
        fs::path folder = tool.dir() / ("pkg-" + std::to_string(++packages));
        fs::create_directories(folder);
        write_executable(folder / name, text);
        std::string file = "pkg-" + std::to_string(packages) + ".tar.gz";
        // -C with "." packs the folder's content and not the folder itself, so the executable sits
        // at the top of the archive, where the installer looks for it.
        tool.run("tar -czf " + file + " -C " + folder.string() + " .");
        return tool.read(file);
    }

    // Signs exactly the bytes it publishes, so a release is valid unless the test names another
    // signer or scripts a different answer for the download. The signing file's name uses the same
    // counter as the packages, so names don't repeat.
    void publish(const std::string& version, const std::string& bytes, const std::string& signer = "release") {
        standin::publish_release(live.standin, {version, "Faster reports.", bytes,
                                                tool.sign(signer, "signed-" + std::to_string(++packages), bytes)});
    }

    // Starts from the compiled configuration and replaces just what must be under the test's
    // control: the running version, the endpoint and the public key. The version is pinned to
    // 0.1.13 so that a change of the real one can't alter which releases count as newer.
    std::unique_ptr<UpdaterPlugin> make_plugin(std::string running_executable, InstallOptions install = {}) {
        auto config = make_app_config();
        EXPECT_TRUE(config.ok());
        config->version = "0.1.13";
        config->plugin_settings["updater"]["endpoints"] = Json::array({live.standin.base_url(Role::Release) + "/latest.json"});
        config->plugin_settings["updater"]["pubkey"] = tool.public_key_setting("release");
        auto package_info = make_package_info(*config);
        EXPECT_TRUE(package_info.ok());
        auto plugin = UpdaterPlugin::create(*config, *package_info,
                                            UpdaterServices{live.http, live.app, live.executor,
                                                            [running_executable] { return running_executable; },
                                                            install});
        EXPECT_TRUE(plugin.ok()) << (plugin.ok() ? "" : plugin.error());
        (*plugin)->register_commands(commands);
        return std::move(*plugin);
    }

    // Calls a plugin command and waits for its answer, noting how many events had gone out by then.
    Result<Json> call(const std::string& key, Json args) {
        // The promise is shared because a promise can't be copied, while a callback stored in a
        // std::function must be. Sharing also keeps it alive for as long as the callback exists.
        auto answer = std::make_shared<std::promise<Result<Json>>>();
        const PluginCommandHandler* handler = commands.find(key);
        if (!handler)
            return fail("no handler for " + key);
        (*handler)(std::move(args), [this, answer](Result<Json> outcome) {
            // Must come before set_value, which releases the waiting test. In this order the test
            // reads a finished count, and events sent after the answer are not included in it.
            events_at_answer = live.app.events_named(kChannelEvent).size();
            answer->set_value(std::move(outcome));
        });
        // Blocks until the handler answers, which may happen on another thread. A handler that did
        // not answer would hang the test here.
        return answer->get_future().get();
    }

    // Runs a check that is expected to find an update and returns its resource id. The id is 0
    // when the answer holds no update, with the failure already recorded.
    uint64_t check_rid() {
        auto found = call("plugin:updater|check", Json::object());
        EXPECT_TRUE(found.ok()) << (found.ok() ? "" : found.error());
        EXPECT_TRUE(found->is_object()) << to_compact_json(*found);
        return found->is_object() ? (*found)["rid"].get<uint64_t>() : 0;
    }

    // The old install is untouched: `current` still names it, it runs, and nothing half-made is left.
    void expect_old_install_intact() {
        // read_symlink gives the link's own text without following it. Running the program through
        // the link, as the next line does, proves that the target works as well.
        EXPECT_EQ(fs::read_symlink(prefix / "current"), "versions/0.1.13");
        EXPECT_EQ(output_of(prefix / "current" / "tavlo"), "0.1.13");
        std::vector<std::string> left;
        // A leftover staging folder or a half-installed 0.2.0 would show up in this list. The lock
        // file is left out, as it may stay between installs.
        for (const auto& entry : fs::directory_iterator(prefix / "versions"))
            if (entry.path().filename() != ".install.lock")
                left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"0.1.13"});
    }

    testing::StandinContext live;
    MinisignTool tool;
    PluginCommands commands;
    fs::path prefix;
    std::string running;
    std::string package;
    int packages = 0;
    // Set by call() when the answer arrives. Comparing it with the final number of events shows
    // whether the channel was complete by then.
    size_t events_at_answer = 0;
};

TEST_F(InstallFromReleaseHost, InstallsTheNewVersionAndSwitchesCurrent) {
    publish("0.2.0", package);
    auto plugin = make_plugin(running);

    auto found = call("plugin:updater|check", Json::object());
    ASSERT_TRUE(found.ok()) << found.error();
    EXPECT_EQ((*found)["version"], "0.2.0");
    EXPECT_EQ((*found)["currentVersion"], "0.1.13");
    EXPECT_EQ((*found)["body"], "Faster reports.");

    // The number in onEvent is the caller's channel. It comes back as the id of each message,
    // which the loop below checks.
    auto installed = call("plugin:updater|download_and_install", Json{{"rid", (*found)["rid"]}, {"onEvent", 7}});
    ASSERT_TRUE(installed.ok()) << installed.error();

    // The new version runs through `current`; the old folder is still there for the running process.
    EXPECT_EQ(fs::read_symlink(prefix / "current"), "versions/0.2.0");
    EXPECT_EQ(output_of(prefix / "current" / "tavlo"), "0.2.0");
    EXPECT_EQ(output_of(running), "0.1.13");
    // A restart has to go through `current`. Starting the running path again would bring back
    // 0.1.13.
    EXPECT_EQ(restart_executable_for(running), (prefix / "current" / "tavlo").string());

    // Started (with the length), progress adding up to it, Finished, then the channel's end, all
    // before the answer.
    auto messages = live.app.events_named(kChannelEvent);
    // The smallest complete sequence is Started, one Progress, Finished and the channel's end. How
    // many Progress messages there are depends on how the body is split.
    ASSERT_GE(messages.size(), 4u);
    EXPECT_EQ(events_at_answer, messages.size());
    uint64_t total = 0;
    for (size_t i = 0; i < messages.size(); ++i) {
        const Json& payload = messages[i].payload;
        EXPECT_EQ(payload["id"], 7);
        // The indices have to run from 0 without a gap, so a lost, repeated or reordered message
        // fails here.
        EXPECT_EQ(payload["index"], i);
        if (i == 0)
            EXPECT_EQ(payload["message"], (Json{{"event", "Started"}, {"data", {{"contentLength", package.size()}}}}));
        else if (i + 2 < messages.size())
            total += payload["message"]["data"]["chunkLength"].get<uint64_t>();
    }
    // With 4 messages the loop adds up just index 1, since i + 2 < 4 leaves out Finished and the
    // end, which are compared separately below.
    EXPECT_EQ(total, package.size());
    EXPECT_EQ(messages[messages.size() - 2].payload["message"], (Json{{"event", "Finished"}}));
    EXPECT_EQ(messages.back().payload["end"], true);

    // A further check from the old process finds the same release (it still runs 0.1.13), and an
    // install of it again replaces the folder without harm.
    uint64_t again = check_rid();
    // The folder versions/0.2.0 already exists now, and `current` points to it. An installer that
    // expected a free name would fail on this second round.
    ASSERT_TRUE(call("plugin:updater|download_and_install", Json{{"rid", again}, {"onEvent", 8}}).ok());
    EXPECT_EQ(output_of(prefix / "current" / "tavlo"), "0.2.0");
    EXPECT_TRUE(call("plugin:resources|close", Json{{"rid", again}}).ok());
    // The first close releases the resource, so the same id is unknown the second time. This also
    // shows that installing had not released it already.
    EXPECT_FALSE(call("plugin:resources|close", Json{{"rid", again}}).ok());
}

TEST_F(InstallFromReleaseHost, DownloadThenInstallAsTwoCalls) {
    publish("0.2.0", package);
    auto plugin = make_plugin(running);
    uint64_t rid = check_rid();
    // The id is valid, but there is no package behind it yet. The error asks for the download and
    // does not start one.
    EXPECT_EQ(call("plugin:updater|install", Json{{"rid", rid}}).error(), "the update has not been downloaded yet");
    ASSERT_TRUE(call("plugin:updater|download", Json{{"rid", rid}, {"onEvent", 1}}).ok());
    EXPECT_EQ(fs::read_symlink(prefix / "current"), "versions/0.1.13") << "download alone installs nothing";
    // No onEvent is passed: installing works on the package already held for this id and reports
    // no progress.
    ASSERT_TRUE(call("plugin:updater|install", Json{{"rid", rid}}).ok());
    EXPECT_EQ(output_of(prefix / "current" / "tavlo"), "0.2.0");
}

// Each case breaks a different stage: signature, content, transfer, package layout and unpacking.
// After each of them the old version must still be the one that runs.
TEST_F(InstallFromReleaseHost, FailuresLeaveTheOldInstall) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* error_start;
    };
    const std::string url_path = "/download/tavlo-0.2.0-linux-x86_64.tar.gz";
    const Case cases[] = {
        {"signed by another key", [&] { publish("0.2.0", package, "other"); },
         "the update was refused: the signature was made with another key"},
        {"package altered on the host", [&] {
             publish("0.2.0", package);
             std::string altered = package;
             // Changes one bit in the middle byte. The release was published with the signature of
             // the unaltered package, so the two no longer match.
             altered[altered.size() / 2] ^= 0x20;
             // Scripted after publishing, so the manifest and its signature stay genuine and just
             // the download is replaced.
             live.standin.script(Role::Release, "GET", url_path, standin::Answer{.status = 200, .body = altered});
         }, "the update was refused: the signature does not match the package"},
        {"download cut short", [&] {
             publish("0.2.0", package);
             standin::Answer cut{.status = 200, .body = package};
             // The host sends half of the body and stops. The wording after the expected opening
             // comes from the transport, so it is not compared.
             cut.cut_after_bytes = package.size() / 2;
             live.standin.script(Role::Release, "GET", url_path, cut);
         }, "the update could not be downloaded: "},
        {"package without the executable", [&] { publish("0.2.0", make_package("other-name", launcher("0.2.0"))); },
         "the update package holds no executable named tavlo"},
        {"package that is not an archive", [&] { publish("0.2.0", "plain text, signed but no archive"); },
         "the update package could not be unpacked"},
    };
    // One plugin serves all the cases, so a failed attempt must not leave it busy or block the
    // next one.
    auto plugin = make_plugin(running);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the altered or shortened download of an earlier case could be served to a
        // later one.
        live.standin.clear_scripts();
        c.arrange();
        uint64_t rid = check_rid();
        auto outcome = call("plugin:updater|download_and_install", Json{{"rid", rid}, {"onEvent", 3}});
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error().rfind(c.error_start, 0), 0u) << outcome.error();
        expect_old_install_intact();
        // The channel is closed on failure too. A listener waiting for its end would otherwise
        // wait for ever.
        EXPECT_EQ(live.app.events_named(kChannelEvent).back().payload["end"], true);
    }
}

// Sets an environment variable for one test (before any call runs, so no thread reads it meanwhile).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        // The old value is copied before setenv replaces it, since the pointer from getenv may not
        // outlive the change.
        if (const char* old = getenv(name))
            m_old = old;
        setenv(name, value, 1);
    }
    // A variable that was not set before is removed again and not left empty, which programs can
    // tell apart.
    ~ScopedEnv() { m_old ? (void)setenv(m_name, m_old->c_str(), 1) : (void)unsetenv(m_name); }

private:
    // Just the pointer is kept, so the name must outlive this object. A string literal does.
    const char* m_name;
    std::optional<std::string> m_old;
};

// These packages are correctly signed, so the signature check lets them through and the unpacking
// has to hold on its own. Each case either is refused with the old version intact, or installs
// with its files inside the new version's folder.
TEST_F(InstallFromReleaseHost, HostilePackagesAreRefusedOrContained) {
    using testing::TarMember;
    using testing::tar_file;
    using testing::tar_hard_link;
    using testing::tar_symlink;
    // A folder beside the prefix that every hostile member aims at; it must end as it began.
    const fs::path outside = tool.dir() / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "secret") << "secret";
    const std::string out_abs = outside.string();
    // Three steps up lead from the staging folder to versions, then to the prefix and then to the
    // tool's folder, where outside lies.
    const std::string out_up = "../../../outside";  // from the staging folder prefix/versions/.staging-*
    const std::string executable = launcher("0.2.0");
    // At 1 MiB, four times the 256 KiB allowed below. The limit counts unpacked bytes, so it holds
    // however small the archive itself is.
    const std::string big(1024 * 1024, '\0');

    struct Case {
        const char* name;
        std::vector<TarMember> members;
        const char* error_start;  // nullptr: installs, with everything inside the new version's folder
        std::string kept_inside = {};  // then: a member found there
    };
    // An absolute member is not refused: its leading slash is dropped, so out_abs + "/planted"
    // lands under the version's folder at that path without the first character. Links are judged
    // by where they lead: "share/data" stays inside and installs, while ".." and /bin/sh are
    // refused. The executable itself must be a real file, so even a link to bin/tavlo within the
    // package is not accepted.
    const Case cases[] = {
        {"an absolute member", {tar_file("tavlo", executable), tar_file(out_abs + "/planted", "x")}, nullptr,
         out_abs.substr(1) + "/planted"},
        {"a member through a link to an absolute folder",
         {tar_file("tavlo", executable), tar_symlink("d", out_abs), tar_file("d/planted", "x")},
         "the update package could not be unpacked"},
        {"a member through a link to a folder up and out",
         {tar_file("tavlo", executable), tar_symlink("r", out_up), tar_file("r/planted", "x")},
         "the update package could not be unpacked"},
        {"a member with ..", {tar_file("tavlo", executable), tar_file(out_up + "/planted", "x")},
         "the update package could not be unpacked"},
        {"the executable a link to /bin/sh", {tar_symlink("tavlo", "/bin/sh")},
         "the update package was refused: the link tavlo leads outside the package"},
        {"the executable a link inside the package",
         {tar_file("bin/tavlo", executable), tar_symlink("tavlo", "bin/tavlo")},
         "the update package was refused: its tavlo is not an executable file"},
        {"a link up out of the package", {tar_file("tavlo", executable), tar_symlink("up", "..")},
         "the update package was refused: the link up leads outside the package"},
        {"a hard link out of the package",
         {tar_file("tavlo", executable), tar_hard_link("stolen", out_abs + "/secret")},
         "the update package could not be unpacked"},
        {"a second name for the executable",
         {tar_file("tavlo", executable), tar_hard_link("tavlo-again", "tavlo")},
         "the update package was refused: "},
        {"a named pipe", {tar_file("tavlo", executable), TarMember{"pipe", TarMember::Fifo, {}, {}, 0644}},
         "the update package was refused: pipe is neither a file, a folder nor a link"},
        {"more than the cap unpacked", {tar_file("tavlo", executable), tar_file("filler", big, 0644)},
         "the update package unpacks to more than 262144 bytes"},
        {"a relative link that stays inside",
         {tar_file("tavlo", executable), tar_file("share/data", "x", 0644), tar_symlink("data", "share/data")}, nullptr,
         "data"},
    };

    // Settings of the user's that once steered the unpacking.
    ScopedEnv tar_options("TAR_OPTIONS", "--absolute-names");
    // The variable above is set before the plugin exists. With GNU tar the option would keep the
    // leading slash of the absolute member and write it to the outside folder, so the first case
    // also proves that the setting has no effect.
    auto plugin = make_plugin(running, InstallOptions{.max_unpacked_bytes = 256 * 1024});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Some cases install 0.2.0 and move `current`. The next one must start from 0.1.13 again,
        // or its check for an intact old install would mean nothing.
        make_install();
        publish("0.2.0", testing::update_package(c.members));
        uint64_t rid = check_rid();
        auto outcome = call("plugin:updater|download_and_install", Json{{"rid", rid}, {"onEvent", 4}});
        if (c.error_start) {
            ASSERT_FALSE(outcome.ok());
            EXPECT_EQ(outcome.error().rfind(c.error_start, 0), 0u) << outcome.error();
            expect_old_install_intact();
        } else {
            ASSERT_TRUE(outcome.ok()) << outcome.error();
            EXPECT_EQ(output_of(prefix / "current" / "tavlo"), "0.2.0");
            // symlink_status looks at the entry itself, so the last case asks for the link "data"
            // and not for the file it leads to.
            EXPECT_TRUE(fs::exists(fs::symlink_status(prefix / "versions" / "0.2.0" / c.kept_inside)));
        }
        std::vector<std::string> beside;
        for (const auto& entry : fs::directory_iterator(outside))
            beside.push_back(entry.path().filename().string());
        // Holds for refused and installed cases alike: a file planted before a refusal would count
        // as an escape too.
        EXPECT_EQ(beside, std::vector<std::string>{"secret"});
        struct stat secret {};
        ASSERT_EQ(::stat((outside / "secret").c_str(), &secret), 0);
        // A hard link made from the package would raise the count to 2, even if the link's own
        // file name were somewhere this test does not look.
        EXPECT_EQ(secret.st_nlink, 1u);
        EXPECT_EQ(tool.read("outside/secret"), "secret");
    }
}

TEST_F(InstallFromReleaseHost, AFailedInstallDropsThePackage) {
    // Signed correctly, so the download succeeds and the refusal comes from the install step,
    // which this test needs.
    publish("0.2.0", testing::update_package({testing::tar_symlink("tavlo", "/bin/sh")}));
    auto plugin = make_plugin(running);
    uint64_t rid = check_rid();
    ASSERT_TRUE(call("plugin:updater|download", Json{{"rid", rid}, {"onEvent", 1}}).ok());
    EXPECT_FALSE(call("plugin:updater|install", Json{{"rid", rid}}).ok());
    // The second attempt gives the same error as before any download. The refused package is no
    // longer held, so trying again requires a new download.
    EXPECT_EQ(call("plugin:updater|install", Json{{"rid", rid}}).error(), "the update has not been downloaded yet");
    expect_old_install_intact();
}

// The program runs from a folder without the versions and current layout, as a developer's build
// does. Installing there would overwrite the build.
TEST_F(InstallFromReleaseHost, ABuildFolderIsNeverReplaced) {
    publish("0.2.0", package);
    fs::path build = tool.dir() / "build" / "native" / "platform" / "linux";
    fs::create_directories(build);
    write_executable(build / "tavlo", launcher("0.1.13"));
    auto plugin = make_plugin((build / "tavlo").string());
    uint64_t rid = check_rid();
    // Forgets the requests made by the check, so the count below covers the install attempt alone.
    live.standin.clear_records();
    auto outcome = call("plugin:updater|download_and_install", Json{{"rid", rid}, {"onEvent", 1}});
    ASSERT_FALSE(outcome.ok());
    EXPECT_NE(outcome.error().find("never a build folder"), std::string::npos) << outcome.error();
    // The location is judged before the download starts, so no package is fetched that could not
    // be installed.
    EXPECT_EQ(live.standin.hits(Role::Release, "/download/tavlo-0.2.0-linux-x86_64.tar.gz"), 0);
    EXPECT_EQ(output_of(build / "tavlo"), "0.1.13");
    // Outside an installed layout there is no `current` to go through, so the running path itself
    // is returned.
    EXPECT_EQ(restart_executable_for((build / "tavlo").string()), (build / "tavlo").string());
}

// Both ways of having no update, an empty host and a release equal to the running version, give a
// success with null.
TEST_F(InstallFromReleaseHost, NothingNewerMeansNoUpdate) {
    auto plugin = make_plugin(running);
    auto none = call("plugin:updater|check", Json::object());  // nothing published: 204
    ASSERT_TRUE(none.ok()) << none.error();
    EXPECT_TRUE(none->is_null());
    publish("0.1.13", package);
    none = call("plugin:updater|check", Json::object());
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->is_null());
}

TEST_F(InstallFromReleaseHost, OneInstallAtATime) {
    publish("0.2.0", package);
    standin::Answer slow{.status = 200};
    // The first 10 bytes go out at once and the rest 400 ms later. That pause keeps the first
    // install busy long enough for the second request to meet it.
    slow.chunks = {{std::chrono::milliseconds(0), package.substr(0, 10)},
                   {std::chrono::milliseconds(400), package.substr(10)}};
    live.standin.script(Role::Release, "GET", "/download/tavlo-0.2.0-linux-x86_64.tar.gz", slow);
    auto plugin = make_plugin(running);
    uint64_t rid = check_rid();

    // call() blocks until its answer, so the first install needs a thread of its own while the
    // test sends the second request.
    auto first = std::async(std::launch::async, [&] {
        return call("plugin:updater|download_and_install", Json{{"rid", rid}, {"onEvent", 1}});
    });
    // The second press arrives while the first is still downloading.
    while (live.standin.hits(Role::Release, "/download/tavlo-0.2.0-linux-x86_64.tar.gz") == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    PluginCommands& table = commands;
    // The handler is called directly and not through call(), which would write events_at_answer
    // from two requests at once. The callback refers to this local promise, so the test waits for
    // it before going on.
    std::promise<Result<Json>> second;
    (*table.find("plugin:updater|download_and_install"))(Json{{"rid", rid}, {"onEvent", 2}},
                                                         [&](Result<Json> r) { second.set_value(std::move(r)); });
    auto refused = second.get_future().get();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "an update is already being downloaded or installed");
    // Refusing the second request must not disturb the first, which still completes and switches
    // `current`.
    ASSERT_TRUE(first.get().ok());
    EXPECT_EQ(output_of(prefix / "current" / "tavlo"), "0.2.0");
}

TEST(UpdaterSettings, UnusableSettingsAreRefused) {
    auto config = make_app_config();
    ASSERT_TRUE(config.ok());
    auto package_info = *make_package_info(*config);
    testing::RecordingApp app;
    testing::ThreadExecutor executor;
    testing::ScriptedTransport http;
    auto make = [&] {
        return UpdaterPlugin::create(*config, package_info, UpdaterServices{http, app, executor, [] { return std::string(); }});
    };
    EXPECT_TRUE(make().ok()) << "the compiled settings are usable";
    // A key whose id minisign wrote with its leading zeros dropped makes a shorter file: still a key.
    MinisignTool tool;
    tool.make_key("short-id");
    std::string key_file = tool.public_key_file("short-id");
    config->plugin_settings["updater"]["pubkey"] =
        base64_encode("untrusted comment: minisign public key 9A3\n" + key_file.substr(key_file.find('\n') + 1));
    auto with_short_id = make();
    EXPECT_TRUE(with_short_id.ok()) << (with_short_id.ok() ? "" : with_short_id.error());
    config->plugin_settings["updater"]["pubkey"] = std::string(152, 'A');
    EXPECT_FALSE(make().ok());
    config->plugin_settings["updater"]["pubkey"] = "short";
    EXPECT_FALSE(make().ok());
}

}  // namespace
}  // namespace tavlo::platform
