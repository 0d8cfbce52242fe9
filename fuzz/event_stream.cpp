// libFuzzer target for the event-stream reader: any bytes, cut into chunks anywhere (inside a UTF-8
// character, between CR and LF, one byte at a time), must give exactly the events, the same failure
// and the same unfinished tail as the same bytes fed whole, under both data-line rules, without
// crashing; the unfinished block never grows past the reader's bound.
//
// Input layout: the first byte picks the rule and a chunking seed; the rest is the stream.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "api/event_stream.h"

namespace {

using tavlo::EventStreamReader;

void check(bool property) {
    if (!property)
        std::abort();
}

struct Outcome {
    std::vector<std::string> events;
    bool failed = false;
    size_t unfinished = 0;
    bool operator==(const Outcome&) const = default;
};

enum class Chunking { Whole, OneByte, Seeded };

Outcome read_all(tavlo::DataLineRule rule, std::string_view stream, Chunking chunking, uint32_t seed) {
    Outcome outcome;
    EventStreamReader reader(rule, [&](const tavlo::StreamEvent& event) {
        // The data handed out always parses; kept as the service's text, it is compared byte for byte.
        check(tavlo::parse_json(event.data).ok());
        outcome.events.push_back(std::string(event.name) + '\n' + std::string(event.data));
    });
    uint32_t state = seed;  // a small linear congruential sequence of chunk sizes 1..17
    size_t at = 0;
    while (at < stream.size() && !outcome.failed) {
        size_t size = stream.size() - at;
        if (chunking == Chunking::OneByte) {
            size = 1;
        } else if (chunking == Chunking::Seeded) {
            state = state * 1103515245u + 12345u;
            size = std::min<size_t>(size, 1 + (state >> 16) % 17);
        }
        outcome.failed = !reader.feed(stream.substr(at, size)).ok();
        at += size;
        // What the reader holds is what it was fed since the last block end, and stays bounded.
        check(outcome.failed || reader.unfinished_bytes() <= std::min(at, EventStreamReader::kMaxUnfinishedBlock));
    }
    outcome.unfinished = outcome.failed ? 0 : reader.unfinished_bytes();
    return outcome;
}

}  // namespace

// The bound itself is far beyond the inputs libFuzzer makes, so it is checked once here: a block that
// never ends fails the stream as soon as it passes the bound, however it is fed.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string line = "data: {\"text\":\"" + std::string(4000, 'x') + "\"}\n";
    EventStreamReader reader(tavlo::DataLineRule::TrimWhiteSpace, [](const tavlo::StreamEvent&) { check(false); });
    size_t fed = 0;
    bool failed = false;
    while (!failed && fed <= EventStreamReader::kMaxUnfinishedBlock + line.size()) {
        failed = !reader.feed(line).ok();
        fed += line.size();
    }
    check(failed && fed > EventStreamReader::kMaxUnfinishedBlock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Past the reader's bound, whether a stream fails depends on where it is cut; stay below it.
    if (size == 0 || size > EventStreamReader::kMaxUnfinishedBlock)
        return 0;
    const auto rule = (data[0] & 1) ? tavlo::DataLineRule::TrimWhiteSpace : tavlo::DataLineRule::DropOneLeadingSpace;
    const uint32_t seed = data[0] >> 1;
    std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
    const Outcome whole = read_all(rule, stream, Chunking::Whole, 0);
    check(read_all(rule, stream, Chunking::OneByte, 0) == whole);
    check(read_all(rule, stream, Chunking::Seeded, seed) == whole);
    return 0;
}
