#include "weibo/json/token_cache.h"

namespace weibo {

WBJsonTokenCache::WBJsonTokenCache() : m_slots(std::make_unique<Item[]>(kSlotCount)) {}

void WBJsonTokenCache::clear() {
    std::fill_n(m_slots.get(), kSlotCount, Item());
    m_ages.fill(0);
}

} // namespace weibo
