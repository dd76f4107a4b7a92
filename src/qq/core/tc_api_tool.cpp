#include "qq/core/tc_api_tool.h"

#include "platform/application/bundle.h"
#include "platform/data/digest.h"
#include "platform/data/text.h"
#include "platform/device.h"
#include "platform/main_thread.h"
#include "platform/random.h"
#include "platform/settings.h"
#include "platform/views/animation.h"
#include "platform/views/window.h"

namespace qq {

QString loginScheme(const QString &appId) {
    return "tencent" + appId;
}

QString callbackHost() {
    return platform::setting("qq/callback_host");
}

QString portalHost() {
    return platform::setting("qq/portal_host");
}

void requireMainThread() {
    if (!platform::isMainThread())
        qFatal("QQClient must be called at main thread");
}

namespace TcApiTool {
namespace {

constexpr double kWindowMoveSeconds = 0.3;

/// Letters of either case lie nine below their value in the low four bits.
int hexDigit(QChar digit) {
    return (digit.unicode() <= '9' ? digit.unicode() : digit.unicode() + 9) & 0xF;
}

bool isAlert(const QWidget *layer) {
    const auto *overlay = qobject_cast<const views::Overlay *>(layer);
    return overlay && overlay->level() == views::WindowLevel::Alert;
}

QList<QWidget *> movableLayers() {
    QList<QWidget *> layers;
    for (QWidget *layer :
         views::Window::shared().findChildren<views::View *>(Qt::FindDirectChildrenOnly)) {
        if (!isAlert(layer))
            layers.append(layer);
    }
    return layers;
}

void moveAllWindows(bool outward, const QList<QWidget *> &leaveAlone, bool animated) {
    for (QWidget *layer : movableLayers()) {
        if (leaveAlone.contains(layer))
            continue;
        const QRect frame = calcFrameByOrientation(outward, *layer);
        if (animated)
            MoveWindowAnimation(layer, 0, frame, kWindowMoveSeconds);
        else
            layer->setGeometry(frame);
    }
}

} // namespace

std::optional<QVariantMap> getAppDefinePath() {
    return platform::valueAs<QVariantMap>(
        platform::mainBundle().extras.value("tencentSDKResource"));
}

bool isRegistSchemeInfoPlistFile(const QString &scheme) {
    return platform::mainBundle().urlSchemes().contains(scheme);
}

Text getAppDisplayName() {
    const platform::Bundle bundle = platform::mainBundle();
    const QString &name = bundle.displayName.isEmpty() ? bundle.name : bundle.displayName;
    return platform::nonEmpty(name);
}

Query SDKInfo() {
    const QString system = platform::systemVersion();
    return {{"sdkv", kSdkVersion},
            {"sdkp", "i"},
            {"status_os", system},
            {"status_machine", TCdeviceMachine()},
            {"status_version", QString::number(platform::integerValue(system))}};
}

QString TCdeviceMachine() {
    const QString model = platform::deviceModel();
    return model.isEmpty() ? "i386" : model;
}

double systemVersion() {
    return platform::doubleValue(systemVersionString());
}

QString systemVersionString() {
    return platform::systemVersion();
}

QRect calcFrameByOrientation(bool outward, const QWidget &view) {
    const QRect frame = view.geometry();
    return frame.translated(outward ? frame.width() : -frame.width(), 0);
}

QList<QWidget *> windowsOutOfScreen() {
    const QRect screen = views::Window::shared().rect();
    QList<QWidget *> outside;
    for (QWidget *layer : movableLayers()) {
        const QRect frame = layer->geometry();
        if (!screen.contains(frame.topLeft()) && !screen.contains(frame.topRight()) &&
            !screen.contains(frame.bottomLeft()) && !screen.contains(frame.bottomRight()))
            outside.append(layer);
    }
    return outside;
}

void MoveAllWindowOutOfScreen(const QList<QWidget *> &leaveAlone, bool animated) {
    moveAllWindows(true, leaveAlone, animated);
}

void MoveAllWindowIntoScreen(const QList<QWidget *> &leaveAlone, bool animated) {
    moveAllWindows(false, leaveAlone, animated);
}

void MoveWindowAnimation(QWidget *window, int animationId, const QRect &rect, double timeInterVal) {
    if (animationId != 0)
        return;
    views::animate(
        window, {timeInterVal}, [window, from = QRectF(window->geometry()), rect](double progress) {
            window->setGeometry(views::interpolate(from, QRectF(rect), progress).toRect());
        });
}

Text encryAccessToken(const QString &text, const QString &key) {
    if (key.isEmpty())
        return std::nullopt;
    QString hex;
    for (qsizetype i = 0; i < text.size(); ++i)
        hex += QString::asprintf("%02x", text[i].unicode() ^ key[i % key.size()].unicode());
    return hex;
}

Text decodeAccessToken(const QString &hex, const QString &key) {
    if (key.isEmpty() || hex.size() % 2 != 0)
        return std::nullopt;
    QString text;
    for (qsizetype i = 0; i < hex.size() / 2; ++i) {
        const int byte = NSString16toNSNumber(hex.mid(2 * i, 2));
        text += QChar((byte ^ key[i % key.size()].unicode()) & 0xFF);
    }
    return text;
}

int NSString16toNSNumber(const QString &digits) {
    return digits.size() == 2 ? hexDigit(digits[0]) << 4 | hexDigit(digits[1]) : 0;
}

QString random16Str() {
    const qsizetype length = 2 * platform::randomBelow(8) + 2;
    QString key;
    while (key.size() < length)
        key += QString::number(platform::randomBelow(16), 16);
    return key;
}

QString seq() {
    static quint32 counter = 0;
    return QString::number(++counter);
}

QString md5(const QString &text) {
    return platform::md5HexOfText(text);
}

} // namespace TcApiTool
} // namespace qq
