#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/// The files under resources/, which are compiled into the program. Any thread.
namespace platform {

/// The file at `path` below resources/, such as "data/countries.json".
std::optional<QByteArray> resourceData(const QString &path);

/// The text under `key` in resources/strings/`table`.json; else `fallback`, or the key itself when
/// that is empty.
QString localized(const QString &table, const QString &key, const QString &fallback = {});

} // namespace platform
