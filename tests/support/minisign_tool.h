#pragma once
// Keys and signatures made by Debian's `minisign` in a temporary folder, for the updater's tests.
// The folder and everything in it go away with the object.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/crypto.h"

namespace tavlo::testing {

class MinisignTool {
public:
    MinisignTool() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavlo-minisign-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            ADD_FAILURE() << "cannot make a temporary folder";
        m_dir = pattern;
    }
    ~MinisignTool() {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    static bool available() { return std::system("minisign -v >/dev/null 2>&1") == 0; }

    const std::filesystem::path& dir() const { return m_dir; }

    // Makes the key pair <name>.pub / <name>.key (no password).
    void make_key(const std::string& name) {
        run("minisign -G -W -p " + quoted(name + ".pub") + " -s " + quoted(name + ".key") + " >/dev/null");
    }

    // The public-key file's text, and the updater's form of it (that file base64-encoded).
    std::string public_key_file(const std::string& name) const { return read(name + ".pub"); }
    std::string public_key_setting(const std::string& name) const { return base64_encode(public_key_file(name)); }

    // Signs `bytes` (written to `file`) with the key `name`; returns the signature file's text.
    std::string sign(const std::string& name, const std::string& file, const std::string& bytes,
                     const std::string& trusted_comment = "timestamp:1765000000\tfile:package.tar.gz",
                     bool legacy = false) {
        write(file, bytes);
        run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + quoted(name + ".key") + " -m " + quoted(file) +
            " -t " + quoted_text(trusted_comment) + " >/dev/null");
        return read(file + ".minisig");
    }

    void write(const std::string& file, const std::string& bytes) const {
        std::ofstream out(m_dir / file, std::ios::binary);
        out << bytes;
    }
    std::string read(const std::string& file) const {
        std::ifstream in(m_dir / file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Runs a shell command inside the folder; a failure fails the test.
    void run(const std::string& command) const {
        std::string line = "cd " + quoted_text(m_dir.string()) + " && " + command;
        int status = std::system(line.c_str());
        if (status != 0)
            ADD_FAILURE() << "command failed (" << status << "): " << command;
    }

private:
    static std::string quoted_text(const std::string& text) {
        std::string out = "'";
        for (char c : text)
            out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    }
    std::string quoted(const std::string& file) const { return quoted_text((m_dir / file).string()); }

    std::filesystem::path m_dir;
};

}  // namespace tavlo::testing
