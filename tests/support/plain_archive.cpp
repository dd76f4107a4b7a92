#include "support/plain_archive.h"

#include <cstdlib>

namespace support {

PlainArchive::PlainArchive(const QByteArray &bytes) {
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &m_top);
}

PlainArchive::~PlainArchive() {
    plist_free(m_top);
}

plist_t PlainArchive::root() const {
    return object(plist_dict_get_item(plist_dict_get_item(m_top, "$top"), "root"));
}

plist_t PlainArchive::object(plist_t node) const {
    if (plist_get_node_type(node) != PLIST_UID)
        return node;
    uint64_t index = 0;
    plist_get_uid_val(node, &index);
    return plist_array_get_item(plist_dict_get_item(m_top, "$objects"), uint32_t(index));
}

QString PlainArchive::text(plist_t node) {
    if (plist_get_node_type(node) != PLIST_STRING)
        return {};
    char *value = nullptr;
    plist_get_string_val(node, &value);
    const QString result = QString::fromUtf8(value);
    std::free(value);
    return result;
}

} // namespace support
