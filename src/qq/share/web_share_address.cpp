#include "qq/share/web_share_address.h"

#include "platform/application/bundle.h"
#include "platform/data/text.h"
#include "platform/settings.h"
#include "qq/core/api_log.h"
#include "qq/core/tc_api_tool.h"
#include "qq/net/tc_reachability.h"
#include "qq/share/datastore.h"
#include "qq/share/upload.h"
#include "qq/share/web_share.h"

namespace qq {
namespace {

using enum QQApiSendResult;
using platform::serviceAddress;

constexpr qsizetype kMaxTitleLength = 40;
constexpr qsizetype kMaxSummaryLength = 200;

const QQApiDatastore &store() {
    return QQApiDatastore::instance();
}

/// The pages want a text that had to be cut to be one shorter than the limit.
Text shortened(const Text &text, qsizetype limit) {
    return lengthOf(text) > limit ? platform::utf16Prefix(*text, limit - 1) : text;
}

/// False for a link without a target.
bool describeObject(const QQApiObject &object, Query &query) {
    setIfPresent(query, "title", shortened(object.title, kMaxTitleLength));
    setIfPresent(query, "summary", shortened(object.description, kMaxSummaryLength));
    const auto *link = object.as<QQApiURLObject>();
    if (!link)
        return true;
    if (!hasContent(link->url))
        return false;
    query.insert("targeturl", link->url->text());
    if (hasContent(link->previewImageURL))
        query.insert("imageUrl", link->previewImageURL->text());
    return true;
}

/// The fields that every page is given of the application; false when no application id is known.
bool describeCaller(Query &query, const QString &step) {
    if (!hasContent(store().appId)) {
        QQApiLog("QQWebViewKit: the length of appId is less than or equal to 0 at " + step);
        return false;
    }
    query.insert(TcApiTool::SDKInfo());
    query.insert("appId", *store().appId);
    if (const QString identifier = platform::mainBundle().identifier; !identifier.isEmpty())
        query.insert("bundleid", identifier);
    return true;
}

void addQZonePageKeys(Query &query) {
    setIfPresent(query, "site", store().appName);
    query.insert(
        {{"page", "qzshare.html"}, {"loginpage", "loginindex.html"}, {"logintype", "qzone"}});
}

void addFriendPageKeys(Query &query) {
    setIfPresent(query, "site", store().appName);
    query.insert({{"page", "shareindex.html"}, {"style", "9"}});
}

void addPageLogin(Query &query) {
    query.insert({{"openid", store().openId.value_or("")},
                  {"access_token", store().webviewToken.value_or("")}});
}

struct PageKind {
    int shareType;
    /// The page will ask for the picture to be uploaded.
    bool uploads;
};

std::optional<PageKind> pageKind(const QQApiObject &object) {
    const auto *link = object.as<QQApiURLObject>();
    const bool hasPreview = link && hasContent(link->previewImageData);
    if (object.as<QQApiNewsObject>())
        return hasPreview && !hasContent(link->previewImageURL) ? PageKind{2, true}
                                                                : PageKind{3, false};
    if (object.as<QQApiAudioObject>())
        return PageKind{hasPreview ? 7 : 4, hasPreview};
    if (object.as<QQApiVideoObject>())
        return PageKind{hasPreview ? 8 : 5, hasPreview};
    if (object.as<QQApiImageObject>() || object.as<QQApiWebImageObject>())
        return PageKind{1, true};
    if (object.as<QQApiTextObject>())
        return PageKind{6, false};
    return std::nullopt;
}

QVariantMap jsonObject(const Text &text) {
    return QQWebViewKit::JSONValue(text).value_or(QVariant()).toMap();
}

} // namespace

QQApiSendResult QQWebViewKit::setShareParam(const QQApiMessage &message, Query &param) {
    if (!message.object || !message.object->as<QQApiURLObject>())
        return ApiUnsupported;
    Query query;
    if (!hasContent(message.object->title) || !describeObject(*message.object, query))
        return ContentInvalid;
    if (!describeCaller(query, "setShareParam"))
        return Failed;
    param.insert(query);
    return Sent;
}

QQApiSendResult QQWebViewKit::setSDKWebShareParam(const QQApiMessage &message, Query &param) {
    const auto kind = message.object ? pageKind(*message.object) : std::nullopt;
    if (!kind)
        return ApiUnsupported;
    Query query;
    if (!describeObject(*message.object, query))
        return ContentInvalid;
    query.insert("shareType", QString::number(kind->shareType));
    if (kind->uploads)
        query.insert("uploadid", QString::number(QQOpenUpload::instance().getUploadID()));
    if (const auto *text = message.object->as<QQApiTextObject>())
        setIfPresent(query, "textData", text->text);
    if (!describeCaller(query, "setSDKWebShareParam"))
        return Failed;
    query.insert({{"nobar", "1"},
                  {"wifi", TCReachability::networkStatus() == NetworkStatus::ViaWiFi ? "1" : "0"}});
    param.insert(query);
    return Sent;
}

QString QQWebViewKit::shareToQZone(const QQApiMessage &, Query &param) {
    addQZonePageKeys(param);
    return GetURLWithParam(serviceAddress("qq/open_api_plain", "/api/check2"), param);
}

QString QQWebViewKit::shareToFriend(const QQApiMessage &, Query &param) {
    addFriendPageKeys(param);
    return GetURLWithParam(serviceAddress("qq/open_api_plain", "/api/check"), param);
}

QString QQWebViewKit::webShareToQZone(const QQApiMessage &, Query &param) {
    addPageLogin(param);
    addQZonePageKeys(param);
    return GetURLWithParam(
        serviceAddress("qq/qzone_pages", "/open/connect/widget/mobile/sdk_qzshare/index.htm"),
        param);
}

QString QQWebViewKit::webShareToFriend(const QQApiMessage &, Query &param) {
    addPageLogin(param);
    addFriendPageKeys(param);
    return GetURLWithParam(
        serviceAddress("qq/qzone_pages", "/open/connect/widget/mobile/qqshare/index.html"), param);
}

PageAddress webShareAddress(const QQApiMessage &message) {
    Query param;
    if (const QQApiSendResult code = QQWebViewKit::setShareParam(message, param); code != Sent)
        return tl::unexpected(code);
    return message.type == MessageType::ShareToQZone ? QQWebViewKit::shareToQZone(message, param)
                                                     : QQWebViewKit::shareToFriend(message, param);
}

PageAddress sdkWebShareAddress(const QQApiMessage &message) {
    Query param;
    if (const QQApiSendResult code = QQWebViewKit::setSDKWebShareParam(message, param);
        code != Sent)
        return tl::unexpected(code);
    return message.type == MessageType::ShareToQZone
               ? QQWebViewKit::webShareToQZone(message, param)
               : QQWebViewKit::webShareToFriend(message, param);
}

platform::RawUrl webShareCallback(std::optional<int> ret) {
    const QString result =
        ret ? "complete&response=" + escaped(QString(R"({"ret":%1})").arg(*ret), Escape::Strict)
            : "cancel";
    return platform::RawUrl(loginScheme(store().appId.value_or("")) + "://" + callbackHost() +
                            "/?#action=shareToQQ&result=" + result);
}

bool canHanleOpenUrlFromSafari(const platform::RawUrl &url) {
    return store().appId && sameIgnoringCase(url.scheme(), loginScheme(*store().appId)) &&
           sameIgnoringCase(url.host(), callbackHost());
}

std::optional<WebShareResult> WebShareResult::inCallback(const platform::RawUrl &url) {
    const Query fields = dictionaryByParseUrlFromSeparator(url.text(), "?#");
    if (fields.value("action") != "shareToQQ" && fields.value("action") != "share")
        return std::nullopt;
    const QString result = fields.value("result");
    return WebShareResult{result, result == "complete" ? jsonObject(valueIn(fields, "response"))
                                                       : QVariantMap()};
}

std::optional<QQApiMessage> messageWithSafariUrl(const platform::RawUrl &url) {
    const auto share =
        canHanleOpenUrlFromSafari(url) ? WebShareResult::inCallback(url) : std::nullopt;
    if (!share)
        return std::nullopt;
    auto outcome = std::make_shared<QQApiResultObject>();
    if (share->result == "cancel") {
        outcome->error = "-4";
        outcome->errorDescription = "the user give up the current operation";
    } else if (share->result == "complete") {
        outcome->error = platform::textOf(share->response.value("ret")).value_or("(null)");
        outcome->errorDescription = platform::textOf(share->response.value("msg"));
    } else {
        outcome->error = "-5";
        outcome->errorDescription = "unknown error";
    }
    return QQApiMessage{outcome, MessageType::ShareResponse};
}

} // namespace qq
