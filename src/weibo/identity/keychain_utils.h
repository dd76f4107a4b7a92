#pragma once

#include "deviceid/shared_udid.h"
#include "weibo/util/text.h"

namespace weibo {

inline const QString kKeychainErrorDomain = QStringLiteral("WBKeychainUtilsErrorDomain");

/// Any other code of the domain is the keychain's own.
enum class KeychainError { MissingArgument = -2000, ItemWithoutData = -1999, NoSuchItem = -25300 };

/// Passwords in the keychain. Any thread.
struct WBKeychainUtils {
    /// Nothing if there is no such item.
    static platform::Result<Text> getPasswordForUsername(const Text &username,
                                                         const Text &serviceName);
    /// An item without data is always replaced.
    static platform::Result<void> storeUsername(const Text &username, const Text &password,
                                                const Text &serviceName, bool updateExisting);
    static platform::Result<void> deleteItemForUsername(const Text &username,
                                                        const Text &serviceName);
};

/// The device's identifier, in slots that only Weibo clients share.
deviceid::SharedUDID &WBSharedUDID();

/// That identifier as it was first seen: a copy in the keychain outlasts the slots.
QString openUniqueIdentifier();

} // namespace weibo
