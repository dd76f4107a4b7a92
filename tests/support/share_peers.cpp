#include "support/share_peers.h"

#include "platform/random.h"
#include "platform/settings.h"
#include "platform/storage/keyed_archive.h"
#include "platform/storage/pasteboard.h"
#include "platform/storage/property_list.h"

#include <gtest/gtest.h>

namespace support {
namespace {

using platform::Pasteboard;
using platform::setting;

QVariantMap archivedOnPasteboard(const QString &type) {
    const QByteArray bytes = Pasteboard::general().data(type).value_or("");
    return platform::unarchive(bytes).value_or(QVariant()).toMap();
}

} // namespace

QVariantMap wechatRequest() {
    const QByteArray bytes = Pasteboard::general().data("content").value_or("");
    return platform::parsePropertyList(bytes)
        .value_or(QVariant())
        .toMap()
        .value(setting("app/wechat_id"))
        .toMap();
}

QVariantMap weiboRequest() {
    return archivedOnPasteboard("transferObject");
}

QVariantMap qqRequest(const QString &url) {
    static const QStringList kInBase64 = {"title", "description", "url", "previewimageUrl",
                                          "file_data"};
    QVariantMap request = archivedOnPasteboard("com.tencent.mqq.api.apiLargeData");
    for (const QString &item : url.section('?', 1).split('&')) {
        const QString name = item.section('=', 0, 0);
        const QString value = item.section('=', 1);
        request.insert(name, kInBase64.contains(name)
                                 ? QString(QByteArray::fromBase64(value.toUtf8()))
                                 : value);
    }
    return request;
}

QString wechatShareAnswer(int result) {
    const QVariantMap record = {{"command", "2020"}, {"result", QString::number(result)}};
    const QVariantMap content = {{setting("app/wechat_id"), record}};
    EXPECT_TRUE(
        Pasteboard::general().setData("content", *platform::serializePropertyList(content)));
    return setting("app/wechat_id") + "://platformId=wechat";
}

QString wechatLoginAnswer(const QString &query) {
    return setting("app/wechat_id") + "://oauth?" + query;
}

QString qqShareAnswer(const QString &query) {
    return QString::asprintf("QQ%08X://response_from_qq?", setting("app/qq_id").toUInt()) + query;
}

QString qqLoginAnswer(const QVariantMap &fields) {
    const QString scheme = "tencent" + setting("app/qq_id");
    EXPECT_TRUE(Pasteboard::general().setData("com.tencent." + scheme, *platform::archive(fields)));
    return scheme + "://qzapp/mqzone/0?generalpastboard=1";
}

QString weiboAnswer(int statusCode, QVariantMap fields) {
    const QVariantMap request = weiboRequest();
    const QString id = platform::newUuid();
    fields.insert({{"__class", request.value("__class").toString().replace("Request", "Response")},
                   {"requestID", request.value("requestID")},
                   {"responseID", id},
                   {"statusCode", statusCode}});
    EXPECT_TRUE(Pasteboard::general().setData("transferObject", *platform::archive(fields)));
    return "wb" + setting("app/weibo_key") + "://response?id=" + id + "&sdkversion=2.5";
}

} // namespace support
