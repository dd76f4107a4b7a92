#include "wechat/transport/api_util.h"

#include "platform/data/text.h"
#include "platform/device.h"
#include "platform/net/url_opening.h"
#include "platform/storage/pasteboard.h"
#include "platform/storage/property_list.h"

#include <limits>

namespace wechat {

int intOf(const QVariant &value) {
    using Limits = std::numeric_limits<int>;
    return int(std::clamp<qint64>(platform::integerOf(value), Limits::min(), Limits::max()));
}

std::optional<QVariantMap> dictionaryFromData(const Bytes &data) {
    const auto value = WeChatApiUtil::propertyListFromData(data);
    return value ? platform::valueAs<QVariantMap>(*value) : std::nullopt;
}

namespace WeChatApiUtil {
namespace {

// Some values enter a command unescaped. One with a blank or a broken escape must not go out.
Url urlFromText(const QString &text) {
    // The characters of RFC 3986, and "%" only before two hexadecimal digits.
    const auto isAlphanumeric = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    };
    const auto isHex = [&](qsizetype at) {
        return at < text.size() && QStringView(u"0123456789ABCDEFabcdef").contains(text[at]);
    };
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        if (!isAlphanumeric(c) && !QStringView(u"-._~!*'();/?:@&=+$,#[]%").contains(c))
            return std::nullopt;
        if (c == u'%' && !(isHex(at + 1) && isHex(at + 2)))
            return std::nullopt;
    }
    return platform::RawUrl(text);
}

} // namespace

bool isiOS7plus() {
    static double version = 0;
    if (version < 0.1)
        version = platform::doubleValue(platform::systemVersion());
    return version > 6.9;
}

bool is2xScreen() {
    static const bool doubled = platform::screenScale() == 2;
    return doubled;
}

std::optional<QVariant> propertyListFromData(const Bytes &data) {
    return data ? platform::parsePropertyList(*data) : std::nullopt;
}

Bytes dataFromPropertyList(const std::optional<QVariant> &propertyList) {
    return propertyList ? platform::serializePropertyList(*propertyList) : std::nullopt;
}

Url getWeChatUrl(const Text &appId, const QString &command) {
    return appId ? urlFromText("weixin://app/" + *appId + "/" + command) : std::nullopt;
}

Url getAppUrl(const Text &appId) {
    return appId ? urlFromText(*appId + "://") : std::nullopt;
}

Url getAppUrlWithPlatformId(const Text &appId, const QString &otherArgs) {
    const QString rest = otherArgs.isEmpty() ? QString() : "/" + otherArgs;
    return appId ? urlFromText(*appId + "://platformId=wechat" + rest) : std::nullopt;
}

bool isAppOpenUrl(const platform::RawUrl &url, const Text &appId, const QString &path) {
    return appId && url.text().startsWith(*appId + "://" + path);
}

bool isWXAppSupportApi() {
    return platform::canOpenUrl(platform::RawUrl("weixin://"));
}

bool isAppInstalledWithCatchException(const Text &appId) {
    const Url url = getAppUrl(appId);
    return url && platform::canOpenUrl(*url);
}

bool isAppInstalledWithoutCatchException(const Text &appId) {
    return isAppInstalledWithCatchException(appId);
}

bool launchApp(const Text &appId) {
    const Url url = getAppUrl(appId);
    return url && platform::openUrl(*url);
}

QString getSDKVersion() {
    if (const Text version = _internal_getSDKVersion())
        return *version;
    return isWXAppSupportApi() ? "1.0" : "";
}

Text _internal_getSDKVersion() {
    // The misspelling is WeChat's.
    const auto board = platform::Pasteboard::named("wechat_sdk_infomation");
    const auto information = dictionaryFromData(board.data(kContentType));
    return information ? platform::textOf(information->value("version")) : std::nullopt;
}

Text EncodeBase64(const QString &text) {
    return NsDataEncodeBase64(text.toUtf8());
}

Text NsDataEncodeBase64(const QByteArray &bytes) {
    return bytes.isEmpty() ? Text() : platform::encodeBase64(bytes);
}

Bytes DecodeWithBase64(const QString &base64) {
    const QByteArray input = base64.toUtf8();
    QByteArray groups = input.first(input.size() / 4 * 4);
    std::ranges::replace_if(groups, std::not_fn(platform::isBase64Digit), 'A');
    QByteArray bytes = QByteArray::fromBase64(groups);
    for (auto last = input.crbegin(); last != input.crend() && *last == '='; ++last)
        bytes.chop(1);
    return bytes.isEmpty() ? Bytes() : bytes;
}

Text DecodeBase64(const QString &base64) {
    const Bytes bytes = DecodeWithBase64(base64);
    return bytes ? platform::decodeUtf8(*bytes) : std::nullopt;
}

} // namespace WeChatApiUtil
} // namespace wechat
