// Throughput of the event-stream reader on a large recorded-style stream: a long chat answer and an
// artifact generation (many small "delta" blocks, some citations, CRLF and LF framing, multi-byte
// text), fed in chunks of the sizes a TLS connection typically delivers. Prints MB/s and events/s, and
// the reader's speed as a share of a bare reference measured in the same run: a memchr scan for line
// feeds over the same bytes in the same chunks (the least any reader of the stream has to do). The
// sink takes each event as the chat command does: the data text is passed on, not parsed again.

#include <chrono>
#include <cstring>
#include <cstdio>
#include <string>
#include <algorithm>
#include <vector>

#include "api/event_stream.h"

namespace {

std::string synthetic_stream(size_t target_bytes) {
    std::string stream = ": stream opened\n\nevent: retrieval\ndata: {\"passages\":12,\"documents\":4}\n\n";
    const char* words[] = {"Revenue ", "grew ", "11% ", "in ", "Q3, ", "café ", "margins ", "held ", "at ", "6.4% ", "→ ", "📈 "};
    size_t n = 0;
    while (stream.size() < target_bytes) {
        const char* line_end = (n % 3 == 0) ? "\r\n" : "\n";
        if (n % 50 == 49) {
            stream += std::string("event: citation") + line_end + "data: {\"citation\":{\"documentCuid\":\"doc-" +
                      std::to_string(n) + "\",\"title\":\"Interim report\",\"citedText\":\"Net sales increased by 11%.\"}}" +
                      line_end + line_end;
        } else if (n % 7 == 0) {
            stream += std::string("event: delta") + line_end + "data: {\"key\":\"financials\",\"markdown\":\"" +
                      words[n % 12] + "\"}" + line_end + line_end;
        } else {
            stream += std::string("event: delta") + line_end + "data: {\"text\":\"" + words[n % 12] + "\"}" + line_end +
                      line_end;
        }
        ++n;
    }
    stream += "event: done\ndata: {\"turn\":{\"cuid\":\"t\",\"role\":\"assistant\"}}\n\n";
    return stream;
}

struct Figures {
    double seconds;
    size_t events;
};

Figures run(const std::string& stream, size_t chunk_size, tavlo::DataLineRule rule) {
    size_t events = 0;
    tavlo::EventStreamReader reader(rule, [&](const tavlo::StreamEvent&) { ++events; });
    auto start = std::chrono::steady_clock::now();
    for (size_t at = 0; at < stream.size(); at += chunk_size)
        (void)reader.feed(std::string_view(stream).substr(at, chunk_size));
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return {elapsed.count(), events};
}

// The bare reference: every line feed found with memchr, nothing else.
double memchr_seconds(const std::string& stream, size_t chunk_size) {
    size_t lines = 0;
    auto start = std::chrono::steady_clock::now();
    for (size_t at = 0; at < stream.size(); at += chunk_size) {
        const char* p = stream.data() + at;
        const char* end = p + std::min(chunk_size, stream.size() - at);
        while (const void* lf = std::memchr(p, '\n', end - p)) {
            ++lines;
            p = static_cast<const char*>(lf) + 1;
        }
    }
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (lines == 0)
        std::printf("no lines?\n");
    return elapsed.count();
}

}  // namespace

int main() {
    const std::string stream = synthetic_stream(32 * 1024 * 1024);
    std::printf("event-stream reader: %.1f MiB synthetic stream\n", stream.size() / (1024.0 * 1024.0));
    for (size_t chunk : {size_t{1} << 10, size_t{16} << 10, size_t{1} << 20}) {
        double bare = 1e9;
        for (int round = 0; round < 3; ++round)
            bare = std::min(bare, memchr_seconds(stream, chunk));
        std::printf("  chunks of %7zu B, memchr scan (reference): %8.1f MB/s\n", chunk, stream.size() / bare / 1e6);
        for (auto rule : {tavlo::DataLineRule::DropOneLeadingSpace, tavlo::DataLineRule::TrimWhiteSpace}) {
            Figures best{1e9, 0};
            for (int round = 0; round < 2; ++round) {
                Figures f = run(stream, chunk, rule);
                if (f.seconds < best.seconds)
                    best = f;
            }
            std::printf("  chunks of %7zu B, %-22s %8.1f MB/s %12.0f events/s (%zu events), %5.1f %% of memchr\n",
                        chunk, rule == tavlo::DataLineRule::TrimWhiteSpace ? "trimmed data lines:" : "one-space data lines:",
                        stream.size() / best.seconds / 1e6, best.events / best.seconds, best.events,
                        100.0 * bare / best.seconds);
        }
    }
    return 0;
}
