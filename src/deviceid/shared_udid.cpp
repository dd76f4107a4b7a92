#include "deviceid/shared_udid.h"

#include "platform/application/bundle.h"
#include "platform/clock.h"
#include "platform/data/digest.h"
#include "platform/data/text.h"
#include "platform/random.h"
#include "platform/storage/keyed_archive.h"
#include "platform/storage/pasteboard.h"
#include "platform/storage/user_defaults.h"

#include <algorithm>
#include <limits>
#include <mutex>

namespace deviceid {
namespace {

constexpr int kSlotCount = 100;
constexpr int kIdentifierLength = 40;

// One for all objects: they share the local record, and two first calls must not each make one.
std::mutex recordMutex;

/// The names that follow from the options.
struct Scheme {
    explicit Scheme(const Options &options)
        : byBundle(options.identity == Identity::BundleIdentifier), identifier(options.name),
          domain("org." + options.name), owner(options.name + (byBundle ? "_bundleid" : "_appUID")),
          slot(options.name + "_slot"), created(options.name + "_createdTS"),
          optOut(options.name + "_optOutTS") {}

    bool byBundle;
    /// Also the defaults key of the local record.
    QString identifier;
    /// Also the pasteboard type.
    QString domain;
    QString owner;
    QString slot;
    QString created;
    QString optOut;
};

/// What the local record and the slots say together.
struct Findings {
    QMap<QString, int> frequencies;
    QString freeSlot;
    QString ownSlot;
    /// Invalid unless the application has opted out.
    QVariant optOutDate;

    QString mostFrequent() const {
        const auto most = std::max_element(frequencies.begin(), frequencies.end());
        return most == frequencies.end() ? QString() : most.key();
    }
};

QString textIn(const QVariantMap &record, const QString &key) {
    return platform::valueAs<QString>(record.value(key)).value_or(QString());
}

std::optional<QVariantMap> localRecord(const Scheme &scheme) {
    return platform::valueAs<QVariantMap>(
        platform::UserDefaults::standard().value(scheme.identifier));
}

QString applicationId(const Scheme &scheme) {
    if (scheme.byBundle)
        return platform::mainBundle().identifier;
    const auto stored = platform::UserDefaults::standard().text(scheme.owner);
    return stored ? *stored : platform::newUuid();
}

QVariantMap readSlot(const Scheme &scheme, const QString &name) {
    const auto data = platform::Pasteboard::named(name).data(scheme.domain);
    const auto record = data ? platform::unarchive(*data) : std::nullopt;
    return platform::valueAs<QVariantMap>(record.value_or(QVariant())).value_or(QVariantMap());
}

bool writeSlot(const Scheme &scheme, const QString &name, const QVariantMap &record) {
    const auto data = platform::archive(record);
    return data && platform::Pasteboard::named(name).setData(scheme.domain, *data);
}

/// Notes the slot in `record` if the copy could be written.
void claimSlot(const Scheme &scheme, const QString &name, QVariantMap &record) {
    QVariantMap claimed = record;
    claimed.insert(scheme.slot, name);
    if (writeSlot(scheme, name, claimed))
        record = claimed;
}

Findings scanSlots(const Scheme &scheme, const QVariantMap &local, const QString &application) {
    Findings found{.ownSlot = textIn(local, scheme.slot),
                   .optOutDate = scheme.byBundle ? QVariant() : local.value(scheme.optOut)};
    for (int index = 0; index < kSlotCount; ++index) {
        const QString name = scheme.domain + ".slot." + QString::number(index);
        const QVariantMap record = readSlot(scheme, name);
        if (const QString identifier = textIn(record, scheme.identifier); !identifier.isEmpty())
            ++found.frequencies[identifier];
        else if (found.freeSlot.isEmpty())
            found.freeSlot = name;

        if (platform::valueAs<QString>(record.value(scheme.owner)) == application) {
            found.ownSlot = name;
            if (scheme.byBundle || found.optOutDate.isValid())
                found.optOutDate = record.value(scheme.optOut);
        }
    }
    return found;
}

QString freshIdentifier(const Scheme &scheme) {
    quint32 number = platform::randomNumber();
    if (scheme.byBundle)
        number %= std::numeric_limits<quint32>::max();
    return platform::md5Hex(platform::newUuid().toUtf8()) + QString::asprintf("%08x", number);
}

QVariantMap newRecord(const Scheme &scheme, const QString &application, const Findings &found) {
    QVariantMap record{{scheme.owner, application}, {scheme.created, platform::currentDateTime()}};
    if (found.optOutDate.typeId() == QMetaType::QDateTime)
        record.insert(scheme.optOut, found.optOutDate);
    return record;
}

platform::Error status(const Scheme &scheme, StatusCode code, const QString &text) {
    return {scheme.domain, qint64(code), {{"description", text}}};
}

QString optOutText(const Scheme &scheme, const QString &application, const QVariant &date) {
    return QString(scheme.byBundle ? "Application %1 is opted-out from SharedUDID as of %2"
                                   : "Application with unique id %1 is opted-out from SharedUDID "
                                     "as of %2")
        .arg(application, date.toDateTime().toUTC().toString("yyyy-MM-dd HH:mm:ss +0000"));
}

SharedUDID::Outcome agreeOnIdentifier(const Scheme &scheme) {
    const QString application = applicationId(scheme);
    const std::optional<QVariantMap> stored = localRecord(scheme);
    const Findings found = scanSlots(scheme, stored.value_or(QVariantMap()), application);
    const QString common = found.mostFrequent();

    QVariantMap record = stored ? *stored : newRecord(scheme, application, found);
    if (textIn(record, scheme.identifier).isEmpty())
        record.insert(scheme.identifier, common.isEmpty() ? freshIdentifier(scheme) : common);
    if (!found.freeSlot.isEmpty() && (found.ownSlot.isEmpty() || found.ownSlot == found.freeSlot))
        claimSlot(scheme, found.freeSlot, record);
    if (record != stored)
        platform::UserDefaults::standard().set(scheme.identifier, record);

    if (found.optOutDate.isValid()) {
        return {QString(kIdentifierLength, '0'),
                status(scheme, StatusCode::OptedOut,
                       optOutText(scheme, application, found.optOutDate))};
    }
    const QString identifier = textIn(record, scheme.identifier);
    if (!common.isEmpty() && common != identifier) {
        return {identifier, status(scheme, StatusCode::Discrepancy,
                                   "Found a discrepancy between stored SharedUDID (reliable) and "
                                   "redundant copies; one of the apps on the device is most likely "
                                   "corrupting the SharedUDID protocol")};
    }
    return {identifier, status(scheme, StatusCode::Retrieved, "SharedUDID succesfully retrieved")};
}

} // namespace

SharedUDID::SharedUDID(Options options) : m_options(std::move(options)) {}

QString SharedUDID::value() {
    return valueWithError().value;
}

SharedUDID::Outcome SharedUDID::valueWithError() {
    const std::lock_guard lock(recordMutex);
    return lookUp();
}

void SharedUDID::setOptOut(bool optOut) {
    const Scheme scheme(m_options);
    if (scheme.byBundle)
        return;

    const std::lock_guard lock(recordMutex);
    // Makes the record, so that opting back in finds an identifier.
    lookUp();
    QVariantMap record = localRecord(scheme).value_or(QVariantMap());
    if (optOut)
        record.insert(scheme.optOut, platform::currentDateTime());
    else
        record.remove(scheme.optOut);
    platform::UserDefaults::standard().set(scheme.identifier, record);
    m_cached.reset();
}

bool SharedUDID::_setDict(const QVariantMap &record, const QString &pasteboard) const {
    return writeSlot(Scheme(m_options), pasteboard, record);
}

QVariantMap SharedUDID::_getDictFromPasteboard(const QString &pasteboard) const {
    return readSlot(Scheme(m_options), pasteboard);
}

QString SharedUDID::_generateFreshSharedUDID() const {
    return freshIdentifier(Scheme(m_options));
}

SharedUDID::Outcome SharedUDID::lookUp() {
    const Scheme scheme(m_options);
    if (m_cached) {
        return {*m_cached,
                status(scheme, StatusCode::Retrieved, "SharedUDID in cache from first call")};
    }
    Outcome outcome = agreeOnIdentifier(scheme);
    m_cached = outcome.value;
    return outcome;
}

} // namespace deviceid
