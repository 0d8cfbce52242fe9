#pragma once
// The process-wide cache of link previews: URL text exactly as the page sent it -> the preview JSON
// answered for it, failures included, so a citation's page is fetched once while the app runs. The
// mutex is held for one lookup or one insertion, never across a fetch. It keeps at most `capacity`
// entries; when full, the oldest insertion makes room.

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "common/json.h"

namespace tavlo {

class LinkPreviewCache {
public:
    static constexpr size_t kDefaultCapacity = 1000;

    explicit LinkPreviewCache(size_t capacity = kDefaultCapacity) : m_capacity(capacity) {}

    std::optional<Json> find(const std::string& url) const;
    // Stores or replaces (a concurrent call for the same URL may have stored it meanwhile).
    void store(const std::string& url, Json preview);
    size_t size() const;

    // The one cache of the process, created on first use.
    static LinkPreviewCache& shared();

private:
    size_t m_capacity;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Json> m_previews;
    std::deque<std::string> m_insertion_order;
};

}  // namespace tavlo
