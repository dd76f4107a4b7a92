#include "qq/core/archiving.h"

#include "qq/core/api_log.h"

namespace qq {

using platform::ArchivedObject;

std::optional<ArchivedObject> archivedObject(const QVariant &value, const QString &className) {
    auto object = platform::valueAs<ArchivedObject>(value);
    return object && object->classes.contains(className) ? object : std::nullopt;
}

std::optional<ArchivedObject> unarchiveObject(const QByteArray &bytes, const QString &className) {
    return archivedObject(platform::unarchive(bytes, {className}).value_or(QVariant()), className);
}

void removePasteboardType(const platform::Pasteboard &board, const QString &type) {
    auto items = board.items();
    qsizetype removed = 0;
    for (auto &item : items)
        removed += item.remove(type);
    if (removed == 0)
        return;
    items.removeIf([](const auto &item) { return item.isEmpty(); });
    if (const auto written = board.setItems(items); !written)
        QQApiLog("clear pasteboard failed: " + written.error().description());
}

} // namespace qq
