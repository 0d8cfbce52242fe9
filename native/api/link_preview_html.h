#pragma once
// What a link preview reads from a web page's HTML: deliberately simple byte matching, no HTML parser.
// Input is untrusted; every function is bounded by the text it is given.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace tavlo {

// How much of a page is searched, and how far after each "<meta" a key and its content may stand.
inline constexpr size_t kPreviewHtmlBytes = 120'000;
inline constexpr size_t kMetaWindowBytes = 600;

// The longest prefix of `text` that is at most `limit` bytes and does not end inside a UTF-8
// character (a cut falling inside one moves back to its start).
std::string_view cut_at_char_boundary(std::string_view text, size_t limit);

// The content of the first <meta> element naming one of the keys (tried in order, each over the whole
// page), in double quotes first, then single; trimmed, entity-decoded, never empty. Case-sensitive.
std::optional<std::string> meta_content(std::string_view html, std::initializer_list<std::string_view> keys);

// The trimmed, entity-decoded text of the first <title> element (tag names in any letter case).
std::optional<std::string> title_tag(std::string_view html);

// Replaces &amp; &quot; &#39; &apos; &lt; &gt; &nbsp; in that order (so "&amp;lt;" ends as "<").
std::string decode_entities(std::string_view text);

struct PreviewFields {
    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<std::string> site_name;
};

// Decodes a page's bytes as UTF-8 (bad sequences become U+FFFD), keeps the first kPreviewHtmlBytes of
// whole characters and reads title (og:, twitter:, then <title>), description and site name.
PreviewFields extract_preview_fields(std::string_view page_bytes);

}  // namespace tavlo
