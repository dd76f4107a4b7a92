#pragma once

#include "platform/error.h"

/// The settings, named "section/key". resources/settings.example.ini declares each with its kind
/// and default; asking for one that it lacks is a programming error. Any thread.
namespace platform {

QString setting(const QString &key);

/// An address setting followed by `path`, with one slash between them. A port that is the scheme's
/// default is left out, as a browser would.
QString serviceAddress(const QString &key, const QString &path = {});

/// Fails, naming the key but not the value, for an unknown key or a value of the wrong kind.
[[nodiscard]] Result<void> changeSetting(const QString &key, const QString &value);

/// Applies every key of an INI file, and stops at the first that is refused.
[[nodiscard]] Result<void> loadSettingsFile(const QString &path);

} // namespace platform
