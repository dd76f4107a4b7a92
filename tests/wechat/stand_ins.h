#pragma once

#include "platform/data/compression.h"
#include "platform/data/json.h"
#include "platform/net/url_opening.h"
#include "platform/serial_queue.h"
#include "platform/storage/pasteboard.h"
#include "platform/storage/property_list.h"
#include "support/companion.h"
#include "support/environment.h"
#include "support/loopback_service.h"
#include "wechat/client.h"
#include "wechat/metrics/database.h"
#include "wechat/metrics/wire.h"

#include <gtest/gtest.h>

namespace wechat {

inline const QString kAppId = QStringLiteral("wx6d0c2f91b4e87a35");

/// A default `T`, as `change` leaves it.
template <typename T>
T with(const std::type_identity_t<std::function<void(T &)>> &change) {
    T value;
    change(value);
    return value;
}

inline QString filler(qsizetype length) {
    return QString(length, 'x');
}

inline QVariantMap contentOf(const platform::Pasteboard &board) {
    const QByteArray content = board.data("content").value_or(QByteArray());
    return platform::parsePropertyList(content).value_or(QVariant()).toMap();
}

inline void putContent(const platform::Pasteboard &board, const QVariant &content) {
    ASSERT_TRUE(board.setData("content", *platform::serializePropertyList(content)));
}

/// A delegate that passes each call to a function.
struct Listener : WeChatClientDelegate {
    void onReq(const BaseReq &request) override {
        ++calls;
        if (onRequest)
            onRequest(request);
    }
    void onResp(const BaseResp &response) override {
        ++calls;
        if (onResponse)
            onResponse(response);
    }

    /// Keeps the next request or response in `slot` if it is a `T`.
    template <typename T>
    void keep(std::optional<T> &slot) {
        const auto store = [&slot](const auto &message) {
            if (const auto *typed = dynamic_cast<const T *>(&message))
                slot = *typed;
        };
        onRequest = store;
        onResponse = store;
    }

    int calls = 0;
    std::function<void(const BaseReq &)> onRequest;
    std::function<void(const BaseResp &)> onResponse;
};

/// The `T` that the client makes of "APPID://" and `rest`.
template <typename T>
std::optional<T> arrival(const QString &rest = {}) {
    std::optional<T> message;
    Listener listener;
    listener.keep(message);
    const bool handled =
        WeChatClient::handleOpenURL(platform::RawUrl(kAppId + "://" + rest), &listener);
    return handled ? message : std::nullopt;
}

namespace metrics {

/// The statistics service. It accepts every report until it is told otherwise.
class Service {
public:
    Service() {
        support::set("wechat/metrics", http.url());
        reply(R"({"ret":0})");
    }

    void reply(const QByteArray &body, int status = 200) {
        http.answer("/mstat/report", {.status = status, .body = body});
    }

    QList<QVariantList> batches() const {
        QList<QVariantList> batches;
        for (const auto &request : http.requests()) {
            QByteArray body = ChiperRC4(request.body);
            if (request.headers.value("Content-Encoding") == "rc4,gzip")
                body = platform::decompress(body.mid(4)).value_or(QByteArray());
            batches.append(platform::parseJson(body).value_or(QVariant()).toList());
        }
        return batches;
    }

    QList<QVariantMap> events() const {
        QList<QVariantMap> events;
        for (const QVariantList &batch : batches()) {
            for (const QVariant &event : batch)
                events.append(event.toMap());
        }
        return events;
    }

    [[nodiscard]] bool waitForEvents(int count) const {
        return support::waitUntil([&] { return events().size() >= count; });
    }

    support::LoopbackService http;
};

/// Asks the store's file, through a connection of its own, once the queues have run dry.
inline Database::Rows query(const QString &sql) {
    support::settle();
    // An answer in the last round may have set the store writing, and a busy file reads as empty.
    platform::SerialQueue::drainAll();
    auto database = platform::SqliteDatabase::open(Database::path());
    return database ? database->execute(sql).value_or(Database::Rows()) : Database::Rows();
}

inline QList<QVariantMap> storedEvents() {
    QList<QVariantMap> events;
    for (const auto &row : query("select content from events order by event_id"))
        events.append(platform::parseJson(row[0].toByteArray()).value_or(QVariant()).toMap());
    return events;
}

/// One member of each event, as "a,b,c".
inline QString column(const QList<QVariantMap> &events, const QString &key) {
    QStringList values;
    for (const QVariantMap &event : events)
        values.append(event.value(key).toString());
    return values.join(',');
}

} // namespace metrics
} // namespace wechat
