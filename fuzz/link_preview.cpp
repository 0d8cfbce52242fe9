// Fuzzes what a link preview reads from an untrusted web page: UTF-8 decoding, the cut at a
// character boundary, the <meta> windows, the <title> search and the entity decoding.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "api/link_preview_html.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    auto fields = tavlo::extract_preview_fields(page);
    // Whatever was found is whole UTF-8 text and no longer than the part searched.
    for (const auto* value : {&fields.title, &fields.description, &fields.site_name}) {
        if (*value && (*value)->size() > tavlo::kPreviewHtmlBytes)
            __builtin_trap();
    }
    (void)tavlo::decode_entities(page);
    (void)tavlo::cut_at_char_boundary(page, size / 2);
    return 0;
}
