/*
 * Builds update packages in memory and runs the scripts unpacked from them. The tar_ helpers fill
 * TarMember values, tar_archive lays them out as one string of 512-byte blocks, and gzip
 * compresses that string; update_package chains the last two. Bad names and compression errors are
 * reported as GoogleTest failures, so these calls belong inside a running test. output_of strips
 * the newline that launcher's echo adds, so what went into launcher compares equal to what comes
 * out.
 */
#pragma once
// What the updater's tests install and run: update packages written member by member (ustar headers
// by hand, so a test can put in what no well-behaved tool writes: absolute names, "..", links out),
// gzip-compressed like released ones, and small executables that say which version they are.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace tavlo::testing {

struct TarMember {
    // The values are the type characters of the tar format and go into the header unchanged.
    enum Type : char { File = '0', HardLink = '1', Symlink = '2', Folder = '5', Fifo = '6' };
    std::string name;
    Type type = File;
    // Written for File members only; for other types it is ignored and the header's size is 0.
    std::string content;  // a file's bytes
    std::string link;     // a link's target
    unsigned mode = 0755;
};

inline TarMember tar_file(std::string name, std::string content, unsigned mode = 0755) {
    return {std::move(name), TarMember::File, std::move(content), {}, mode};
}
inline TarMember tar_symlink(std::string name, std::string target) {
    return {std::move(name), TarMember::Symlink, {}, std::move(target), 0777};
}
inline TarMember tar_hard_link(std::string name, std::string target) {
    return {std::move(name), TarMember::HardLink, {}, std::move(target), 0644};
}

inline std::string tar_archive(const std::vector<TarMember>& members) {
    std::string out;
    for (const auto& member : members) {
        // Zero filling supplies the terminators and the fields that are not set below.
        char header[512] = {};
        std::string name = member.name, prefix;
        if (name.size() > 100) {  // ustar keeps long names as prefix "/" name
            // Takes the last slash at index 155 or lower, so the prefix fits its 155-byte field. A
            // 120-character name with that slash at index 60 splits into a prefix of 60 and a name
            // of 59; the slash itself is not stored.
            size_t slash = name.rfind('/', 155);
            prefix = name.substr(0, slash);
            name = name.substr(slash + 1);
        }
        // Exactly 100 is allowed: a full name field needs no terminator.
        EXPECT_LE(name.size(), 100u) << member.name;
        EXPECT_LE(member.link.size(), 100u) << member.link;
        std::memcpy(header, name.data(), name.size());
        // Seven octal digits and a NUL fill the field, so 0755 becomes 0000755.
        std::snprintf(header + 100, 8, "%07o", member.mode);
        std::snprintf(header + 108, 8, "%07o", 0);
        std::snprintf(header + 116, 8, "%07o", 0);
        // The size is octal as well: 10 bytes of content give 00000000012.
        std::snprintf(header + 124, 12, "%011zo", member.type == TarMember::File ? member.content.size() : 0);
        std::snprintf(header + 136, 12, "%011o", 1765000000u);
        // The checksum is defined with its own field counted as eight spaces, so they must be in
        // place before the sum.
        std::memset(header + 148, ' ', 8);
        header[156] = member.type;
        std::memcpy(header + 157, member.link.data(), member.link.size());
        // The literal is split because "\000" would be read as a single octal escape instead of a
        // NUL followed by two digits.
        std::memcpy(header + 257, "ustar\0" "00", 8);
        std::memcpy(header + 345, prefix.data(), prefix.size());
        unsigned sum = 0;
        for (unsigned char c : header)
            sum += c;
        // Six digits and a NUL replace seven of the spaces; the eighth stays, as the format
        // expects.
        std::snprintf(header + 148, 8, "%06o", sum);
        out.append(header, sizeof header);
        if (member.type == TarMember::File) {
            out += member.content;
            // Pads to a full block: 10 bytes get 502 more, while 512 bytes get none thanks to the
            // outer modulo.
            out.append((512 - member.content.size() % 512) % 512, '\0');
        }
    }
    // Two zero blocks mark the end of the archive.
    out.append(1024, '\0');
    return out;
}

inline std::string gzip(const std::string& plain) {
    GZlibCompressor* compressor = g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, 6);
    std::string out, chunk(64 * 1024, '\0');
    size_t offset = 0;
    for (GConverterResult result = G_CONVERTER_CONVERTED; result != G_CONVERTER_FINISHED;) {
        gsize read = 0, written = 0;
        // One call may take part of the input or fill the chunk, so offset and out advance by what
        // it reports. The end flag is passed each time because all the input is already there.
        result = g_converter_convert(G_CONVERTER(compressor), plain.data() + offset, plain.size() - offset,
                                     chunk.data(), chunk.size(), G_CONVERTER_INPUT_AT_END, &read, &written, nullptr);
        if (result == G_CONVERTER_ERROR) {
            ADD_FAILURE() << "gzip failed";
            break;
        }
        offset += read;
        out.append(chunk.data(), written);
    }
    g_object_unref(compressor);
    return out;
}

inline std::string update_package(const std::vector<TarMember>& members) { return gzip(tar_archive(members)); }

// An executable that prints `says`.
inline std::string launcher(const std::string& says) { return "#!/bin/sh\necho '" + says + "'\n"; }

// What the executable behind `path` prints.
inline std::string output_of(const std::string& path) {
    // Error output is merged in, so a file that cannot run shows the shell's message in the failed
    // comparison.
    FILE* pipe = popen(("'" + path + "' 2>&1").c_str(), "r");
    if (!pipe)
        return "(cannot run)";
    std::string out;
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    pclose(pipe);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

}  // namespace tavlo::testing
