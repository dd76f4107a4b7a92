#include "e2e/program.h"
#include "platform/storage/files.h"
#include "platform/storage/property_list.h"
#include "platform/storage/sqlite.h"
#include "platform/storage/user_defaults.h"
#include "support/companion.h"
#include "support/environment.h"
#include "support/loopback_service.h"
#include "support/share_peers.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QThread>

#include <gmock/gmock.h>

#include <csignal>

namespace e2e {
namespace {

using namespace support;

const QStringList kAtHome = {"--set", "device/ssid=HomeNet"};

QStringList ownFiles() {
    QStringList paths;
    for (const char *folder : {"data/quorbela", "data/pasteboards", "cache/quorbela"}) {
        for (QDirIterator files(homePath(folder), QDir::Files | QDir::Hidden,
                                QDirIterator::Subdirectories);
             files.hasNext();)
            paths.append(files.next());
    }
    // A draft is what a killed write leaves behind; nothing reads it.
    paths.removeIf(
        [](const QString &path) { return path.contains("/.draft-") || path.endsWith("-journal"); });
    return paths;
}

bool isWhole(const QString &path) {
    // SQLite rolls its journal back as the file is opened, which may leave it empty.
    const QByteArray bytes = platform::readFile(path).value_or("");
    if (bytes.startsWith("SQLite")) {
        const auto rows = platform::SqliteDatabase::open(path)->execute("PRAGMA integrity_check");
        return rows && rows->value(0).value(0) == "ok";
    }
    if (path.endsWith(".plist") || path.endsWith("text.data"))
        return platform::parsePropertyList(bytes).has_value();
    return !path.endsWith(".damaged");
}

/// Every service that the application speaks to unasked, at one address.
QStringList servicesAt(const QString &url) {
    QStringList arguments = kAtHome;
    for (const QString key :
         {"analytics/primary", "analytics/secondary", "wechat/metrics", "weibo/open_api"})
        arguments << "--set" << key + '=' + url;
    return arguments;
}

/// The conversation on the disk, a failed message followed by "!".
QStringList savedConversation() {
    const auto bytes =
        platform::readFile(platform::documentsDirectory() + "/rudorrt/fb_content.plist");
    QStringList texts;
    const QVariantMap content =
        platform::parsePropertyList(bytes.value_or("")).value_or(QVariant()).toMap();
    for (const QVariant &entry : content.value("topicAndReplies").toList()) {
        const QVariantMap record = entry.toMap();
        texts << record.value("content").toString() +
                     (record.value("is_failed").toBool() ? "!" : "");
    }
    return texts;
}

/// How many rows of the chat show the red of "发送失败". The senders' pictures lie left of it.
int failureMarks(const QImage &screen) {
    int marks = 0;
    bool inMark = false;
    for (int y = 64; y < 620; ++y) {
        bool red = false;
        for (int x = 28; x < screen.width() && !red; ++x) {
            const QColor colour = screen.pixelColor(x, y);
            red = colour.red() > 200 && colour.green() < 120 && colour.blue() < 120;
        }
        marks += red && !inMark;
        inMark = red;
    }
    return marks;
}

class Faults : public testing::Test {
protected:
    Faults() {
        platform::UserDefaults::standard().set("firstLaunch", true);
        EXPECT_TRUE(platform::UserDefaults::standard().synchronize());
    }

    void installAndSwitchOn() {
        ASSERT_TRUE(program.waitForLight(kSwitchEdge));
        const QImage off = program.screen().copy(kSwitchFrame);
        program.click(kSwitch);
        ASSERT_TRUE(program.waitForLight(kAlertEdge));
        program.click(kInstall);
        ASSERT_TRUE(program.waitForScreen(
            [&](const QImage &screen) { return screen.copy(kSwitchFrame) == off; }));
        program.click(kSwitch);
        // Another label, and no longer dimmed by the confirmation.
        ASSERT_TRUE(program.waitForScreen([&](const QImage &screen) {
            return screen.copy(kSwitchFrame) != off &&
                   screen.pixel(kSwitchEdge) == off.pixel(kSwitchEdge - kSwitchFrame.topLeft());
        }));
    }

    void openFeedback() {
        ASSERT_TRUE(program.waitForLight(kSwitchEdge));
        program.click(kFeedbackButton);
        // Light under its bar once it has come all the way up; it takes no tap while it slides.
        ASSERT_TRUE(program.waitForLight({187, 70}));
        ASSERT_TRUE(program.waitForStill({0, 0, 375, 64}));
    }

    const DesktopCompanion browser{"browser", {"http"}};
    Program program;
};

// QUORBELA_KILL_ROUNDS=200 makes this the long run.
TEST_F(Faults, AKillWhileItWritesLeavesEveryFileWholeAndWhatWasConfirmed) {
    ASSERT_NO_FATAL_FAILURE(program.launch(kAtHome));
    ASSERT_NO_FATAL_FAILURE(installAndSwitchOn());
    program.stop(SIGKILL);

    const int rounds = std::max(6, qEnvironmentVariableIntValue("QUORBELA_KILL_ROUNDS"));
    for (int round = 0; round < rounds; ++round) {
        // It writes as it starts and as it quits.
        program.start(kAtHome);
        const bool whileQuitting = round % 2 == 1;
        if (whileQuitting) {
            ASSERT_TRUE(program.waitForScreen(
                [](const QImage &screen) { return qGray(screen.pixel(187, 250)) > 0; }));
            program.send(SIGTERM);
        }
        QThread::msleep(QRandomGenerator::global()->bounded(whileQuitting ? 40 : 250));
        program.stop(SIGKILL);

        for (const QString &path : ownFiles())
            ASSERT_TRUE(isWhole(path)) << path.toStdString() << " in round " << round;
        ASSERT_EQ(savedDefaults().value("TEXT"), "无广告模式已开启");
    }
    auto registry =
        platform::SqliteDatabase::open(platform::documentsDirectory() + "/Model.sqlite");
    EXPECT_EQ(registry->execute("SELECT ssid FROM Wifi").value(), QList<QVariantList>{{"HomeNet"}});
}

TEST_F(Faults, StartsWithAnyOneFileCutOrFilledWithNoise) {
    ASSERT_NO_FATAL_FAILURE(program.launch(kAtHome));
    ASSERT_NO_FATAL_FAILURE(installAndSwitchOn());
    ASSERT_EQ(program.stop(SIGTERM).status, 0);
    QMap<QString, QByteArray> sound;
    for (const QString &path : ownFiles())
        sound.insert(path, *platform::readFile(path));

    for (const QString &path : sound.keys()) {
        for (const QByteArray &damaged : {sound[path].left(sound[path].size() / 2),
                                          QByteArray("\xFF\x01 noise").repeated(99)}) {
            for (const auto &[other, bytes] : sound.asKeyValueRange())
                ASSERT_TRUE(platform::writeFile(other, other == path ? damaged : bytes,
                                                platform::Durability::Cached));
            program.start(kAtHome);
            ASSERT_TRUE(program.waitForScreen(
                [](const QImage &screen) { return qGray(screen.pixel(187, 250)) > 0; }));
            ASSERT_EQ(program.stop(SIGTERM).status, 0) << path.toStdString();
            EXPECT_EQ(savedDefaults().contains("TEXT"), !path.endsWith("/defaults.plist"))
                << path.toStdString();
        }
    }
}

TEST_F(Faults, WorksOnWithItsServicesStalledOrTalkingNonsense) {
    LoopbackService service;
    service.answer("*", {.body = "\xFF\x01 noise", .fault = LoopbackService::Fault::Stall});
    ASSERT_NO_FATAL_FAILURE(program.launch(servicesAt(service.url())));
    ASSERT_TRUE(service.waitForRequests(1, "/app_logs"));
    ASSERT_NO_FATAL_FAILURE(installAndSwitchOn());
    EXPECT_EQ(program.stop(SIGTERM).status, 0);

    // What was never answered goes out again, and the answer makes no sense.
    const QByteArray unanswered = service.requests("/app_logs").first().body;
    service.release();
    ASSERT_NO_FATAL_FAILURE(program.launch(servicesAt(service.url())));
    ASSERT_TRUE(service.waitForRequests(2, "/app_logs"));
    EXPECT_EQ(service.requests("/app_logs").at(1).body, unanswered);
    EXPECT_EQ(program.stop(SIGTERM).status, 0);
}

TEST_F(Faults, MessagesThatNoAnswerConfirmedAreFailedAfterAKill) {
    constexpr QPoint kInput(150, 645);
    constexpr QPoint kSend(334, 645);
    const QString opening = "/api/v2/feedback/new";
    LoopbackService service;
    service.answer("/api/v2/user/getuid", {.body = R"({"status":200,"data":{"uid":"U1"}})"});
    service.answer(opening, {.fault = LoopbackService::Fault::Stall});
    const QStringList arguments =
        kAtHome + QStringList{"--set", "feedback/service=" + service.url("/api/v2")};
    ASSERT_NO_FATAL_FAILURE(program.launch(arguments));
    ASSERT_NO_FATAL_FAILURE(openFeedback());

    // The first is under way and unanswered; the second waits behind it.
    program.click(kInput);
    program.type("one");
    program.click(kSend);
    ASSERT_TRUE(service.waitForRequests(1, opening));
    program.click(kInput);
    program.type("two");
    program.click(kSend);
    ASSERT_TRUE(waitUntil([] { return savedConversation().size() == 2; }));
    program.stop(SIGKILL);
    EXPECT_EQ(savedConversation(), (QStringList{"one!", "two!"}));

    // Nothing is sent again unasked: the user sends a failed message again by tapping it.
    service.release();
    ASSERT_NO_FATAL_FAILURE(program.launch(arguments));
    ASSERT_NO_FATAL_FAILURE(openFeedback());
    EXPECT_TRUE(
        program.waitForScreen([](const QImage &screen) { return failureMarks(screen) == 2; }));
    EXPECT_EQ(service.requests(opening).size(), 1);
    EXPECT_EQ(program.stop(SIGTERM).status, 0);
}

TEST_F(Faults, OnceTheQuitHasBegunTheWindowIsGoneAndTakesNoTap) {
    constexpr QPoint kWechatTile(62, 450);
    const DesktopCompanion wechat("wechat", kWechatSchemes);
    LoopbackService service;
    service.answer("*", {.fault = LoopbackService::Fault::Stall});
    ASSERT_NO_FATAL_FAILURE(
        program.launch(kAtHome + QStringList{"--set", "wechat/metrics=" + service.url()}));
    ASSERT_TRUE(service.waitForRequests(1, "/mstat/report"));

    // The quit waits a few seconds for that answer, with nothing left on the screen to tap.
    program.send(SIGTERM);
    ASSERT_TRUE(program.waitForScreen(
        [](const QImage &screen) { return qGray(screen.pixel(187, 250)) == 0; }));
    EXPECT_TRUE(program.isRunning());
    program.click(kShareButton);
    program.click(kWechatTile);
    EXPECT_TRUE(program.isRunning());
    EXPECT_EQ(program.stop(SIGTERM).status, 0);
    EXPECT_THAT(wechat.opened(), testing::IsEmpty());
}

TEST_F(Faults, WorksOnAFullDiskAndKeepsTheOldFiles) {
    const QByteArray before = *platform::readFile(platform::dataDirectory() + "/defaults.plist");
    program.maxFileBytes = 0;
    ASSERT_NO_FATAL_FAILURE(program.launch(kAtHome));
    ASSERT_NO_FATAL_FAILURE(installAndSwitchOn());
    const Outcome outcome = program.stop(SIGTERM);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.errors.contains("cannot save"));
    EXPECT_EQ(platform::readFile(platform::dataDirectory() + "/defaults.plist"), before);
}

} // namespace
} // namespace e2e
