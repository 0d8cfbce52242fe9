// Build-time generator: compiles the built page folder into a C++ source holding the asset table.
//
//   embed_assets DIST_DIR OUTPUT_CPP QUALIFIED_FUNCTION
//
// Every file under DIST_DIR becomes one entry keyed by "/" and its relative path, stored as one
// Brotli stream (quality 11, 22-bit window). The content-security hashes are computed here from the
// built files, never copied by hand: each script module an HTML page loads (global hashes) and the
// text of each page's inline scripts (that page's hashes). The output defines
// `tavlo::AssetTableData QUALIFIED_FUNCTION()` (see native/manifest/assets.h).

#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWindowBits = 22;

struct Entry {
    std::string key;
    std::string bytes;
    std::string compressed;
};

[[noreturn]] void die(const std::string& message) {
    std::cerr << "embed_assets: " << message << "\n";
    std::exit(1);
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        die("cannot read " + path.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string compress(const std::string& bytes, const std::string& key) {
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 1024, '\0');
    size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, kWindowBits, BROTLI_MODE_GENERIC, bytes.size(),
                               reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data())))
        die("Brotli compression failed for " + key);
    out.resize(size);
    return out;
}

// "'sha256-<base64 of the SHA-256 digest>'", the form a content-security policy lists.
std::string csp_hash(const std::string& text) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    char encoded[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(encoded, sizeof encoded, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
    return "'sha256-" + std::string(encoded) + "'";
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

struct ScriptTag {
    std::optional<std::string> src;
    std::string inline_text;
};

// The value of one attribute inside a start tag's text, or nothing.
std::optional<std::string> attribute(const std::string& tag, const std::string& name) {
    std::string low = lower(tag);
    size_t at = 0;
    while ((at = low.find(name, at)) != std::string::npos) {
        bool starts_word = at > 0 && std::isspace(static_cast<unsigned char>(low[at - 1]));
        size_t after = at + name.size();
        while (after < low.size() && std::isspace(static_cast<unsigned char>(low[after])))
            ++after;
        if (!starts_word || after >= low.size() || low[after] != '=') {
            at += name.size();
            continue;
        }
        ++after;
        while (after < low.size() && std::isspace(static_cast<unsigned char>(low[after])))
            ++after;
        if (after < tag.size() && (tag[after] == '"' || tag[after] == '\'')) {
            char quote = tag[after];
            size_t end = tag.find(quote, after + 1);
            if (end == std::string::npos)
                return std::nullopt;
            return tag.substr(after + 1, end - after - 1);
        }
        size_t end = after;
        while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) && tag[end] != '>')
            ++end;
        return tag.substr(after, end - after);
    }
    return std::nullopt;
}

// The document's script elements, in order (comments skipped).
std::vector<ScriptTag> script_tags(const std::string& html) {
    std::vector<ScriptTag> tags;
    std::string low = lower(html);
    size_t at = 0;
    while (at < low.size()) {
        size_t comment = low.find("<!--", at);
        size_t open = low.find("<script", at);
        if (open == std::string::npos)
            break;
        if (comment != std::string::npos && comment < open) {
            size_t end = low.find("-->", comment + 4);
            at = end == std::string::npos ? low.size() : end + 3;
            continue;
        }
        size_t name_end = open + 7;
        if (name_end < low.size() && !std::isspace(static_cast<unsigned char>(low[name_end])) &&
            low[name_end] != '>') {
            at = name_end;
            continue;
        }
        // The start tag ends at the first '>' outside a quoted attribute value.
        size_t end = name_end;
        char quote = 0;
        for (; end < html.size(); ++end) {
            char c = html[end];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (end >= html.size())
            die("unterminated <script> tag");
        size_t close = low.find("</script", end + 1);
        if (close == std::string::npos)
            die("<script> without </script>");
        ScriptTag tag;
        std::string start_tag = html.substr(open, end - open);
        tag.src = attribute(start_tag, "src");
        tag.inline_text = html.substr(end + 1, close - end - 1);
        tags.push_back(std::move(tag));
        at = close + 8;
    }
    return tags;
}

// A script source that names a file of the page itself, as a table key; nothing for other origins.
std::optional<std::string> local_key(std::string src, const std::string& page_key) {
    if (src.find("://") != std::string::npos || src.rfind("//", 0) == 0 || src.rfind("data:", 0) == 0)
        return std::nullopt;
    if (auto cut = src.find_first_of("?#"); cut != std::string::npos)
        src.resize(cut);
    if (src.rfind("/", 0) == 0)
        return fs::path(src).lexically_normal().generic_string();
    std::string base = page_key.substr(0, page_key.rfind('/') + 1);
    return fs::path(base + src).lexically_normal().generic_string();
}

std::string cpp_string(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03o", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string byte_array(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() * 5);
    for (size_t i = 0; i < bytes.size(); ++i) {
        out += std::to_string(static_cast<unsigned char>(bytes[i]));
        out += (i % 32 == 31) ? ",\n" : ",";
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        die("usage: embed_assets DIST_DIR OUTPUT_CPP QUALIFIED_FUNCTION");
    fs::path dist = argv[1];
    fs::path output = argv[2];
    std::string function = argv[3];
    if (sodium_init() < 0)
        die("libsodium failed to start");

    std::error_code error;
    if (!fs::is_directory(dist, error))
        die("the built page folder " + dist.string() +
            " does not exist; build the page first (npm ci && npm run build in page/)");
    if (!fs::is_regular_file(dist / "index.html", error))
        die("the built page folder " + dist.string() + " has no index.html; build the page first");

    std::vector<Entry> entries;
    for (const auto& item : fs::recursive_directory_iterator(dist)) {
        if (!item.is_regular_file())
            continue;
        Entry entry;
        entry.key = "/" + fs::relative(item.path(), dist).generic_string();
        entry.bytes = read_file(item.path());
        entries.push_back(std::move(entry));
    }
    // Sorted by key: the table is searched by bisection.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    std::map<std::string, const Entry*> by_key;
    for (auto& entry : entries) {
        entry.compressed = compress(entry.bytes, entry.key);
        by_key[entry.key] = &entry;
    }

    std::vector<std::string> global_hashes;
    std::vector<std::pair<std::string, std::vector<std::string>>> page_hashes;
    for (const auto& entry : entries) {
        if (entry.key.size() < 5 || entry.key.substr(entry.key.size() - 5) != ".html")
            continue;
        std::vector<std::string> inline_hashes;
        for (const auto& tag : script_tags(entry.bytes)) {
            if (!tag.src) {
                inline_hashes.push_back(csp_hash(tag.inline_text));
                continue;
            }
            auto key = local_key(*tag.src, entry.key);
            if (!key)
                continue;
            auto found = by_key.find(*key);
            if (found == by_key.end())
                die(entry.key + " loads " + *tag.src + ", which is not in " + dist.string());
            auto hash = csp_hash(found->second->bytes);
            if (std::find(global_hashes.begin(), global_hashes.end(), hash) == global_hashes.end())
                global_hashes.push_back(hash);
        }
        if (!inline_hashes.empty())
            page_hashes.emplace_back(entry.key, std::move(inline_hashes));
    }

    auto split = function.rfind("::");
    std::string ns = split == std::string::npos ? "" : function.substr(0, split);
    std::string name = split == std::string::npos ? function : function.substr(split + 2);

    std::ostringstream out;
    out << "// Generated by tools/embed_assets from " << dist.generic_string() << ". Do not edit.\n"
        << "#include <cstdint>\n#include <string_view>\n\n#include \"manifest/assets.h\"\n\n"
        << "namespace {\n\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        out << "// " << entries[i].key << ": " << entries[i].bytes.size() << " bytes, "
            << entries[i].compressed.size() << " stored\n"
            << "constexpr uint8_t kAsset" << i << "[] = {\n"
            << byte_array(entries[i].compressed) << "};\n\n";
    }
    out << "constexpr tavlo::CompressedAsset kEntries[] = {\n";
    for (size_t i = 0; i < entries.size(); ++i)
        out << "    {" << cpp_string(entries[i].key) << ", kAsset" << i << "},\n";
    out << "};\n\n";
    if (!global_hashes.empty()) {
        out << "constexpr std::string_view kGlobalHashes[] = {\n";
        for (const auto& hash : global_hashes)
            out << "    " << cpp_string(hash) << ",\n";
        out << "};\n\n";
    }
    for (size_t i = 0; i < page_hashes.size(); ++i) {
        out << "constexpr std::string_view kPageHashes" << i << "[] = {\n";
        for (const auto& hash : page_hashes[i].second)
            out << "    " << cpp_string(hash) << ",\n";
        out << "};\n\n";
    }
    if (!page_hashes.empty()) {
        out << "constexpr tavlo::PageScriptHashes kPages[] = {\n";
        for (size_t i = 0; i < page_hashes.size(); ++i)
            out << "    {" << cpp_string(page_hashes[i].first) << ", kPageHashes" << i << "},\n";
        out << "};\n\n";
    }
    out << "}  // namespace\n\n";
    if (!ns.empty())
        out << "namespace " << ns << " {\n\n";
    out << "tavlo::AssetTableData " << name << "() {\n"
        << "    return tavlo::AssetTableData{kEntries, "
        << (global_hashes.empty() ? "{}" : "kGlobalHashes") << ", " << (page_hashes.empty() ? "{}" : "kPages")
        << "};\n}\n";
    if (!ns.empty())
        out << "\n}  // namespace " << ns << "\n";

    // Write through a temporary so an interrupted run never leaves half a source behind.
    fs::path temporary = output;
    temporary += ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file)
            die("cannot write " + temporary.string());
        file << out.str();
        if (!file)
            die("cannot write " + temporary.string());
    }
    fs::rename(temporary, output);
    return 0;
}
