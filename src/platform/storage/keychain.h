#pragma once

#include "platform/error.h"

#include <optional>

/// Secrets, each named by a service and an account. They go to the desktop's Secret Service;
/// without one, to an owner-only file, with one warning in the log. Any thread.
namespace platform {

/// What to do when the keyring is locked. Asking holds the caller until the user has answered.
enum class WhenLocked {
    AskUser,
    /// For items that the user did not ask for, such as a statistics identifier.
    Fail
};

/// Nothing when there is no such item; an error when the keychain cannot be asked.
Result<std::optional<QByteArray>> readSecret(const QString &service, const QString &account,
                                             WhenLocked whenLocked = WhenLocked::AskUser);

/// Adds the item or replaces it.
[[nodiscard]] Result<void> writeSecret(const QString &service, const QString &account,
                                       const QByteArray &secret,
                                       WhenLocked whenLocked = WhenLocked::AskUser);

struct SecretName {
    QString service;
    QString account;
    bool operator==(const SecretName &) const = default;
};

/// The names of this application's items, without their secrets. Listing asks for no unlocking.
Result<QList<SecretName>> secretNames();

/// Removing what is not there succeeds.
[[nodiscard]] Result<void> removeSecret(const QString &service, const QString &account,
                                        WhenLocked whenLocked = WhenLocked::AskUser);

} // namespace platform
