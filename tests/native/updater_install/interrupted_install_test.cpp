// An install killed between any two of its steps leaves an install that starts, and the next install
// tidies up after it; installs into one prefix take turns.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/linux/updater_install.h"
#include "update_fixtures.h"

namespace tavlo::platform {
namespace {

namespace fs = std::filesystem;

using testing::launcher;

// Inside tavlo::platform the name testing means tavlo::testing, which is why GoogleTest's own
// namespace is spelled ::testing in this code.
std::string output_of(const fs::path& path) { return testing::output_of(path.string()); }

// Lists one level only, dot files such as .install.lock included. A set makes the comparison
// independent of the order the directory is read in.
std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class InterruptedInstall : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tavlo-install-XXXXXX").string();
        // mkdtemp writes the generated name over the X's in pattern, so root can be taken from it
        // only after this call.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        root = pattern;
        prefix = root / "prefix";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Runs 0.1.13; 0.2.0 is installed too and `current` names it (an update not restarted into yet).
    InstallLayout make_install() {
        // The step loop calls this once per round, and creating the link below would fail if the
        // last round's `current` were still there.
        fs::remove_all(prefix);
        for (const char* version : {"0.1.13", "0.2.0"}) {
            fs::create_directories(prefix / "versions" / version);
            std::ofstream(prefix / "versions" / version / "tavlo") << launcher(version);
            // A file made by ofstream has no execute bits, and output_of has to run it.
            fs::permissions(prefix / "versions" / version / "tavlo", fs::perms::owner_all);
        }
        // The target is relative to prefix; the reinstall test expects the same text,
        // versions/0.2.0, to be read back from the link.
        fs::create_directory_symlink("versions/0.2.0", prefix / "current");
        // Built from the 0.1.13 executable while `current` names 0.2.0, so installing 0.2.0
        // replaces the copy that starts next, not the one in use.
        auto layout = install_layout_of((prefix / "versions" / "0.1.13" / "tavlo").string());
        EXPECT_TRUE(layout.ok());
        return *layout;
    }

    // What starts the app must be a folder with a regular executable tavlo that runs.
    void expect_startable(const std::set<std::string>& may_say) {
        struct stat info {};
        // stat follows the link, so a dangling `current` fails here.
        ASSERT_EQ(::stat((prefix / "current").c_str(), &info), 0) << "current leads nowhere";
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // lstat still follows `current` in the middle of the path but not the last name, so a
        // tavlo that is itself a link is rejected.
        ASSERT_EQ(::lstat((prefix / "current" / "tavlo").c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_TRUE(may_say.count(output_of(prefix / "current" / "tavlo"))) << output_of(prefix / "current" / "tavlo");
    }

    fs::path root, prefix;
    // The same version make_install already put in place; only the printed text, "0.2.0" or "0.2.0
    // again", tells the old copy from the new one.
    const SemanticVersion version{0, 2, 0, "", ""};
    const std::string package =
        testing::update_package({testing::tar_file("tavlo", launcher("0.2.0 again")), testing::tar_file("lib/x", "x")});
};

TEST_F(InterruptedInstall, AReinstallStoppedAtAnyStepLeavesAStartableInstall) {
    const InstallStep steps[] = {InstallStep::Locked,     InstallStep::Staged,         InstallStep::Unpacked,
                                 InstallStep::Checked,    InstallStep::Synced,         InstallStep::PutInPlace,
                                 InstallStep::OldCopyRemoved, InstallStep::LinkMade, InstallStep::Switched};
    for (InstallStep stop : steps) {
        // Adds the step's number to each failure message, which would otherwise not show the round
        // it came from.
        SCOPED_TRACE(static_cast<int>(stop));
        InstallLayout layout = make_install();
        InstallOptions options;
        // Returning true ends the install at that step. A step the install never asked about would
        // let it succeed and fail the assertion below, so the loop also proves that each listed
        // step is reached.
        options.stop_after = [stop](InstallStep step) { return step == stop; };
        auto stopped = install_update_package(layout, version, package, options);
        ASSERT_FALSE(stopped.ok());
        // rfind with position 0 can match only at the start, so this is a starts-with check.
        EXPECT_EQ(stopped.error().rfind("the install stopped once ", 0), 0u) << stopped.error();
        // Either copy may be in place, depending on how far the install got; what may not happen
        // is that neither runs.
        expect_startable({"0.2.0", "0.2.0 again"});

        // The next install removes what the stopped one left and completes.
        auto installed = install_update_package(layout, version, package);
        ASSERT_TRUE(installed.ok()) << installed.error();
        expect_startable({"0.2.0 again"});
        EXPECT_EQ(fs::read_symlink(prefix / "current"), "versions/0.2.0");
        // The lock file stays behind after an install. Any leftover staging folder or set-aside
        // copy would show up as an extra name.
        EXPECT_EQ(names_in(prefix / "versions"), (std::set<std::string>{"0.1.13", "0.2.0", ".install.lock"}));
        EXPECT_EQ(names_in(prefix), (std::set<std::string>{"versions", "current"}));
        EXPECT_EQ(output_of(prefix / "versions" / "0.1.13" / "tavlo"), "0.1.13");
    }
}

TEST_F(InterruptedInstall, OneInstallAtATimePerPrefix) {
    InstallLayout layout = make_install();
    // flock belongs to the open file, not the process, so this descriptor competes with the one
    // the install opens even though both live in this test.
    int held = ::open((prefix / "versions" / ".install.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    fs::create_directory(prefix / "versions" / ".staging-inuse");
    // The install has to refuse rather than wait: the lock is held by this very thread, so waiting
    // would never end.
    auto refused = install_update_package(layout, version, package);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("another install"), std::string::npos) << refused.error();
    EXPECT_TRUE(fs::exists(prefix / "versions" / ".staging-inuse")) << "another install's folder is left alone";
    ::close(held);
    // Closing the descriptor released the lock, so .staging-inuse now counts as a leftover and is
    // removed.
    ASSERT_TRUE(install_update_package(layout, version, package).ok());
    EXPECT_FALSE(fs::exists(prefix / "versions" / ".staging-inuse"));
}

}  // namespace
}  // namespace tavlo::platform
