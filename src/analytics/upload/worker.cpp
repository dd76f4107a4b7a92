#include "analytics/upload/worker.h"

#include "analytics/app.h"
#include "analytics/config.h"
#include "analytics/core/session.h"
#include "analytics/thrift/coding.h"
#include "analytics/thrift/exchange_records.h"
#include "analytics/upload/imprint.h"
#include "analytics/upload/job.h"
#include "analytics/upload/log_entry_builder.h"
#include "analytics/util.h"
#include "platform/settings.h"
#include "platform/storage/files.h"

#include <QFile>

namespace analytics {
namespace {

constexpr qint64 kMaxReplyBytes = 1 << 20;

bool isWholeEnvelope(const QByteArray &bytes) {
    try {
        wire::WireEnvelope envelope;
        wire::Reader reader(bytes);
        wire::read(reader, envelope);
        return envelope.entity.isSet();
    } catch (const std::exception &) {
        return false;
    }
}

enum class Outcome {
    Accepted,
    /// The service has seen the envelope and will not want it again either.
    Refused,
    Undelivered
};

Outcome digestReply(const platform::Result<platform::HttpResponse> &reply) {
    if (!reply) {
        analyticsLog("(Error   Applog) " + reply.error().description());
        return Outcome::Undelivered;
    }
    // A portal or a proxy may answer 200 too.
    if (reply->body.isEmpty() || reply->headers.value("Content-Type") != "application/thrift")
        return Outcome::Undelivered;
    if (reply->status != 200) {
        analyticsLog(QString(R"((Response Applog) {"fail": "statusCode":%1})").arg(reply->status));
        return Outcome::Undelivered;
    }
    if (!verifyResponseData(reply->body)) {
        analyticsLog(R"((Response Applog) {"fail": "error"})");
        return Outcome::Refused;
    }
    analyticsLog(R"((Response Applog) {"success": "ok"})");
    AnalyticsThrift::sharedInstance().idTracking().saveIdTracking();
    return Outcome::Accepted;
}

} // namespace

void AnalyticsWorker::start(const QStringList &envelopeFilePaths) {
    m_paths = envelopeFilePaths;
    postNext();
}

void AnalyticsWorker::postNext() {
    if (m_paths.isEmpty())
        return;
    postDataWithFile(m_paths.first(), [this](bool answered) {
        if (!answered || (AnalyticsSession::sharedInstance().appInBackGround() &&
                          !AnalyticsApp::sharedInstance().backgroundTaskEnabled)) {
            m_paths.clear();
        }
        postNext();
    });
}

void AnalyticsWorker::postDataWithFile(const QString &path, Done done) {
    const auto failed = [this, done] {
        // A service that is backing off does not want these tried again.
        for (const QString &file : std::exchange(m_paths, {}))
            QFile::remove(file);
        done(false);
    };
    postDataToServer(platform::serviceAddress("analytics/primary", "/app_logs"), path,
                     [this, path, done, failed](bool answered) {
                         if (answered)
                             return done(true);
                         if (AnalyticsJob::defcon() != 0)
                             return failed();
                         postDataToServer(
                             platform::serviceAddress("analytics/secondary", "/app_logs"), path,
                             [done, failed](bool answered) {
                                 if (!answered && AnalyticsJob::defcon() != 0)
                                     return failed();
                                 done(answered);
                             });
                     });
}

void AnalyticsWorker::postDataToServer(const QString &address, const QString &path, Done done) {
    const auto envelope = platform::readFile(path, kMaxEnvelopeBytes);
    if (!envelope || !isWholeEnvelope(*envelope)) {
        // No service would take a damaged file, and it would hold up those behind it.
        if (envelope)
            QFile::remove(path);
        m_paths.removeOne(path);
        return done(true);
    }

    platform::HttpRequest request = setupRequest(address);
    request.body = *envelope;
    const double started = platform::monotonicSeconds();
    const auto answered = [this, path, started,
                           done](const platform::Result<platform::HttpResponse> &reply) {
        const qint64 used = toMilliseconds(platform::monotonicSeconds() - started);
        const AnalyticsConfig::Batch batch;
        AnalyticsConfig::setLastPostDate();
        const Outcome outcome = digestReply(reply);
        AnalyticsConfig::incrementRequest(outcome == Outcome::Accepted, used);
        if (outcome == Outcome::Undelivered)
            return done(false);
        QFile::remove(path);
        m_paths.removeOne(path);
        done(true);
    };
    platform::sendHttp(request, &m_context, answered);
}

platform::HttpRequest AnalyticsWorker::setupRequest(const QString &address) {
    const QString client =
        QString("%1/%2 %3/%4 %5/%6 %7")
            .arg(AnalyticsUtil::sdkTypeString(), AnalyticsUtil::sdkVersionString(),
                 AnalyticsUtils::urlEncode(AnalyticsUtil::appDisplayNameString()),
                 AnalyticsUtils::urlEncode(AnalyticsUtil::appVersionString()),
                 AnalyticsUtil::deviceModelString(), AnalyticsUtil::osVersionString(),
                 AnalyticsUtils::md5Value(AnalyticsApp::sharedInstance().appid.value_or("")));
    return {.method = "POST",
            .url = address,
            .headers = {{"Msg-Type", "envelope"},
                        {"Content-Type", "envelope"},
                        {"X-Rudor-Sdk", client.toUtf8()},
                        {"X-Rudor-UTC", QByteArray::number(platform::nowMilliseconds())}},
            .maxReplyBytes = kMaxReplyBytes};
}

} // namespace analytics
