#include "e2e/program.h"
#include "support/companion.h"
#include "support/environment.h"

#include <gmock/gmock.h>

#include <csignal>

namespace e2e {
namespace {

using namespace support;

constexpr QPoint kSkipGuide(335, 52);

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

} // namespace
} // namespace e2e
