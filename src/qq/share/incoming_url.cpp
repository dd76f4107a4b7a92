#include "qq/share/url_converter.h"

#include "platform/data/text.h"
#include "qq/core/open_api_utility.h"
#include "qq/share/datastore.h"
#include "qq/share/web_share_address.h"

namespace qq::QQApiMessageAndUrlConverter {
namespace {

Query queryOf(const platform::RawUrl &url) {
    return splitQuery(url.query().value_or(""), kMessageQuery);
}

Text decoded(const Query &query, const QString &key) {
    return QQOpenApiUtility::UTF8StringWithBase64String(valueIn(query, key));
}

ObjectPointer objectInQuery(const Query &query) {
    const QString type = query.value("file_type");
    const Text title = decoded(query, "title");
    const Text description = decoded(query, "description");
    if (type == "text") {
        auto object = QQApiTextObject::objectWithText(decoded(query, "file_data"));
        object->title = title;
        object->description = description;
        return object;
    }

    const QVariantMap large = QQApiDatastore::getApiLargeData().value_or(QVariantMap());
    const Bytes file = platform::valueAs<QByteArray>(large.value("file_data"));
    const Bytes preview = platform::valueAs<QByteArray>(large.value("previewimagedata"));
    if (type == "img" || type == "image")
        return QQApiImageObject::objectWithData(file, preview, title, description);
    if (type == "file")
        return QQApiExtendObject::objectWithData(file, preview, title, description);
    if (type == "common")
        return QQApiCommonContentObject::objectWithDictionary(large);
    if (type == "qzone") {
        if (const Text asset = decoded(query, "video_assetURL"))
            return QQApiVideoForQZoneObject::objectWithAssetURL(asset, title);
        return QQApiImageArrayForQZoneObject::objectWithimageDataArray(
            listOf<QByteArray>(large.value("image_data_list")), title);
    }

    const Text address = decoded(query, "url");
    const Url url = address ? platform::RawUrl(*address) : Url();
    if (type == "audio")
        return QQApiAudioObject::objectWithURL(url, title, description, preview);
    if (type == "video")
        return QQApiVideoObject::objectWithURL(url, title, description, preview);
    if (type == "news")
        return QQApiNewsObject::objectWithURL(url, title, description, preview);
    if (type == "url")
        return QQApiURLObject::objectWithURL(url, title, description, preview);
    return nullptr;
}

std::optional<QQApiMessage> messageWithRequestFromQQ(const QString &path, const Query &query) {
    if (path == "/pick")
        return QQApiMessage{nullptr, MessageType::PickRequest};
    if (path == "/view")
        return QQApiMessage{objectInQuery(query), MessageType::ShowRequest};
    return std::nullopt;
}

QQApiMessage messageWithResponseFromQQ(const Query &query) {
    auto result = std::make_shared<QQApiResultObject>();
    result->error = valueIn(query, "error");
    result->errorDescription = decoded(query, "error_description");
    result->extendInfo = decoded(query, "error_extend_info");
    return {result, MessageType::ShareResponse};
}

} // namespace

std::optional<QQApiMessage> messageWithUrl(const platform::RawUrl &url) {
    if (canHanleOpenUrlFromSafari(url))
        return messageWithSafariUrl(url);
    const Query query = queryOf(url);
    if (query.isEmpty())
        return std::nullopt;
    if (url.host() == "request_from_qq")
        return messageWithRequestFromQQ(url.path(), query);
    if (url.host() == "response_from_qq")
        return messageWithResponseFromQQ(query);
    return std::nullopt;
}

std::optional<QQApiMessage> messageWithUrlUsedClipboard(const platform::RawUrl &url) {
    if (canHanleOpenUrlFromSafari(url))
        return messageWithSafariUrl(url);
    return queryOf(url).value("NeedToGetData") == "true" ? QQApiDatastore::getApiMessage()
                                                         : std::nullopt;
}

} // namespace qq::QQApiMessageAndUrlConverter
