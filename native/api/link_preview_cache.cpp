/*
 * Previews live in a map, and a queue of the same URLs in insertion order picks what to evict; one
 * mutex keeps the two in step.
 */
#include "api/link_preview_cache.h"

namespace tavlo {

std::optional<Json> LinkPreviewCache::find(const std::string& url) const {
    std::lock_guard lock(m_mutex);
    auto it = m_previews.find(url);
    if (it == m_previews.end())
        return std::nullopt;
    return it->second;
}

void LinkPreviewCache::store(const std::string& url, Json preview) {
    std::lock_guard lock(m_mutex);
    auto [it, inserted] = m_previews.insert_or_assign(url, std::move(preview));
    (void)it;
    // A replaced URL is already queued and keeps its place; queueing it again would evict it too
    // early.
    if (!inserted)
        return;
    m_insertion_order.push_back(url);
    while (m_previews.size() > m_capacity && !m_insertion_order.empty()) {
        m_previews.erase(m_insertion_order.front());
        m_insertion_order.pop_front();
    }
}

size_t LinkPreviewCache::size() const {
    std::lock_guard lock(m_mutex);
    return m_previews.size();
}

LinkPreviewCache& LinkPreviewCache::shared() {
    static LinkPreviewCache cache;
    return cache;
}

}  // namespace tavlo
