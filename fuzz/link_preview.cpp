// Fuzzes what a link preview reads from an untrusted web page: UTF-8 decoding, the cut at a
// character boundary, the <meta> windows, the <title> search and the entity decoding. Besides not
// crashing, what comes out must be non-empty, whole UTF-8 text no longer than the part searched, and
// reading the page's bytes or its already decoded text must find the same fields.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "api/link_preview_html.h"
#include "common/utf8_text.h"

namespace {

void check(bool property) {
    if (!property)
        std::abort();
}

bool is_utf8(std::string_view text) { return tavlo::decode_utf8_lossy(text) == text; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    const auto fields = tavlo::extract_preview_fields(page);
    for (const auto* value : {&fields.title, &fields.description, &fields.site_name}) {
        if (*value)
            check(!(*value)->empty() && (*value)->size() <= tavlo::kPreviewHtmlBytes && is_utf8(**value));
    }
    const auto again = tavlo::extract_preview_fields(tavlo::decode_utf8_lossy(page));
    check(again.title == fields.title && again.description == fields.description &&
          again.site_name == fields.site_name);

    // Entities only ever shrink the text, and text without any is left alone.
    const std::string decoded = tavlo::decode_entities(page);
    check(decoded.size() <= page.size());
    if (page.find('&') == std::string_view::npos)
        check(decoded == page);

    // A cut is a prefix within the limit that moves back by at most one character's tail, and keeps
    // valid text valid.
    const size_t limit = size == 0 ? 0 : data[0] % (size + 1);
    const std::string_view cut = tavlo::cut_at_char_boundary(page, limit);
    check(page.substr(0, cut.size()) == cut);
    if (page.size() <= limit)
        check(cut.size() == page.size());
    else
        check(cut.size() <= limit && cut.size() + 3 >= limit);
    if (is_utf8(page))
        check(is_utf8(cut));
    return 0;
}
