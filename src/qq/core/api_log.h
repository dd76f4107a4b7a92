#pragma once

#include <QString>

#include <source_location>

namespace qq {

/// Writes a line to the console and to "QQApi.log" in the documents folder. The file is opened, and
/// cut to its last 512 KiB if it has outgrown 1 MiB, at the first line of a process. Never pass it
/// a token: log the keys of a dictionary, and `RawUrl::withoutSecrets`. Main thread.
void QQApiLog(const QString &sourcePath, int line, const QString &message);

void QQApiLog(const QString &message, std::source_location where = std::source_location::current());

} // namespace qq
