// libFuzzer target for the event-stream reader: any bytes, cut into chunks at places taken from the
// input itself, must give exactly the events (and the same failure) as the same bytes fed whole, under
// both data-line rules, without crashing.
//
// Input layout: the first byte picks the rule and a chunking seed; the rest is the stream.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "api/event_stream.h"

namespace {

struct Outcome {
    std::vector<std::string> events;
    bool failed = false;
    size_t unfinished = 0;
    bool operator==(const Outcome&) const = default;
};

Outcome read_all(tavlo::DataLineRule rule, std::string_view stream, uint8_t seed) {
    Outcome outcome;
    tavlo::EventStreamReader reader(rule, [&](tavlo::StreamEvent&& event) {
        outcome.events.push_back(event.name + '\n' + tavlo::to_compact_json(event.data));
    });
    // Chunk sizes from a small linear congruential sequence; seed 0 feeds everything at once.
    uint32_t state = seed;
    size_t at = 0;
    while (at < stream.size() && !outcome.failed) {
        size_t size = stream.size() - at;
        if (seed != 0) {
            state = state * 1103515245u + 12345u;
            size = std::min<size_t>(size, 1 + (state >> 16) % 17);
        }
        outcome.failed = !reader.feed(stream.substr(at, size)).ok();
        at += size;
    }
    outcome.unfinished = outcome.failed ? 0 : reader.unfinished_bytes();
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Past the reader's bound, whether a stream fails depends on where it is cut; stay below it.
    if (size == 0 || size > tavlo::EventStreamReader::kMaxUnfinishedBlock)
        return 0;
    const auto rule = (data[0] & 1) ? tavlo::DataLineRule::TrimWhiteSpace : tavlo::DataLineRule::DropOneLeadingSpace;
    const uint8_t seed = static_cast<uint8_t>(data[0] >> 1) | 1;
    std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
    Outcome whole = read_all(rule, stream, 0);
    Outcome chunked = read_all(rule, stream, seed);
    Outcome bytewise = read_all(rule, stream, 0xFF);
    if (!(whole == chunked) || !(whole == bytewise))
        std::abort();
    return 0;
}
