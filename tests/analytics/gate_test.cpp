#include "log_service.h"

#include "analytics/upload/job.h"
#include "platform/random.h"
#include "platform/storage/user_defaults.h"

namespace analytics {
namespace {

class Gate : public ClientTest {
protected:
    /// Whether an event that comes after so many seconds sets off an upload.
    bool eventSendsAfter(double seconds) {
        const qsizetype before = uploadCount();
        support::advance(seconds);
        Analytics::event("e");
        finishWork();
        return uploadCount() > before;
    }

    /// Likewise for a session that begins after so many seconds in the background.
    bool sessionSendsAfter(double seconds) {
        resign();
        const qsizetype before = uploadCount();
        support::advance(seconds);
        activate();
        return uploadCount() > before;
    }

    /// Has chance draw these two numbers in turn.
    static void draw(quint32 first, quint32 second) {
        platform::setRandomSource([=]() mutable {
            std::swap(first, second);
            return second;
        });
    }
};

TEST_F(Gate, AtLaunchSendsOnlyAtASessionsBeginAndWithANetwork) {
    launch();
    EXPECT_FALSE(eventSendsAfter(kHour));
    support::setNetwork("none");
    EXPECT_FALSE(sessionSendsAfter(1));
    support::setNetwork("cellular");
    EXPECT_TRUE(sessionSendsAfter(1));
}

TEST_F(Gate, IntervalSendsOnceItHasPassed) {
    const support::LogCapture log;
    Analytics::setLogSendInterval(120);
    Analytics::setLogSendInterval(89.9);
    EXPECT_TRUE(log.contains("ERROR: can't less 90s for log send interval."));
    launch(ReportPolicy::Interval);
    EXPECT_FALSE(eventSendsAfter(120));
    EXPECT_TRUE(eventSendsAfter(1));

    Analytics::setLogSendInterval(100'000);
    EXPECT_FALSE(eventSendsAfter(90));
    EXPECT_TRUE(eventSendsAfter(1));
}

TEST_F(Gate, RealtimeCountsOnlyInIntegratedTestMode) {
    launch(ReportPolicy::Realtime);
    EXPECT_FALSE(eventSendsAfter(60));
    steer({{"integrated_test", "1"}});
    EXPECT_FALSE(eventSendsAfter(15));
    EXPECT_TRUE(eventSendsAfter(1));
}

TEST_F(Gate, InBackgroundSendsAtASessionsEnd) {
    launch(ReportPolicy::InBackground);
    EXPECT_FALSE(eventSendsAfter(4 * kHour));
    resign();
    EXPECT_EQ(lastUpload().entry.sessions.size(), 1u);

    Analytics::setBackgroundTaskEnabled(false);
    activate();
    EXPECT_FALSE(sessionSendsAfter(3 * kHour));
    EXPECT_TRUE(sessionSendsAfter(1));
    EXPECT_EQ(uploadCount(), 3);
}

TEST_F(Gate, PolicyComesFromTheFirstSourceThatHasOne) {
    launch(ReportPolicy(5));
    EXPECT_EQ(AnalyticsApp::reportPolicy(), ReportPolicy::AtLaunch);
    auto &defaults = platform::UserDefaults::standard();
    defaults.set("report_policy", "8");
    EXPECT_EQ(AnalyticsApp::reportPolicy(), ReportPolicy::InBackground);
    defaults.remove("report_policy");
    defaults.remove("rdcReportPolicy");
    EXPECT_EQ(AnalyticsApp::reportPolicy(), ReportPolicy::InBackground) << "the last one stays";
    defaults.set("report_policy", "8");

    defaults.set("rdExperimentRPT", 1);
    steer({{"report_policy", "6"}, {"report_interval", "300"}});
    EXPECT_EQ(AnalyticsApp::reportPolicy(), ReportPolicy::AtLaunch);
    steer({{"integrated_test", "1"}});
    EXPECT_EQ(AnalyticsApp::reportPolicy(), ReportPolicy::Interval);
    EXPECT_EQ(AnalyticsApp::sharedInstance().logSendInterval, 300);
}

TEST_F(Gate, BackingOffSendsLessAndLessOften) {
    const struct {
        const char *level;
        double hours;
        std::vector<qint64> durations;
    } levels[] = {{"1", 4, {2000, 0}}, {"2", 8, {60'000}}, {"3", 24, {}}};

    launch();
    for (const auto &[level, hours, durations] : levels) {
        steer({{"defcon", level}});
        Analytics::event("dropped");
        support::advance(2);
        EXPECT_FALSE(sessionSendsAfter(hours * kHour - 3));
        ASSERT_TRUE(sessionSendsAfter(1));

        const auto entry = lastUpload().entry;
        EXPECT_TRUE(entry.__isset.instant_msgs && entry.instant_msgs.empty());
        std::vector<qint64> sent;
        for (const backend::Session &session : entry.sessions)
            sent.push_back(session.duration);
        EXPECT_EQ(sent, durations);
    }
    steer({{"defcon", "5"}});
    EXPECT_TRUE(sessionSendsAfter(1));
}

TEST_F(Gate, AFailedPostWhileBackingOffIsNotTriedAgain) {
    launch();
    steer({{"defcon", "1"}});
    m_primary.answer("/app_logs", {.status = 503});
    EXPECT_TRUE(sessionSendsAfter(4 * kHour));
    EXPECT_TRUE(m_secondary.requests().isEmpty());
    EXPECT_TRUE(waitingEnvelopes().isEmpty());
}

TEST_F(Gate, ALongSilenceIsReportedAndAVeryLongOneDelayed) {
    launch();
    draw(7, 7);
    steer({{"latent_hours", "47"}});
    ASSERT_TRUE(sessionSendsAfter(48 * kHour));
    EXPECT_TRUE(lastUpload().entry.__isset.control_policy);
    EXPECT_EQ(lastUpload().entry.control_policy.latent.latency, 0);
    EXPECT_EQ(lastUpload().entry.control_policy.latent.interval, 48 * 3'600'000);

    for (const double hours : {15 * 24, 48}) {
        EXPECT_FALSE(sessionSendsAfter(hours * kHour));
        EXPECT_FALSE(sessionSendsAfter(6));
        const qsizetype before = uploadCount();
        support::advance(1);
        finishWork();
        ASSERT_EQ(uploadCount(), before + 1);
        EXPECT_EQ(lastUpload().entry.control_policy.latent.latency, 7);
        steer({{"latent_hours", "48"}});
        EXPECT_FALSE(lastUpload().entry.__isset.control_policy);
    }
}

TEST_F(Gate, LatencyStaysBelowItsCeilingAndOutOfTheSamplesRange) {
    launch();
    const auto latency = [](quint32 lottery, quint32 number) {
        draw(lottery, number);
        return AnalyticsJob::sharedInstance().calculateLatency();
    };
    EXPECT_EQ(latency(1, 19), 9);
    Analytics::setLatency(-1);
    EXPECT_EQ(latency(1, 3599), 1799);
    EXPECT_EQ(latency(1, 255), 127);
    EXPECT_EQ(latency(1, 256), 256);
    steer({{"latent", "0"}});
    EXPECT_EQ(latency(1, 19), 0);

    // Without a signature the seed is the least of the range, so that a draw up to it cannot wrap
    // round to billions of seconds.
    platform::UserDefaults::standard().remove("rdSignature");
    EXPECT_EQ(AnalyticsJob::latencySeed(), 128u);
    EXPECT_EQ(latency(1000, 1000), 128);

    // The seed is 0x12 with the top bit set.
    platform::UserDefaults::standard().set("rdSignature", QByteArray(32, '\x21'));
    EXPECT_EQ(latency(1000, 18), 146);
    EXPECT_EQ(latency(1000, 19), 128);
}

} // namespace
} // namespace analytics
