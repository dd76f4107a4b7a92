#include "qq/share/url_converter.h"

#include "platform/data/text.h"
#include "qq/core/open_api_utility.h"
#include "qq/share/datastore.h"
#include "qq/share/web_share_address.h"

namespace qq {

Url QQApiURLEncoder::urlWithScheme(const Text &scheme, const Text &host, const Text &path,
                                   const Query &queryItem) {
    if (!scheme)
        return std::nullopt;
    QString text = *scheme + "://" + host.value_or("") + path.value_or("");
    QStringList items;
    for (auto item = queryItem.begin(); item != queryItem.end(); ++item)
        items << escaped(item.key(), Escape::Delimiters) + '=' +
                     escaped(item.value(), Escape::Value);
    if (!items.isEmpty())
        text += '?' + items.join('&');
    return platform::RawUrl(text);
}

std::optional<QQApiURLDecoder> QQApiURLDecoder::decoderWithUrl(const platform::RawUrl &url) {
    if (url.text().isEmpty())
        return std::nullopt;
    return QQApiURLDecoder{.scheme = url.scheme(),
                           .host = url.host(),
                           .path = url.path(),
                           .queryItem = splitQuery(url.query().value_or(""), kMessageQuery)};
}

namespace QQApiMessageAndUrlConverter {
namespace {

Text decoded(const Query &query, const QString &key) {
    return QQOpenApiUtility::UTF8StringWithBase64String(valueIn(query, key));
}

} // namespace

ObjectPointer getObjectByUrl(const QQApiURLDecoder &url) {
    const Query &query = url.queryItem;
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
    const Url link = address ? platform::RawUrl(*address) : Url();
    if (type == "audio")
        return QQApiAudioObject::objectWithURL(link, title, description, preview);
    if (type == "video")
        return QQApiVideoObject::objectWithURL(link, title, description, preview);
    if (type == "news")
        return QQApiNewsObject::objectWithURL(link, title, description, preview);
    if (type == "url")
        return QQApiURLObject::objectWithURL(link, title, description, preview);
    return nullptr;
}

std::optional<QQApiMessage> messageWithRequestFromQQ(const QQApiURLDecoder &url) {
    if (url.path == "/pick")
        return QQApiMessage{nullptr, MessageType::PickRequest};
    if (url.path == "/view")
        return QQApiMessage{getObjectByUrl(url), MessageType::ShowRequest};
    return std::nullopt;
}

QQApiMessage messageWithResponseFromQQ(const QQApiURLDecoder &url) {
    const Query &query = url.queryItem;
    auto result = std::make_shared<QQApiResultObject>();
    result->error = valueIn(query, "error");
    result->errorDescription = decoded(query, "error_description");
    result->extendInfo = decoded(query, "error_extend_info");
    return {result, MessageType::ShareResponse};
}

std::optional<QQApiMessage> messageWithUrl(const platform::RawUrl &url) {
    return messageWithUrlNoClipboard(url);
}

std::optional<QQApiMessage> messageWithUrlNoClipboard(const platform::RawUrl &url) {
    if (canHanleOpenUrlFromSafari(url))
        return messageWithSafariUrl(url);
    const auto decoded = QQApiURLDecoder::decoderWithUrl(url);
    if (!decoded || decoded->queryItem.isEmpty())
        return std::nullopt;
    if (decoded->host == "request_from_qq")
        return messageWithRequestFromQQ(*decoded);
    if (decoded->host == "response_from_qq")
        return messageWithResponseFromQQ(*decoded);
    return std::nullopt;
}

Text smartURLString(const Url &url) {
    return url ? Text(url->text()) : std::nullopt;
}

std::optional<QQApiMessage> messageWithUrlUsedClipboard(const platform::RawUrl &url) {
    if (canHanleOpenUrlFromSafari(url))
        return messageWithSafariUrl(url);
    const auto decoded = QQApiURLDecoder::decoderWithUrl(url);
    return decoded && decoded->queryItem.value("NeedToGetData") == "true"
               ? QQApiDatastore::getApiMessage()
               : std::nullopt;
}

} // namespace QQApiMessageAndUrlConverter
} // namespace qq
