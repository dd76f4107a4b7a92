#pragma once

#include <QString>

#include <functional>

namespace platform {

/// Writes one line to the log, which is standard error. Any thread. Never pass it a secret.
void log(const QString &line);

/// Sends the log elsewhere; an empty function restores standard error.
void setLogSink(std::function<void(const QString &)> sink);

} // namespace platform
