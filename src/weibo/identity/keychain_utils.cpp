#include "weibo/identity/keychain_utils.h"

#include "platform/storage/keychain.h"

namespace weibo {
namespace {

using platform::Error;
using platform::Result;

Error keychainError(KeychainError code) {
    return {kKeychainErrorDomain, qint64(code)};
}

Error inOurDomain(const Error &error) {
    return {kKeychainErrorDomain, error.code, error.userInfo};
}

} // namespace

Result<Text> WBKeychainUtils::getPasswordForUsername(const Text &username,
                                                     const Text &serviceName) {
    if (!username || !serviceName)
        return platform::failure(keychainError(KeychainError::MissingArgument));
    const auto secret = platform::readSecret(*serviceName, *username, platform::WhenLocked::Fail);
    if (!secret)
        return platform::failure(inOurDomain(secret.error()));
    if (!*secret)
        return Text();
    if ((*secret)->isEmpty())
        return platform::failure(keychainError(KeychainError::ItemWithoutData));
    return Text(QString::fromUtf8(**secret));
}

Result<void> WBKeychainUtils::storeUsername(const Text &username, const Text &password,
                                            const Text &serviceName, bool updateExisting) {
    if (!password)
        return platform::failure(keychainError(KeychainError::MissingArgument));
    const Result<Text> existing = getPasswordForUsername(username, serviceName);
    if (!existing && existing.error() != keychainError(KeychainError::ItemWithoutData))
        return platform::failure(existing.error());
    if (existing && *existing && (*existing == password || !updateExisting))
        return {};
    return platform::writeSecret(*serviceName, *username, password->toUtf8(),
                                 platform::WhenLocked::Fail)
        .map_error(inOurDomain);
}

Result<void> WBKeychainUtils::deleteItemForUsername(const Text &username, const Text &serviceName) {
    if (!username || !serviceName)
        return platform::failure(keychainError(KeychainError::MissingArgument));
    if (const auto secret =
            platform::readSecret(*serviceName, *username, platform::WhenLocked::Fail);
        secret && !*secret)
        return platform::failure(keychainError(KeychainError::NoSuchItem));
    return platform::removeSecret(*serviceName, *username, platform::WhenLocked::Fail)
        .map_error(inOurDomain);
}

deviceid::SharedUDID &WBSharedUDID() {
    static auto *identifier = new deviceid::SharedUDID({.name = "WBSharedUDID"});
    return *identifier;
}

QString openUniqueIdentifier() {
    static const QString identifier = [] {
        const QString user = "kWBKeyChainUDID";
        const QString service = "kWBKeyChainAuthService";
        if (const Text kept =
                WBKeychainUtils::getPasswordForUsername(user, service).value_or(Text()))
            return *kept;
        const QString shared = WBSharedUDID().value();
        WBKeychainUtils::storeUsername(user, shared, service, true);
        return shared;
    }();
    return identifier;
}

} // namespace weibo
