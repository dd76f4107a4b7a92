#include "platform/device.h"

#include "platform/data/text.h"
#include "platform/notifications.h"
#include "platform/random.h"
#include "platform/settings.h"
#include "platform/storage/files.h"
#include "platform/storage/user_defaults.h"

#include <QDir>
#include <QSysInfo>

#include <atomic>

namespace platform {
namespace {

std::atomic<Orientation> g_orientation = Orientation::Portrait;

std::optional<double> realBatteryLevel() {
    const QDir supplies("/sys/class/power_supply");
    for (const QString &supply : supplies.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const auto attribute = [&](const QString &name) {
            return readFile(supplies.filePath(supply + '/' + name)).value_or("").trimmed();
        };
        // A mouse or a headset has a battery too, whose scope is "Device".
        if (attribute("type") != "Battery" || attribute("scope") == "Device")
            continue;
        if (const QByteArray percent = attribute("capacity"); !percent.isEmpty())
            return percent.toInt() / 100.0;
    }
    return std::nullopt;
}

} // namespace

QSize screenSize() {
    const QStringList sides = setting("device/screen").split('x');
    return {sides[0].toInt(), sides[1].toInt()};
}

int screenScale() {
    return setting("device/scale").toInt();
}

Idiom idiom() {
    return setting("device/idiom") == "tablet" ? Idiom::Tablet : Idiom::Phone;
}

Orientation orientation() {
    return g_orientation;
}

bool isLandscape(Orientation orientation) {
    return orientation == Orientation::LandscapeLeft || orientation == Orientation::LandscapeRight;
}

void setOrientation(Orientation orientation) {
    if (g_orientation.exchange(orientation) != orientation)
        postNotification(kOrientationDidChange);
}

QString deviceModel() {
    return setting("device/model");
}

QString deviceName() {
    return QSysInfo::machineHostName();
}

QString systemVersion() {
    return setting("device/system_version");
}

QString language() {
    return setting("device/language");
}

QString country() {
    return setting("device/country");
}

std::optional<double> batteryLevel() {
    const QString given = setting("device/battery");
    if (given == "auto")
        return realBatteryLevel();
    const double level = doubleValue(given);
    return level < 0 ? std::nullopt : std::optional(level);
}

QString vendorIdentifier() {
    static const QString identifier = [] {
        const QString key = "VendorIdentifier";
        UserDefaults &defaults = UserDefaults::standard();
        if (defaults.text(key).value_or("").isEmpty())
            defaults.set(key, newUuid());
        return *defaults.text(key);
    }();
    return identifier;
}

} // namespace platform
