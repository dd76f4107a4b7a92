#pragma once

#include "feedback/feedback.h"
#include "feedback/model/feedback_data_manager.h"
#include "platform/clock.h"
#include "platform/storage/files.h"
#include "platform/storage/property_list.h"
#include "support/environment.h"
#include "support/loopback_service.h"

#include <gmock/gmock.h>

namespace feedback {

inline const QString kGetUid = "/api/v2/user/getuid";
inline const QString kUpdate = "/api/v2/user/update";
inline const QString kNew = "/api/v2/feedback/new";
inline const QString kReply = "/api/v2/feedback/reply/new";
inline const QString kShow = "/api/v2/feedback/reply/show";

/// A feedback service that accepts everything and has no replies, and a frozen clock.
class FeedbackService : public testing::Test {
protected:
    using Reply = support::LoopbackService::Reply;
    using Fault = support::LoopbackService::Fault;
    static constexpr qint64 kNow = 1'700'000'000'000;

    FeedbackService() {
        platform::freezeClock();
        platform::setClockDate(QDateTime::fromMSecsSinceEpoch(kNow));
        support::set("feedback/service", service.url("/api/v2"));
        answer(kGetUid, R"({"status":200,"data":{"uid":"U1"}})");
        answer(kNew, R"({"status":200,"data":{"feedback_id":"C1","created_at":1700000000500}})");
        answer("*", R"({"status":200})");
    }

    void answer(const QString &path, const QByteArray &body) {
        service.answer(path, {.body = body});
    }
    void answerReplies(const QByteArray &entries) {
        answer(kShow, R"({"status":200,"data":{"result":[)" + entries + "]}}");
    }

    /// The client, with the app key "K".
    static Feedback &client() {
        Feedback::sharedInstance().setAppkey("K", nullptr);
        return Feedback::sharedInstance();
    }
    static FeedbackDataManager &store() { return FeedbackDataManager::sharedInstance(); }

    /// Each waits for the outcome.
    static MaybeError await(const std::function<void(Feedback::Completion)> &start) {
        std::optional<MaybeError> outcome;
        start([&](const MaybeError &error) { outcome.emplace(error); });
        EXPECT_TRUE(support::waitUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(platform::Error());
    }
    static MaybeError post(const std::optional<QVariantMap> &payload) {
        return await([&](auto done) { client().post(payload, done); });
    }
    static MaybeError say(const QString &text) { return post(QVariantMap{{"content", text}}); }
    static MaybeError fetch() {
        return await([](auto done) { client().get(done); });
    }

    static QString root() { return platform::documentsDirectory() + "/rudorrt/"; }
    static QVariantMap readStored(const QString &file) {
        return platform::parsePropertyList(platform::readFile(root() + file).value_or(""))
            .value_or(QVariant())
            .toMap();
    }
    /// The texts of the conversation on the disk, a failed one followed by "!".
    static QStringList savedTexts() {
        QStringList texts;
        for (const QVariant &entry : readStored("fb_content.plist")["topicAndReplies"].toList()) {
            const QVariantMap record = entry.toMap();
            texts << record["content"].toString() + (record["is_failed"].toBool() ? "!" : "");
        }
        return texts;
    }

    /// The parts of the last post to `path`, by name.
    QMap<QByteArray, QByteArray> posted(const QString &path) const {
        const auto requests = service.requests(path);
        const QByteArray body = requests.isEmpty() ? QByteArray() : requests.last().body;
        QMap<QByteArray, QByteArray> parts;
        for (qsizetype at = 0; (at = body.indexOf("form-data; name=\"", at)) >= 0;) {
            const qsizetype name = body.indexOf('"', at) + 1;
            const qsizetype start = body.indexOf("\r\n\r\n", at) + 4;
            at = body.indexOf("\r\n--0xKhTmLbOuNdArY", start);
            parts[body.mid(name, body.indexOf('"', name) - name)] = body.mid(start, at - start);
        }
        return parts;
    }

    static QImage photo(int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb(255 * x / width, 160, 255 * y / height));
        }
        return image;
    }

    support::LoopbackService service;
};

} // namespace feedback
