#pragma once

#include "analytics/analytics.h"
#include "support/environment.h"
#include "support/loopback_service.h"

#include "log_service_types.h"

#include <gtest/gtest.h>

namespace analytics {

inline const QString kAppKey = QStringLiteral("0123456789abcdef01234567");
constexpr qint64 kStartSeconds = 1'800'000'000;
constexpr double kHour = 3600;

struct Upload {
    backend::Envelope envelope;
    backend::LogEntry entry;
};

/// Decodes, decrypts and unpacks an envelope as the service does. A wrong length or checksum fails
/// the test.
Upload openEnvelope(const QByteArray &bytes);

/// A property without a value is one that the service removes.
using ImprintChanges = std::map<std::string, std::optional<std::string>>;

/// The keys must be in lower case.
backend::Imprint imprintOf(const ImprintChanges &changes);
support::LoopbackService::Reply replyOf(int code,
                                        const std::optional<backend::Imprint> &imprint = {});

/// A client at a fixed date, and two hosts of a log service that accept everything. Until
/// it is launched nothing has read the home, so an earlier launch may still write there.
class ClientTest : public testing::Test {
protected:
    ClientTest();

    /// Starts the client without crash reports in an active application, and waits for any upload.
    static void launch(ReportPolicy policy = ReportPolicy::AtLaunch);
    static void resign();
    static void activate();
    /// Runs what is queued, and waits for any upload.
    static void finishWork();

    /// Ends the session, begins another, and returns the upload that this causes.
    backend::LogEntry nextEntry();
    /// Has the service send these properties with its answer to the next session's upload.
    void steer(const ImprintChanges &changes);

    qsizetype uploadCount() const { return m_primary.requests().size(); }
    Upload lastUpload() const {
        return openEnvelope(m_primary.requests().value(uploadCount() - 1).body);
    }

    static QString folder();
    static QStringList waitingEnvelopes();

    support::LoopbackService m_primary;
    support::LoopbackService m_secondary;
};

/// Those of all of the entry's messages.
std::vector<backend::Event> eventsOf(const backend::LogEntry &entry);
/// Their names, between commas.
std::string eventNames(const backend::LogEntry &entry);

} // namespace analytics
