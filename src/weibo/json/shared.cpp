#include "weibo/json/shared.h"

#include <cstring>
#include <new>

namespace weibo {

WBJsonString::WBJsonString(std::string_view utf8) {
    if (utf8.empty())
        return;
    void *room = ::operator new(sizeof(Block) + utf8.size());
    auto *block = new (room) Block{.size = utf8.size()};
    std::memcpy(block->bytes(), utf8.data(), utf8.size());
    m_block = WBJsonShared<Block>(block);
}

void WBJsonString::Block::destroy(Block *block) {
    block->~Block();
    ::operator delete(block);
}

} // namespace weibo
