/*
 * Keeps decoded pictures in a vector searched by path. Each Get counts as one use, and the entry
 * with the lowest last-use count is the one evicted when the cache is full.
 */
#include "slideshow/SlideCache.h"

#include <new>

SlideCache::SlideCache(size_t capacity, PictureUse use, int boundWidth, int boundHeight)
    : m_capacity(capacity), m_use(use), m_nBoundWidth(boundWidth), m_nBoundHeight(boundHeight) {}

const DecodedPicture* SlideCache::Get(const GdiplusApi* api, const std::wstring& path) {
    ++m_uses;
    for (Entry& entry : m_entries) {
        if (entry.path != path) continue;
        entry.lastUse = m_uses;
        return entry.picture.get();
    }
    std::unique_ptr<DecodedPicture> picture(new (std::nothrow) DecodedPicture);
    if (picture && !LoadPicture(api, path, m_use, m_nBoundWidth, m_nBoundHeight, picture.get())) picture.reset();
    // Example: with capacity 4 and last uses 5, 2, 7, 9, the second entry goes. The empty check
    // keeps a zero capacity from erasing anything.
    if (m_entries.size() >= m_capacity && !m_entries.empty()) {
        size_t oldest = 0;
        for (size_t i = 1; i < m_entries.size(); ++i)
            if (m_entries[i].lastUse < m_entries[oldest].lastUse) oldest = i;
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(oldest));
    }
    m_entries.push_back(Entry{path, std::move(picture), m_uses});
    return m_entries.back().picture.get();
}
