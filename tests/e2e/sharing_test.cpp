#include "e2e/program.h"
#include "platform/storage/user_defaults.h"
#include "support/companion.h"
#include "support/environment.h"
#include "support/share_peers.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace e2e {
namespace {

using namespace support;

enum class Ending { Success, Cancel, Failure };

struct Platform {
    const char *name;
    QPoint tile;
    const char *urlStart;
    /// Whether the user is also told of a share that did not go out.
    bool toastsEveryEnding = false;
};

void PrintTo(const Platform &platform, std::ostream *out) {
    *out << platform.name;
}

constexpr QPoint kSheetTop(10, 380);
const QString kText = "Quorbela广告防火墙，去广告就是这么简单！";

bool showsToast(const QImage &screen) {
    // Its white text lies between the switch and the buttons, where the skin is dark.
    for (int x = 150; x < 225; ++x) {
        if (qGray(screen.pixel(x, 527)) > 150)
            return true;
    }
    return false;
}

/// Checks what the companion was sent, and returns its answer.
QString answerTo(const QString &url, Ending ending) {
    const int index = int(ending);
    if (url.startsWith("weixin")) {
        EXPECT_EQ(wechatRequest().value("description"), kText);
        return wechatShareAnswer(std::array{0, -2, -1}[index]);
    }
    if (url.startsWith("mqqapi")) {
        EXPECT_EQ(qqRequest(url).value("description"), kText);
        return qqShareAnswer(std::array{"error=0", "error=-4", "error=1"}[index]);
    }
    EXPECT_EQ(weiboRequest().value("message").toMap().value("text"), kText);
    return weiboAnswer(std::array{0, -1, -3}[index]);
}

using Sharing = testing::TestWithParam<Platform>;

TEST_P(Sharing, GoesToTheCompanionAndComesBackThroughASecondStart) {
    const DesktopCompanion companion("companion", kWechatSchemes + kQQSchemes + kWeiboSchemes);
    platform::UserDefaults::standard().set("firstLaunch", true);
    ASSERT_TRUE(platform::UserDefaults::standard().synchronize());
    Program program;
    ASSERT_NO_FATAL_FAILURE(program.launch());

    QString answer;
    qint64 toastDelay = 0;
    // Success comes last, so that its toast cannot be taken for that of another ending.
    for (const Ending ending : {Ending::Cancel, Ending::Failure, Ending::Success}) {
        const qsizetype earlier = companion.opened().size();
        program.click(kShareButton);
        ASSERT_TRUE(program.waitForLight(kSheetTop));
        program.click(GetParam().tile);
        ASSERT_TRUE(waitUntil([&] { return companion.opened().size() > earlier; }));
        const QString url = companion.opened().last();
        EXPECT_TRUE(url.startsWith(GetParam().urlStart)) << url.toStdString();
        ASSERT_TRUE(program.waitForLight(kSwitchEdge));
        ASSERT_TRUE(program.waitForDark({10, 660}));
        EXPECT_FALSE(showsToast(program.screen()));

        answer = answerTo(url, ending);
        QElapsedTimer answered;
        answered.start();
        const auto second = startProgram({answer});
        if (ending == Ending::Success || GetParam().toastsEveryEnding) {
            ASSERT_TRUE(program.waitForScreen(showsToast));
            toastDelay = answered.elapsed();
            ASSERT_TRUE(program.waitForScreen(std::not_fn(showsToast)));
        }
        EXPECT_EQ(outcomeOf(*second).status, 0);
    }

    // The same answer again finds no share waiting for it. A busy machine is as slow with it as
    // with the one before, so the watch lasts well beyond the time that one's toast took.
    EXPECT_EQ(runProgram({answer}).status, 0);
    QElapsedTimer watched;
    watched.start();
    while (watched.elapsed() < std::max<qint64>(1500, 3 * toastDelay)) {
        ASSERT_FALSE(showsToast(program.screen()));
        QThread::msleep(20);
    }
    EXPECT_EQ(program.stop(SIGTERM).status, 0);
}

INSTANTIATE_TEST_SUITE_P(Platforms, Sharing,
                         testing::Values(Platform{"chat", {62, 450}, "weixin://app/"},
                                         Platform{"timeline", {187, 450}, "weixin://app/"},
                                         Platform{"qq", {312, 450}, "mqqapi://share/"},
                                         Platform{"qzone", {62, 546}, "mqqapi://share/"},
                                         Platform{
                                             "weibo", {187, 546}, "weibosdk://request?", true}),
                         testing::PrintToStringParamName());

struct Unstartable {
    const char *name;
    /// What ends the WeChat companion's desktop entry.
    QByteArray lines;
};

void PrintTo(const Unstartable &entry, std::ostream *out) {
    *out << entry.name;
}

using Offering = testing::TestWithParam<Unstartable>;

constexpr QRect kSheet(0, 380, 375, 287);

/// Whether the green of WeChat's tile is anywhere in the sheet.
bool showsWeChat(const QImage &screen) {
    for (int y = kSheet.top(); y <= kSheet.bottom(); y += 2) {
        for (int x = kSheet.left(); x <= kSheet.right(); x += 2) {
            const QColor colour = screen.pixelColor(x, y);
            if (colour.green() > colour.red() + 80 && colour.green() > colour.blue() + 40)
                return true;
        }
    }
    return false;
}

// A sheet that offered WeChat here would give its place to a launch that starts nothing.
TEST_P(Offering, LeavesOutACompanionWhoseEntryCannotStart) {
    if (GetParam().lines.startsWith("Terminal")) {
        for (const char *terminal : {"gnome-terminal", "mate-terminal", "xfce4-terminal", "tilix",
                                     "konsole", "nxterm", "color-xterm", "rxvt", "dtterm", "xterm"})
            if (!QStandardPaths::findExecutable(terminal).isEmpty())
                GTEST_SKIP() << "a terminal is installed: " << terminal;
    }
    const DesktopCompanion wechat("wechat", kWechatSchemes, GetParam().lines);
    const DesktopCompanion qq("qq", kQQSchemes);
    platform::UserDefaults::standard().set("firstLaunch", true);
    ASSERT_TRUE(platform::UserDefaults::standard().synchronize());
    Program program;
    ASSERT_NO_FATAL_FAILURE(program.launch());

    program.click(kShareButton);
    // Light whether the sheet has one row of tiles or two.
    ASSERT_TRUE(program.waitForLight({10, 610}));
    ASSERT_TRUE(program.waitForStill(kSheet));
    ASSERT_FALSE(showsWeChat(program.screen()));
    // QQ's tile comes first, alone in its row with QZone's and the one that is not yet available.
    program.click({62, 548});
    ASSERT_TRUE(waitUntil([&] { return !qq.opened().isEmpty(); }));
    EXPECT_TRUE(qq.opened().first().startsWith("mqqapi://share/"))
        << qq.opened().first().toStdString();
    EXPECT_EQ(wechat.opened(), QStringList());
    EXPECT_EQ(program.stop(SIGTERM).status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, Offering,
    testing::Values(Unstartable{"ALocaleOfTheWrongForm", "Name[a b]=WeChat\n"},
                    Unstartable{"AFolderToStartInThatIsGone", "Path=/nonexistent\n"},
                    Unstartable{"ATerminalThatIsNotThere", "Terminal=true\n"},
                    Unstartable{"ACommandThatIsNotUtf8", "Exec=sh \xff %u\n"},
                    Unstartable{"AKeyCutShortByANul", QByteArrayLiteral("X\0=1\n")},
                    Unstartable{"AQuoteLeftOpenByTheName", "Name=a\"b\nExec=sh \"%c\" %u\n"},
                    Unstartable{"ActivatedOverTheBusButNamedForNone",
                                "Exec=\nDBusActivatable=true\n"}),
    testing::PrintToStringParamName());

} // namespace
} // namespace e2e
