#include "qq_world.h"

#include "platform/pictures/picture.h"

namespace qq {

Query rawQuery(const QString &url) {
    Query query;
    for (const QString &item : url.section('?', 1).split('&'))
        query.insert(item.section('=', 0, 0), item.section('=', 1));
    return query;
}

Query restrictedTo(const Query &expected, const Query &query) {
    Query restricted;
    for (const QString &name : expected.keys())
        restricted.insert(name, query.value(name, "(absent)"));
    return restricted;
}

QByteArray png(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return platform::encodePng(image);
}

QVariantMap dictionaryOn(const Pasteboard &board, const QString &type) {
    return platform::unarchive(board.data(type).value_or("")).value_or(QVariant()).toMap();
}

QQWorld::QQWorld() : delegate(std::make_shared<TencentSessionDelegate>()) {
    platform::freezeClock();
    for (const char *key :
         {"open_api", "open_api_plain", "qzone_pages", "connect_cgi", "share_cgi", "presence",
          "error_pages", "action_report", "app_support", "speed_report"})
        support::set(QString("qq/") + key, server.url());

    delegate->tencentDidLogin = [this] { events << "login"; };
    delegate->tencentDidNotLogin = [this](bool gaveUp) {
        events << (gaveUp ? "cancelled" : "failed");
    };
    delegate->tencentDidNotNetWork = [this] { events << "no network"; };
    delegate->tencentDidLogout = [this] { events << "logout"; };
    delegate->tencentDidUpdate = [this](QQOAuth &) { events << "updated"; };
    delegate->tencentFailedUpdate = [this](UpdateFailure reason) {
        events << QString("update failed %1").arg(int(reason));
    };
    delegate->responseDidReceived = [this](const APIResponse &response, const QString &name) {
        events << name;
        responses << response;
    };
}

QQOAuth &QQWorld::makeSession() {
    session = std::make_unique<QQOAuth>(kAppId, delegate);
    return *session;
}

QQOAuth &QQWorld::loggedInSession() {
    makeSession().setAccessToken("TOKEN");
    session->setOpenId("OPENID");
    session->setExpirationDate(platform::currentDateTime().addDays(1));
    return *session;
}

Request QQWorld::awaitRequest(const QString &path, const QString &text) {
    Request found;
    EXPECT_TRUE(waitUntil([&] {
        for (const Request &request : server.requests(path)) {
            if (request.target.contains(text)) {
                found = request;
                return true;
            }
        }
        return false;
    })) << qPrintable(path + ' ' + text);
    return found;
}

bool QQWorld::awaitEvents(qsizetype count) {
    return waitUntil([&] { return events.size() >= count; });
}

} // namespace qq
