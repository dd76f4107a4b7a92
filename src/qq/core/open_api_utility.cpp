#include "qq/core/open_api_utility.h"

#include "platform/data/text.h"
#include "platform/net/url_opening.h"
#include "platform/settings.h"
#include "qq/core/tc_api_tool.h"

namespace qq::QQOpenApiUtility {
namespace {

/// Each statement of the presence service's answer has its state after this many characters.
constexpr qsizetype kPresencePrefixLength = 10;

bool isBase64Character(QChar unit) {
    return platform::isBase64Digit(unit.unicode()) || unit == u'=';
}

} // namespace

bool canOpenURL(const QString &url) {
    return platform::canOpenUrl(platform::RawUrl(url));
}

bool openURL(const platform::RawUrl &url) {
    const QChar separator = url.text().contains('?') ? '&' : '?';
    return platform::openUrl(platform::RawUrl(url.text() + separator + "sdkv=" + kSdkVersion));
}

bool isNewQQBrowserInstall() {
    return canOpenURL("mqqbrowser://");
}

bool isOldQQBrowserInstall() {
    return canOpenURL("mttbrowser://");
}

QString base64EncodedStringWithData(const QByteArray &data) {
    return platform::encodeBase64(data);
}

QString base64EncodedStringWithUTF8String(const QString &text) {
    return base64EncodedStringWithData(text.toUtf8());
}

Bytes dataWithBase64EncodedString(const QString &text) {
    QString letters = text;
    letters.removeIf([](QChar unit) { return !isBase64Character(unit); });
    if (letters.isEmpty() || letters.size() % 4 != 0)
        return std::nullopt;
    return QByteArray::fromBase64(letters.toLatin1());
}

Text UTF8StringWithBase64String(const Text &text) {
    const Bytes bytes = text ? dataWithBase64EncodedString(*text) : std::nullopt;
    return bytes ? platform::decodeUtf8(*bytes) : std::nullopt;
}

QString urlStringWithQQUinsArray(const QStringList &uins) {
    QString url = platform::serviceAddress("qq/presence", "/getonline") + "?Type=1&";
    for (const QString &uin : uins)
        url += escaped(uin, Escape::Strict) + ':';
    return url;
}

Query dictionaryWithReturnString(const QString &answer, const QStringList &uins) {
    const QStringList statements = answer.split(';');
    Query states;
    for (qsizetype i = 0; i < std::min(statements.size() - 1, uins.size()); ++i) {
        const QString state = statements[i].mid(kPresencePrefixLength);
        if (state == "0" || state == "1")
            states.insert(uins[i], state == "1" ? "YES" : "NO");
    }
    return states;
}

} // namespace qq::QQOpenApiUtility
