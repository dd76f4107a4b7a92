#include "log_service.h"

#include "analytics/core/crash_capture.h"
#include "analytics/core/crash_hooks.h"
#include "analytics/util.h"
#include "platform/storage/files.h"
#include "platform/storage/user_defaults.h"

#include <QDir>
#include <QRegularExpression>

#include <csignal>
#include <thread>

#include <sys/resource.h>

namespace analytics {
namespace {

constexpr int kKilledBy = 128;

void throwUncaught() {
    try {
        throw std::runtime_error("out of cheese");
    } catch (...) {
        std::terminate();
    }
}

class Crashes : public ClientTest {
protected:
    /// The exit status of a launch with crash reports on, as they are by default, that ends in
    /// `crash`.
    static int crashIn(const std::function<void()> &crash) {
        return support::inEarlierLaunch([&] {
            const rlimit noCore{};
            setrlimit(RLIMIT_CORE, &noCore);
            Analytics::startWithAppkey(kAppKey);
            activate();
            crash();
        });
    }

    /// Starts again, and returns the upload of what the crash left.
    backend::LogEntry relaunch() {
        launch();
        return lastUpload().entry;
    }

    static QStringList errorsOf(const backend::LogEntry &entry) {
        QStringList texts;
        for (const backend::InstantMsg &message : entry.instant_msgs) {
            for (const backend::Error &error : message.errors)
                texts << QString::fromStdString(error.context);
        }
        return texts;
    }

    static bool isReportOf(const QString &reason, const QString &text) {
        return QRegularExpression(
                   '^' + reason +
                   R"(\n\(null\)\n\(\((\n\t.+)+\n\)\n\n)"
                   R"(dSYM UUID: [0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\nCPU Type: \w+\n)"
                   R"(Slide Address: 0x[0-9a-f]+\nBinary Image: analytics_tests\n)"
                   R"(Base Address: 0x[0-9a-f]{16}\n\z)")
            .match(text)
            .hasMatch();
    }
};

TEST_F(Crashes, AnExceptionIsReportedWithItsSessionAndQueuedEvents) {
    ASSERT_EQ(kKilledBy + SIGABRT, crashIn([] {
                  support::advance(4);
                  Analytics::event("last words");
                  throwUncaught();
              }));
    const auto entry = relaunch();
    ASSERT_EQ(errorsOf(entry).size(), 1);
    EXPECT_PRED2(isReportOf, "out of cheese", errorsOf(entry)[0]);
    EXPECT_EQ(eventNames(entry), "last words");
    ASSERT_EQ(entry.sessions.size(), 1u);
    EXPECT_EQ(entry.sessions[0].duration, 4000);
}

TEST_F(Crashes, OneInTheBackgroundOnAnotherThreadAddsToTheCache) {
    ASSERT_EQ(kKilledBy + SIGABRT, crashIn([] {
                  Analytics::event("saved");
                  resign();
                  std::thread(throwUncaught).detach();
                  EXPECT_TRUE(support::waitUntil([] { return false; }));
              }));
    const auto entry = relaunch();
    EXPECT_EQ(errorsOf(entry).size(), 1);
    EXPECT_EQ(eventNames(entry), "saved");
    EXPECT_EQ(entry.sessions.size(), 1u);
}

TEST_F(Crashes, ASignalIsReportedAtTheNextLaunch) {
    ASSERT_EQ(kKilledBy + SIGSEGV, crashIn([] { std::raise(SIGSEGV); }));
    ASSERT_TRUE(platform::writeFile(folder() + "/cut_crash.trace", "{\"sess"));
    const auto entry = relaunch();
    ASSERT_EQ(errorsOf(entry).size(), 1);
    EXPECT_PRED2(isReportOf, "Application received signal SIGSEGV", errorsOf(entry)[0]);
    EXPECT_EQ(entry.sessions.at(0).id, entry.instant_msgs.at(0).id);
    EXPECT_TRUE(QDir(folder()).entryList({"*.trace"}).isEmpty());
}

TEST_F(Crashes, ASignalInTheBackgroundAddsNoSession) {
    ASSERT_EQ(kKilledBy + SIGBUS, crashIn([] {
                  resign();
                  std::raise(SIGBUS);
              }));
    const auto entry = relaunch();
    EXPECT_PRED2(isReportOf, "Application received signal SIGBUS", errorsOf(entry).value(0));
    EXPECT_EQ(entry.sessions.size(), 1u);
}

TEST_F(Crashes, TheCrashPathByNameSavesOnceAndLeavesTheNextCrashToTheSystem) {
    EXPECT_EQ(RudorUncaughtExceptionHandler::signals().value(SIGSEGV), "SIGSEGV");
    EXPECT_EQ(RudorUncaughtExceptionHandler::signals().value(SIGTRAP), "SIGTRAP");
    ASSERT_EQ(kKilledBy + SIGSEGV, crashIn([] {
                  RudorUncaughtExceptionHandler().handleException(
                      {{kCrashReasonKey, "by hand"},
                       {kCrashStackKey, RudorUncaughtExceptionHandler::backtrace()}});
                  std::raise(SIGSEGV);
              }));
    const auto entry = relaunch();
    ASSERT_EQ(errorsOf(entry).size(), 1);
    EXPECT_PRED2(isReportOf, "by hand", errorsOf(entry)[0]);
}

TEST_F(Crashes, ThoseOfAnotherVersionAreDropped) {
    ASSERT_EQ(kKilledBy + SIGABRT, crashIn(throwUncaught));
    Analytics::setAppVersion("18");
    const auto entry = relaunch();
    EXPECT_TRUE(errorsOf(entry).isEmpty());
    EXPECT_EQ(entry.sessions.size(), 1u);
}

// An update that crashes before its first session has taken in the cache still leaves the crash
// of the version before it out.
TEST_F(Crashes, OneOfTheUpdateBeforeItsFirstSessionLeavesTheOlderOneOut) {
    const int before = crashIn(throwUncaught);
    const int after = support::inEarlierLaunch([] {
        const rlimit noCore{};
        setrlimit(RLIMIT_CORE, &noCore);
        Analytics::setAppVersion("18");
        Analytics::startWithAppkey(kAppKey);
        try {
            throw std::runtime_error("after the update");
        } catch (...) {
            std::terminate();
        }
    });
    ASSERT_EQ(before, kKilledBy + SIGABRT);
    ASSERT_EQ(after, kKilledBy + SIGABRT);
    Analytics::setAppVersion("18");
    const auto entry = relaunch();
    ASSERT_EQ(errorsOf(entry).size(), 1);
    EXPECT_PRED2(isReportOf, "after the update", errorsOf(entry)[0]);
}

// With reports off the crash path records nothing, but the version is still stored first and the
// session still ends with what it holds.
TEST_F(Crashes, WithReportsOffACrashSavedByNameStoresOnlyTheVersion) {
    launch();
    Analytics::setLogEnabled(true);
    Analytics::event("kept");
    const support::LogCapture log;
    CrashCapture::sharedInstance().saveCrashInfo({{"reason", "r"}});
    EXPECT_FALSE(log.contains("Read binary image info failed!"));
    EXPECT_EQ(platform::UserDefaults::standard().value("RDAppVersion"),
              AnalyticsUtil::appVersionString());
    const auto entry = nextEntry();
    EXPECT_TRUE(errorsOf(entry).isEmpty());
    EXPECT_EQ(eventNames(entry), "kept");
    EXPECT_EQ(entry.sessions.size(), 1u);
}

TEST_F(Crashes, NothingIsRecordedOnceReportsAreOff) {
    const int thrown = crashIn([] {
        Analytics::setCrashReportEnabled(false);
        throwUncaught();
    });
    const int signalled = crashIn([] {
        Analytics::setCrashReportEnabled(false);
        std::raise(SIGFPE);
    });
    EXPECT_EQ(thrown, kKilledBy + SIGABRT);
    EXPECT_EQ(signalled, kKilledBy + SIGFPE);
    launch();
    EXPECT_EQ(uploadCount(), 0);
    EXPECT_FALSE(platform::UserDefaults::standard().contains("RDAppVersion"));
}

} // namespace
} // namespace analytics
