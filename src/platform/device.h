#pragma once

#include <QSize>
#include <QString>

#include <optional>

/// Facts of the device, most of them from the [device] settings. It has no carrier and no
/// advertising identifier. Any thread.
namespace platform {

enum class Idiom { Phone = 0, Tablet = 1 };

enum class Orientation {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4
};

inline const QString kOrientationDidChange = QStringLiteral("DeviceOrientationDidChange");

/// In points, held upright.
QSize screenSize();
/// Pixels per point.
int screenScale();
Idiom idiom();

Orientation orientation();
bool isLandscape(Orientation orientation);
/// Turns the device and posts `kOrientationDidChange`, which the window follows. Main thread.
void setOrientation(Orientation orientation);

QString deviceModel();
/// The machine's host name.
QString deviceName();
/// Such as "9.3.1": read it with `doubleValue` or `integerValue`.
QString systemVersion();
QString language();
QString country();

/// From 0 to 1, or nothing without a battery.
std::optional<double> batteryLevel();

/// A UUID that is made once for this installation.
QString vendorIdentifier();

} // namespace platform
