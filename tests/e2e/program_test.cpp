#include "e2e/program.h"
#include "support/companion.h"
#include "support/environment.h"

#include <gmock/gmock.h>

#include <csignal>

namespace e2e {
namespace {

using namespace support;

constexpr QPoint kSkipGuide(335, 52);
constexpr QPoint kMenu(26, 45);
constexpr QPoint kBack(25, 42);
/// Light under the bar of every secondary screen, and so only once it has come all the way up; dark
/// on the main screen and the menu.
constexpr QPoint kUnderBar(187, 70);
constexpr QPoint kShareSheet(187, 600);
/// Where the main screen peeks out beside the open menu.
constexpr QPoint kBesideMenu(340, 300);
constexpr QRect kMenuArea(0, 0, 260, 667);
/// A screen takes no tap while it slides in with its bar.
constexpr QRect kBar(0, 0, 375, 64);
constexpr QRect kButtons(0, 560, 375, 70);
constexpr QPoint kGuidePicture(187, 265);
constexpr QPoint kNoticeCard(70, 340);
constexpr QPoint kNoticeButton(187, 369);
constexpr QPoint kCancelShare(187, 642);

int menuRow(int row) {
    return int(0.25 * 667 + (row + 0.5) * 0.07 * 667);
}

TEST(Command, AnswersWithoutADisplayAndRefusesWhatItDoesNotKnow) {
    EXPECT_TRUE(runProgram({"--version"}).output.startsWith("quorbela 1."));
    EXPECT_EQ(runProgram({"--help"}).status, 0);

    const Outcome unknown = runProgram({"--set", "no/such=1"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.errors, "quorbela: unknown setting no/such\n");

    const Outcome blind = runProgram({});
    EXPECT_EQ(blind.status, 1);
    EXPECT_TRUE(blind.errors.startsWith("quorbela: there is no display"));

    qputenv("DISPLAY", "unix:65000");
    const Outcome unanswered = runProgram({});
    EXPECT_EQ(unanswered.status, 1);
    EXPECT_TRUE(unanswered.errors.startsWith("quorbela: cannot open the display"));
    EXPECT_EQ(unanswered.errors.count('\n'), 1);
}

TEST(NewUser, InstallsSwitchesOnAndFindsItOnAfterARestart) {
    const DesktopCompanion browser("browser", {"http"});
    const QStringList arguments = {"--set", "device/ssid=HomeNet"};
    Program program;
    ASSERT_NO_FATAL_FAILURE(program.launch(arguments));
    program.click(kSkipGuide);
    ASSERT_TRUE(program.waitForLight(kSwitchEdge));
    ASSERT_TRUE(program.waitForLight({kSwitchEdge.x(), kSwitchFrame.bottom()}));
    const QImage off = program.screen().copy(kSwitchFrame);
    const auto switchIs = [&](const QImage &look) {
        return program.waitForScreen(
            [&](const QImage &screen) { return screen.copy(kSwitchFrame) == look; });
    };

    program.click(kSwitch);
    ASSERT_TRUE(program.waitForLight(kAlertEdge));
    program.click(kInstall);
    ASSERT_TRUE(waitUntil([&] { return !browser.opened().isEmpty(); }));
    EXPECT_TRUE(browser.opened().first().startsWith(
        "http://profiles.quorbela.invalid/ssid.php?ssid=HomeNet&sign="));
    ASSERT_TRUE(switchIs(off));

    program.click(kSwitch);
    ASSERT_TRUE(waitUntil([] { return savedDefaults().value("TEXT") == "无广告模式已开启"; }));
    // A second start only hands over its URL, which nothing is waiting for.
    EXPECT_EQ(runProgram({"wx6d0c2f91b4e87a35://unexpected"}).status, 0);
    EXPECT_EQ(program.stop(SIGTERM).status, 0);

    ASSERT_NO_FATAL_FAILURE(program.launch(arguments));
    EXPECT_NE(program.screen().copy(kSwitchFrame), off);
    program.click(kSwitch);
    EXPECT_TRUE(switchIs(off));
    EXPECT_EQ(browser.opened().size(), 1);
    EXPECT_EQ(program.stop(SIGINT).status, 0);
}

TEST(NewUser, OpensAndClosesEveryScreen) {
    Program program;
    // Nothing takes a tap while it slides.
    const auto showsMain = [&] {
        return program.waitForLight(kSwitchEdge) && program.waitForStill(kButtons);
    };
    const auto showsMenu = [&] {
        return program.waitForDark(kSwitchEdge) && program.waitForStill(kMenuArea);
    };
    ASSERT_NO_FATAL_FAILURE(program.launch({"--set", "device/ssid=HomeNet"}));
    program.click(kSkipGuide);
    ASSERT_TRUE(showsMain());

    program.click(kMenu);
    ASSERT_TRUE(showsMenu());
    for (const int row : {0, 4, 5}) {
        SCOPED_TRACE(row);
        program.click({100, menuRow(row)});
        ASSERT_TRUE(program.waitForLight(kUnderBar));
        ASSERT_TRUE(program.waitForStill(kBar));
        program.click(kBack);
        ASSERT_TRUE(program.waitForDark(kUnderBar));
        ASSERT_TRUE(showsMenu());
    }
    program.click({100, menuRow(1)});
    ASSERT_TRUE(program.waitForLight(kNoticeCard));
    ASSERT_TRUE(program.waitForStill(kMenuArea));
    program.click(kNoticeButton);
    ASSERT_TRUE(program.waitForDark(kNoticeCard));
    program.click({100, menuRow(3)});
    ASSERT_NO_FATAL_FAILURE(program.declineRating());
    // The guide ends on a new main screen.
    program.click({100, menuRow(2)});
    ASSERT_TRUE(program.waitForLight(kGuidePicture));
    ASSERT_TRUE(program.waitForStill(kBar));
    program.click(kSkipGuide);
    ASSERT_TRUE(showsMain());

    program.click(kMenu);
    ASSERT_TRUE(showsMenu());
    program.click(kBesideMenu);
    ASSERT_TRUE(showsMain());
    // Help, forum and feedback, each with its back arrow; then the share sheet.
    for (const int x : {62, 229, 312}) {
        SCOPED_TRACE(x);
        program.click({x, kShareButton.y()});
        ASSERT_TRUE(program.waitForLight(kUnderBar));
        ASSERT_TRUE(program.waitForStill(kBar));
        program.click(kBack);
        ASSERT_TRUE(showsMain());
    }
    program.click(kShareButton);
    ASSERT_TRUE(program.waitForLight(kShareSheet));
    ASSERT_TRUE(program.waitForStill({0, 500, 375, 167}));
    program.click(kCancelShare);
    ASSERT_TRUE(showsMain());
    EXPECT_EQ(program.stop(SIGTERM).status, 0);
}

} // namespace
} // namespace e2e
