#include "platform/storage/pasteboard.h"

#include "platform/data/text.h"
#include "platform/net/url_coding.h"
#include "platform/storage/files.h"
#include "platform/storage/property_list.h"

#include <QFile>

namespace platform {

Pasteboard::Pasteboard(const QString &fileName)
    : m_path(xdgDataHome() + "/pasteboards/" + fileName + ".plist") {}

Pasteboard Pasteboard::general() {
    return Pasteboard("@general");
}

Pasteboard Pasteboard::named(const QString &name) {
    return Pasteboard(percentEncode(name, "._-"));
}

bool Pasteboard::exists() const {
    return QFile::exists(m_path);
}

Result<void> Pasteboard::create() const {
    return exists() ? Result<void>() : clear();
}

void Pasteboard::remove() const {
    QFile::remove(m_path);
}

QList<Pasteboard::Item> Pasteboard::items() const {
    const auto root = parsePropertyList(readFile(m_path).value_or(""));
    QList<Item> items;
    for (const QVariant &entry : root.value_or(QVariant()).toList()) {
        const QVariantMap stored = entry.toMap();
        Item item;
        for (const auto &[type, value] : stored.asKeyValueRange()) {
            if (const auto data = valueAs<QByteArray>(value))
                item.insert(type, *data);
        }
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}

std::optional<QByteArray> Pasteboard::data(const QString &type) const {
    for (const Item &item : items()) {
        if (item.contains(type))
            return item.value(type);
    }
    return std::nullopt;
}

std::optional<QString> Pasteboard::text() const {
    const auto bytes = data(kTextType);
    return bytes ? decodeUtf8(*bytes) : std::nullopt;
}

Result<void> Pasteboard::setItems(const QList<Item> &items) const {
    QVariantList root;
    for (const Item &item : items) {
        QVariantMap stored;
        for (const auto &[type, data] : item.asKeyValueRange())
            stored.insert(type, data);
        root.append(stored);
    }
    // What the general one holds is a hand-over, which nobody waits for after a power cut.
    return writePropertyList(m_path, root, PropertyListFormat::Binary,
                             m_path == general().m_path ? Durability::Cached : Durability::Synced);
}

Result<void> Pasteboard::setData(const QString &type, const QByteArray &data) const {
    return setItems({Item{{type, data}}});
}

Result<void> Pasteboard::setText(const QString &text) const {
    return setData(kTextType, text.toUtf8());
}

Result<void> Pasteboard::clear() const {
    return setItems({});
}

} // namespace platform
