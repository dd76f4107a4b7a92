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

platform::HttpRequest setupRequest(const QString &addressSetting, const QByteArray &envelope) {
    const QString client =
        QString("%1/%2 %3/%4 %5/%6 %7")
            .arg(AnalyticsUtil::sdkTypeString(), AnalyticsUtil::sdkVersionString(),
                 AnalyticsUtils::urlEncode(AnalyticsUtil::appDisplayNameString()),
                 AnalyticsUtils::urlEncode(AnalyticsUtil::appVersionString()),
                 AnalyticsUtil::deviceModelString(), AnalyticsUtil::osVersionString(),
                 AnalyticsUtils::md5Value(AnalyticsApp::sharedInstance().appid.value_or("")));
    return {.method = "POST",
            .url = platform::serviceAddress(addressSetting, "/app_logs"),
            .headers = {{"Msg-Type", "envelope"},
                        {"Content-Type", "envelope"},
                        {"X-Rudor-Sdk", client.toUtf8()},
                        {"X-Rudor-UTC", QByteArray::number(platform::nowMilliseconds())}},
            .body = envelope,
            .maxReplyBytes = kMaxReplyBytes};
}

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
    post(Host::Primary);
}

void AnalyticsWorker::post(Host host) {
    if (m_paths.isEmpty())
        return;
    const auto envelope = platform::readFile(m_paths.first(), kMaxEnvelopeBytes);
    if (!envelope || !isWholeEnvelope(*envelope)) {
        // No service would take a damaged file, and it would hold up those behind it.
        if (envelope)
            QFile::remove(m_paths.first());
        m_paths.removeFirst();
        post(Host::Primary);
        return;
    }

    const QString setting = host == Host::Primary ? "analytics/primary" : "analytics/secondary";
    const double started = platform::monotonicSeconds();
    const auto done = [this, host, started](const platform::Result<platform::HttpResponse> &reply) {
        const qint64 used = toMilliseconds(platform::monotonicSeconds() - started);
        const AnalyticsConfig::Batch batch;
        AnalyticsConfig::setLastPostDate();
        const Outcome outcome = digestReply(reply);
        AnalyticsConfig::incrementRequest(outcome == Outcome::Accepted, used);
        if (outcome == Outcome::Undelivered)
            handleFailure(host);
        else
            finishFile();
    };
    platform::sendHttp(setupRequest(setting, *envelope), &m_context, done);
}

void AnalyticsWorker::finishFile() {
    QFile::remove(m_paths.takeFirst());
    if (AnalyticsSession::sharedInstance().appInBackGround() &&
        !AnalyticsApp::sharedInstance().backgroundTaskEnabled) {
        m_paths.clear();
    }
    post(Host::Primary);
}

void AnalyticsWorker::handleFailure(Host host) {
    if (AnalyticsJob::defcon() != 0) {
        // A service that is backing off does not want these tried again.
        for (const QString &path : std::exchange(m_paths, {}))
            QFile::remove(path);
    } else if (host == Host::Primary) {
        post(Host::Secondary);
    } else {
        m_paths.clear();
    }
}

} // namespace analytics
