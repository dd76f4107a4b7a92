#include "app/common/app_color.h"

#include "platform/random.h"

#include <cstdlib>

namespace app {
namespace {

constexpr float kStrong = 0.9F;

float draw(quint32 choices, quint32 lowest = 0) {
    return float(platform::randomBelow(choices) + lowest) / 255;
}

/// Takes a braced list, because only that is evaluated from left to right.
QColor rgb(const std::array<float, 3> &parts) {
    return QColor::fromRgbF(parts[0], parts[1], parts[2]);
}

} // namespace

QColor whiteGrayColor_1(float alpha) {
    return QColor::fromRgbF(0.94F, 0.94F, 0.94F, alpha);
}

QColor randomColor() {
    return rgb({draw(256), draw(256), draw(256)});
}

QColor randomRedColor() {
    return rgb({kStrong, draw(150), draw(150)});
}

QColor randomGreenColor() {
    return rgb({draw(150), kStrong, draw(150)});
}

QColor randomBlueColor() {
    return rgb({draw(100, 50), draw(100, 100), draw(55, 200)});
}

QColor getColor(const QString &text) {
    const QByteArray digits = text.mid(text.indexOf('#') + 1).toUtf8();
    return QColor::fromRgb(QRgb(std::strtoul(digits.constData(), nullptr, 16)));
}

} // namespace app
