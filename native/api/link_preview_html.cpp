/*
 * Pulls a title, description and site name out of raw page bytes by plain text search. The bytes
 * are decoded and cut once, and each field then runs its own search over that same text: a key is
 * looked for shortly after each "<meta", the quoted content is taken from the same stretch, and
 * the result is trimmed and entity-decoded. A missing or blank value lets the search move on to
 * the next quote style, tag or key, and the title finally falls back to its own element.
 */
#include "api/link_preview_html.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/utf8_text.h"

namespace tavlo {

namespace {

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Position of `needle` (ASCII, lower-case) in `text` ignoring ASCII letter case, from `from`.
size_t find_ignoring_case(std::string_view text, std::string_view needle, size_t from = 0) {
    if (needle.size() > text.size())
        return std::string_view::npos;
    for (size_t i = from; i + needle.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < needle.size() && ascii_lower(text[i + k]) == needle[k])
            ++k;
        if (k == needle.size())
            return i;
    }
    return std::string_view::npos;
}

// The value after `opener` up to the next `quote`, both inside the window.
std::optional<std::string_view> quoted_value(std::string_view window, std::string_view opener, char quote) {
    auto start = window.find(opener);
    if (start == std::string_view::npos)
        return std::nullopt;
    start += opener.size();
    auto end = window.find(quote, start);
    if (end == std::string_view::npos)
        return std::nullopt;
    return window.substr(start, end - start);
}

std::optional<std::string> usable(std::optional<std::string_view> value) {
    if (!value)
        return std::nullopt;
    auto trimmed = trim_unicode_space(*value);
    if (trimmed.empty())
        return std::nullopt;
    return decode_entities(trimmed);
}

// The quotes are part of the needle so that a key matches only as a whole quoted value:
// "description" with its quotes is not found inside "og:description".
std::string enclosed(std::string_view key, char quote) {
    std::string needle;
    needle.reserve(key.size() + 2);
    needle += quote;
    needle.append(key);
    needle += quote;
    return needle;
}

std::optional<std::string> meta_content_for_key(std::string_view html, std::string_view key) {
    const std::string double_quoted = enclosed(key, '"');
    const std::string single_quoted = enclosed(key, '\'');
    constexpr std::string_view kMeta = "<meta";
    auto at = html.find(kMeta);
    while (at != std::string_view::npos) {
        const size_t piece_start = at + kMeta.size();
        // The piece ends where the next "<meta" begins, so a tag without content cannot borrow its
        // neighbour's; the window limit bounds it again when no other tag follows soon.
        const size_t next = html.find(kMeta, piece_start);
        const size_t piece_end = next == std::string_view::npos ? html.size() : next;
        auto window = cut_at_char_boundary(html.substr(piece_start, piece_end - piece_start), kMetaWindowBytes);
        if (window.find(double_quoted) != std::string_view::npos ||
            window.find(single_quoted) != std::string_view::npos) {
            // The search starts at the window's beginning, so the content may stand before or
            // after the key. A blank value does not end the search: the single-quoted form and
            // then later tags are still tried.
            if (auto value = usable(quoted_value(window, "content=\"", '"')))
                return value;
            if (auto value = usable(quoted_value(window, "content='", '\'')))
                return value;
        }
        at = next;
    }
    return std::nullopt;
}

}  // namespace

std::string_view cut_at_char_boundary(std::string_view text, size_t limit) {
    if (text.size() <= limit)
        return text;
    // With limit 4 and "abc" followed by a three-byte character, byte 4 is a continuation byte, so
    // the cut moves back to 3 and leaves "abc".
    size_t cut = limit;
    // Back over at most three continuation bytes to the start of the character at the cut.
    for (int steps = 0; steps < 3 && cut > 0 && is_continuation_byte(text[cut]); ++steps)
        --cut;
    return text.substr(0, cut);
}

std::optional<std::string> meta_content(std::string_view html, std::initializer_list<std::string_view> keys) {
    for (auto key : keys)
        if (auto value = meta_content_for_key(html, key))
            return value;
    return std::nullopt;
}

std::optional<std::string> title_tag(std::string_view html) {
    auto open = find_ignoring_case(html, "<title");
    if (open == std::string_view::npos)
        return std::nullopt;
    auto tag_end = html.find('>', open);
    if (tag_end == std::string_view::npos)
        return std::nullopt;
    // For "<title>Hi</title>" `open` is 0, `tag_end` 6 and `close` 9, so the text is the 2 bytes
    // from 7.
    auto close = find_ignoring_case(html, "</title", tag_end + 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    return usable(html.substr(tag_end + 1, close - tag_end - 1));
}

std::string decode_entities(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kEntities = {{
        {"&amp;", "&"},
        {"&quot;", "\""},
        {"&#39;", "'"},
        {"&apos;", "'"},
        {"&lt;", "<"},
        {"&gt;", ">"},
        {"&nbsp;", " "},
    }};
    std::string result(text);
    for (const auto& [entity, replacement] : kEntities) {
        // Each entity gets one pass that writes into a fresh string, so its own replacements are
        // not scanned again: "&amp;amp;" ends as "&amp;", not "&".
        std::string next;
        next.reserve(result.size());
        size_t from = 0;
        for (size_t at = result.find(entity); at != std::string::npos; at = result.find(entity, from)) {
            next.append(result, from, at - from);
            next.append(replacement);
            from = at + entity.size();
        }
        next.append(result, from, std::string::npos);
        result = std::move(next);
    }
    return result;
}

PreviewFields extract_preview_fields(std::string_view page_bytes) {
    // The view below points into this string, so it has to live until the fields, which own their
    // text, are filled.
    const std::string decoded = decode_utf8_lossy(page_bytes);
    const std::string_view html = cut_at_char_boundary(decoded, kPreviewHtmlBytes);
    PreviewFields fields;
    fields.title = meta_content(html, {"og:title", "twitter:title"});
    if (!fields.title)
        fields.title = title_tag(html);
    fields.description = meta_content(html, {"og:description", "twitter:description", "description"});
    fields.site_name = meta_content(html, {"og:site_name"});
    return fields;
}

}  // namespace tavlo
