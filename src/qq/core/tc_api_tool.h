#pragma once

#include "qq/core/url_text.h"

#include <QRect>

class QWidget;

namespace qq {

inline const QString kSdkVersion = QStringLiteral("2.9.3");

/// The scheme on which the application with this id gets its login replies.
QString loginScheme(const QString &appId);
/// The host of the addresses with which QQ's web pages call the application back.
QString callbackHost();
/// The host that is the default redirect address, and whose reachability stands for QQ's.
QString portalHost();

/// Stops the program when called off the main thread.
void requireMainThread();

/// Facts of the application and the device, and the coding of tokens.
namespace TcApiTool {

/// The application's "tencentSDKResource" dictionary, with which it restyles the client's screens.
std::optional<QVariantMap> getAppDefinePath();
/// Whether the application declares the scheme, in exactly this spelling.
bool isRegistSchemeInfoPlistFile(const QString &scheme);
/// The display name, else the name.
Text getAppDisplayName();

/// The fields that describe the client and the device in every request.
Query SDKInfo();
QString TCdeviceMachine();
double systemVersion();
QString systemVersionString();

/// Each character XOR the key's, in hexadecimal. Nothing for an empty key.
Text encryAccessToken(const QString &text, const QString &key);
/// Nothing for an empty key or an odd number of digits.
Text decodeAccessToken(const QString &hex, const QString &key);
/// The byte that two hexadecimal digits of either case write; 0 unless there are exactly two.
/// Other characters give some value without complaint.
int NSString16toNSNumber(const QString &digits);
/// A key for the token coding: an even number, from 2 to 16, of hexadecimal digits.
QString random16Str();

// The client's screens slide over the application. These move the application's other layers (its
// screens and overlays, but not its alerts, which stay in sight) out of the way and back.

/// The view's frame one width to the right when `outward`, else one width to the left.
QRect calcFrameByOrientation(bool outward, const QWidget &view);
/// The layers, alerts aside, of which no corner lies on the screen: those already out of the way.
QList<QWidget *> windowsOutOfScreen();
/// Moves each layer that is not in `leaveAlone` one width to the right, out of sight.
void MoveAllWindowOutOfScreen(const QList<QWidget *> &leaveAlone, bool animated);
/// Moves each layer that is not in `leaveAlone` one width to the left, back into sight.
void MoveAllWindowIntoScreen(const QList<QWidget *> &leaveAlone, bool animated);
/// Moves the window to `rect` over `timeInterVal` seconds with the animation id 0; with any other
/// id the animation moves nothing.
void MoveWindowAnimation(QWidget *window, int animationId, const QRect &rect, double timeInterVal);

using qq::GetURLWithParam;

/// "1", "2", ... for the life of the process.
QString seq();
/// Of the UTF-8 text up to its first NUL, in lower-case hexadecimal.
QString md5(const QString &text);

} // namespace TcApiTool
} // namespace qq
