#pragma once

#include "platform/error.h"

#include <optional>

/// Secrets, each named by a service and an account. They go to the desktop's Secret Service;
/// without one, to an owner-only file, with one warning in the log. Any thread.
namespace platform {

/// Nothing when there is no such item; an error when the keychain cannot be asked.
Result<std::optional<QByteArray>> readSecret(const QString &service, const QString &account);

/// Adds the item or replaces it.
[[nodiscard]] Result<void> writeSecret(const QString &service, const QString &account,
                                       const QByteArray &secret);

/// Removing what is not there succeeds.
[[nodiscard]] Result<void> removeSecret(const QString &service, const QString &account);

} // namespace platform
