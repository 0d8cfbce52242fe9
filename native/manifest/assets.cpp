#include "manifest/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

#include "common/html_text.h"

namespace tavlo {

namespace {

constexpr size_t kChunk = 4096;

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// Returns the whole file or nothing: output gathered before an error is dropped. An empty stream
// also gives nothing, because the decoder asks for input while consumed and the stream size are
// both 0.
std::optional<std::string> decompress(std::span<const uint8_t> stream) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder)
        return std::nullopt;
    std::string out;
    out.reserve(stream.size());
    std::array<uint8_t, kChunk> buffer;
    size_t consumed = 0;
    for (;;) {
        // Feed the stream in 4 KiB slices, draining the output 4 KiB at a time.
        size_t slice = std::min(kChunk, stream.size() - consumed);
        const uint8_t* next_in = stream.data() + consumed;
        size_t available_in = slice;
        uint8_t* next_out = buffer.data();
        size_t available_out = buffer.size();
        auto status = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out,
                                                    &next_out, nullptr);
        // The decoder lowers available_in by what it read. With a slice of 4096 and 96 bytes left
        // over, consumed grows by 4000 and the next slice starts at the first unread byte.
        consumed += slice - available_in;
        out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - available_out);
        switch (status) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            // Bytes after the end of the stream mean the entry is not one clean stream.
            if (consumed != stream.size())
                return std::nullopt;
            return out;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
            if (consumed == stream.size())
                return std::nullopt;  // truncated
            break;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            break;
        case BROTLI_DECODER_RESULT_ERROR:
            return std::nullopt;
        }
    }
}

// Each invalid UTF-8 sequence becomes U+FFFD, as a browser would show it.
std::string replace_invalid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the length; 0 marks a byte that cannot start a character.
        // For C3 A9 the length is 2 and code starts as 3, then the second byte adds 0x29 and code
        // ends as 0xE9.
        size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
        bool valid = length != 0 && i + length <= text.size();
        uint32_t code = length == 1 ? byte : length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
        for (size_t k = 1; valid && k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are invalid too.
        if (valid && ((length == 2 && code < 0x80) || (length == 3 && code < 0x800) ||
                      (length == 4 && (code < 0x10000 || code > 0x10FFFF)) || (code >= 0xD800 && code <= 0xDFFF)))
            valid = false;
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out.append("\xEF\xBF\xBD");
            // Only one byte is skipped, so a good character right after a broken lead byte
            // survives: E2 41 becomes U+FFFD followed by "A".
            ++i;
        }
    }
    return out;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Malformed escapes stay as they are, such as "%zz" or a lone "%" at the end. The text is decoded
// once, so "%2541" gives "%41". UTF-8 is checked after the loop because one character may be
// spread over several escapes, as in "%C3%A9".
std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hex_value(text[i + 1]);
            int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return replace_invalid_utf8(out);
}

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Where the content of the document's <head> begins: just past its start tag, which may carry
// attributes and any letter case.
std::optional<size_t> head_content_start(std::string_view html) {
    for (size_t at = 0; (at = html.find('<', at)) != std::string_view::npos; ++at) {
        std::string_view rest = html.substr(at + 1);
        if (rest.size() < 5)
            return std::nullopt;
        bool named_head = std::equal(rest.begin(), rest.begin() + 4, "head",
                                     [](char a, char b) { return (a | 0x20) == b; });
        // The character after the name must end it, otherwise a "header" tag would be taken for
        // the head.
        if (!named_head || !(rest[4] == '>' || rest[4] == ' ' || rest[4] == '\t' || rest[4] == '\n' || rest[4] == '\r'))
            continue;
        size_t close = html.find('>', at);
        if (close == std::string_view::npos)
            return std::nullopt;
        return close + 1;
    }
    return std::nullopt;
}

}  // namespace

const CompressedAsset* AssetTable::find(std::string_view key) const {
    // Entries are emitted sorted by key: one binary search, no allocation.
    auto entries = m_data.entries;
    // Keys must be sorted in the order of string_view's own comparison, or the search can miss an
    // entry that exists. The result points into the table's data, which AssetTable does not own.
    auto it = std::lower_bound(entries.begin(), entries.end(), key,
                               [](const CompressedAsset& entry, std::string_view k) { return entry.key < k; });
    if (it == entries.end() || it->key != key)
        return nullptr;
    return &*it;
}

std::optional<std::string> AssetTable::get(std::string_view key) const {
    const CompressedAsset* entry = find(key);
    if (!entry)
        return std::nullopt;
    return decompress(entry->brotli);
}

std::vector<std::string> AssetTable::hashes_for(std::string_view key) const {
    std::vector<std::string> hashes(m_data.global_hashes.begin(), m_data.global_hashes.end());
    for (const auto& page : m_data.page_hashes)
        if (page.key == key)
            hashes.insert(hashes.end(), page.hashes.begin(), page.hashes.end());
    return hashes;
}

std::string content_type_for(std::string_view key, std::string_view bytes) {
    constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
    // The signature is tested before the name, so PNG data is served as image/png even under a key
    // ending in ".ico".
    if (bytes.substr(0, kPngSignature.size()) == kPngSignature)
        return "image/png";
    auto dot = key.rfind('.');
    auto slash = key.rfind('/');
    // A dot before the last slash belongs to a folder, so "/v1.2/data" has no extension and ends
    // up as application/octet-stream. The comparison is case-sensitive: ".PNG" is not found in the
    // list either.
    std::string_view extension =
        dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) ? "" : key.substr(dot);
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {".html", "text/html"},      {".js", "text/javascript"},   {".mjs", "text/javascript"},
        {".css", "text/css"},        {".json", "application/json"}, {".svg", "image/svg+xml"},
        {".png", "image/png"},       {".ico", "image/x-icon"},     {".woff2", "font/woff2"},
        {".woff", "font/woff"},      {".txt", "text/plain"},       {".webp", "image/webp"},
        {".jpg", "image/jpeg"},      {".jpeg", "image/jpeg"},      {".wasm", "application/wasm"},
    };
    for (const auto& [ext, type] : kTypes)
        if (extension == ext)
            return std::string(type);
    return "application/octet-stream";
}

// Rebuilds the policy one directive at a time, dropping blank ones and joining the rest with "; ".
// With one hash H, "img-src a;; script-src b" becomes "img-src a; script-src b 'self' H". A policy
// without a script-src directive gains no hashes.
std::string policy_with_script_hashes(std::string_view csp, std::span<const std::string> hashes) {
    std::string out;
    size_t start = 0;
    bool first = true;
    while (start <= csp.size()) {
        auto end = csp.find(';', start);
        auto directive = csp.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        while (!directive.empty() && directive.front() == ' ')
            directive.remove_prefix(1);
        while (!directive.empty() && directive.back() == ' ')
            directive.remove_suffix(1);
        if (!directive.empty()) {
            std::string rewritten(directive);
            if (directive.substr(0, 11) == "script-src " || directive == "script-src") {
                if ((" " + rewritten + " ").find(" 'self' ") == std::string::npos)
                    rewritten += " 'self'";
                for (const auto& hash : hashes)
                    rewritten += " " + hash;
            }
            if (!first)
                out += "; ";
            out += rewritten;
            first = false;
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return out;
}

std::optional<ServedAsset> serve_asset_request(const AssetTable& table, std::string_view path,
                                               std::string_view csp) {
    if (ends_with(path, "/"))
        path.remove_suffix(1);
    std::string decoded = percent_decode(path);
    std::string_view relative = decoded;
    if (!relative.empty() && relative.front() == '/')
        relative.remove_prefix(1);
    std::string key = "/" + std::string(relative.empty() ? "index.html" : relative);

    const std::string candidates[] = {key, key + ".html", key + "/index.html", "/index.html"};
    for (const auto& candidate : candidates) {
        auto bytes = table.get(candidate);
        if (!bytes)
            continue;
        ServedAsset served;
        served.key = candidate;
        served.content_type = content_type_for(candidate, *bytes);
        if (ends_with(candidate, ".html")) {
            served.bytes = replace_invalid_utf8(*bytes);
            served.content_security_policy = policy_with_script_hashes(csp, table.hashes_for(candidate));
            served.cache_control = "no-store";
        } else {
            served.bytes = std::move(*bytes);
            served.cache_control = candidate.starts_with("/assets/") ? "max-age=31536000, immutable" : "no-store";
        }
        return served;
    }
    return std::nullopt;
}

std::optional<std::string> start_document(const AssetTable& table, std::string_view path, std::string_view csp) {
    auto served = serve_asset_request(table, path, csp);
    if (!served || !served->content_security_policy)
        return std::nullopt;
    auto head = head_content_start(served->bytes);
    if (!head)
        return std::nullopt;
    std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
                       html_escape(*served->content_security_policy) + "\">";
    // A policy in a meta element does not cover what precedes it, so it goes in ahead of
    // everything else in the head.
    served->bytes.insert(*head, meta);
    return std::move(served->bytes);
}

}  // namespace tavlo
