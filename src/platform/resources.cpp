#include "platform/resources.h"

#include "platform/data/json.h"

#include <QFile>

#include <mutex>

namespace platform {

std::optional<QByteArray> resourceData(const QString &path) {
    QFile file(":/" + path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QString localized(const QString &table, const QString &key, const QString &fallback) {
    static std::mutex mutex;
    static auto *tables = new QHash<QString, QVariantMap>;

    const std::lock_guard lock(mutex);
    if (!tables->contains(table)) {
        const QByteArray text = resourceData("strings/" + table + ".json").value_or("{}");
        tables->insert(table, parseJson(text).value().toMap());
    }
    return (*tables)[table].value(key, fallback.isEmpty() ? key : fallback).toString();
}

} // namespace platform
