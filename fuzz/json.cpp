// libFuzzer target for parse_json: any bytes must parse to exactly the value nlohmann's parser builds
// (same text, same number types), or fail with exactly its words, without crashing. parse_json takes
// a direct path for common shapes; this is what keeps that path honest.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/json.h"

namespace {

void check(bool property) {
    if (!property)
        std::abort();
}

std::string shape(const tavlo::Json& value) {
    std::string out = value.type_name();
    if (value.is_number_unsigned())
        out += "/u";
    else if (value.is_number_integer())
        out += "/i";
    if (value.is_structured())
        for (const auto& [key, item] : value.items())
            out += "(" + key + ":" + shape(item) + ")";
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Past the nesting guard parse_json refuses what nlohmann would take; nothing to compare there.
    if (!tavlo::json_nesting_within(text, tavlo::kMaxJsonDepth))
        return 0;
    auto parsed = tavlo::parse_json(text);
    try {
        tavlo::Json reference = tavlo::Json::parse(text.begin(), text.end());
        check(parsed.ok());
        check(parsed->dump(-1, ' ', false, tavlo::Json::error_handler_t::replace) ==
              reference.dump(-1, ' ', false, tavlo::Json::error_handler_t::replace));
        check(shape(*parsed) == shape(reference));
    } catch (const tavlo::Json::exception& e) {
        check(!parsed.ok() && parsed.error() == e.what());
    }
    return 0;
}
