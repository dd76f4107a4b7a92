#include "e2e/program.h"

#include "platform/storage/files.h"
#include "platform/storage/property_list.h"
#include "support/environment.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace e2e {
namespace {

using support::homePath;
using support::waitUntil;

constexpr QSize kScreen(375, 667);
// Where the rating prompt's first button comes to rest.
constexpr QPoint kDeclineRating(137, 550);
constexpr QPoint kRatingCardBottom(60, 565);

QString programPath() {
    return QCoreApplication::applicationDirPath() + "/quorbela";
}

bool isLight(const QImage &screen, const QPoint &point) {
    return qGray(screen.pixel(point)) > 225;
}

bool showsRatingPrompt(const QImage &screen) {
    const QColor star = screen.pixelColor(187, 340);
    return star.red() > 220 && star.green() > 170 && star.blue() < 130;
}

} // namespace

std::unique_ptr<support::Daemon> startProgram(const QStringList &arguments) {
    return std::make_unique<support::Daemon>(
        "env", QStringList{"-u", "QT_QPA_PLATFORM", programPath()} + arguments);
}

Outcome outcomeOf(QProcess &process) {
    EXPECT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

Outcome runProgram(const QStringList &arguments) {
    return outcomeOf(*startProgram(arguments));
}

QVariantMap savedDefaults() {
    const auto bytes = platform::readFile(platform::dataDirectory() + "/defaults.plist");
    return platform::parsePropertyList(bytes.value_or("")).value_or(QVariant()).toMap();
}

Program::Program()
    : m_server("Xvfb", {"-displayfd", "1", "-screen", "0", "375x667x24", "-fbdir", homePath("run"),
                        "-nolisten", "tcp", "-nocursor", "-noreset"}),
      m_display("DISPLAY=:" + m_server.nextLine()) {}

Program::~Program() {
    if (testing::Test::HasFailure() && qEnvironmentVariableIsSet("QUORBELA_SCREENSHOTS"))
        screen().save(qEnvironmentVariable("QUORBELA_SCREENSHOTS") + "/failure.png");
}

void Program::start(const QStringList &arguments) {
    // The program inherits the limit.
    std::optional<support::FullDisk> full;
    if (maxFileBytes)
        full.emplace(*maxFileBytes);
    m_process = std::make_unique<support::Daemon>(
        "env", QStringList{m_display, "QT_QPA_PLATFORM=xcb", "QT_ENABLE_HIGHDPI_SCALING=0",
                           programPath(), "--set", "device/battery=-1"} +
                   arguments);
}

void Program::launch(const QStringList &arguments) {
    start(arguments);
    declineRating();
}

void Program::declineRating() const {
    // The card drops in from the top, over the stars, and swings before it rests: only once it has
    // come down to its buttons can its passing not be taken for its dismissal.
    ASSERT_TRUE(waitForScreen([](const QImage &screen) {
        return showsRatingPrompt(screen) && isLight(screen, kRatingCardBottom);
    }));
    // A click that misses it, or comes too late, hits nothing.
    ASSERT_TRUE(waitUntil([this] {
        click(kDeclineRating);
        return !showsRatingPrompt(screen());
    }));
    // The server's pixels are read while it draws, from the top down.
    ASSERT_TRUE(waitForDark(kRatingCardBottom));
}

Outcome Program::stop(int signal) {
    send(signal);
    const Outcome outcome = outcomeOf(*m_process);
    // The server has yet to clear the window away, and the next launch must not mistake it.
    EXPECT_TRUE(
        waitForScreen([](const QImage &screen) { return qGray(screen.pixel(187, 250)) == 0; }));
    return outcome;
}

void Program::send(int signal) const {
    // Without a process the id is 0, which would name the whole group.
    if (m_process->processId() > 0)
        kill(pid_t(m_process->processId()), signal);
}

bool Program::isRunning() const {
    return !m_process->waitForFinished(0) && m_process->state() == QProcess::Running;
}

void Program::click(const QPoint &point) const {
    EXPECT_EQ(
        QProcess::execute("env", {m_display, "xdotool", "mousemove", QString::number(point.x()),
                                  QString::number(point.y()), "click", "1"}),
        0);
}

void Program::type(const QString &text) const {
    EXPECT_EQ(QProcess::execute("env", {m_display, "xdotool", "type", "--delay", "20", text}), 0);
}

QImage Program::screen() const {
    // The server keeps its pixels at the end of this file, after a header and a colour map.
    const QByteArray file = platform::readFile(homePath("run/Xvfb_screen0")).value_or("");
    const qsizetype size = qsizetype(kScreen.width()) * kScreen.height() * 4;
    const QByteArray pixels = file.right(size).leftJustified(size, 0);
    return QImage(reinterpret_cast<const uchar *>(pixels.constData()), kScreen.width(),
                  kScreen.height(), QImage::Format_RGB32)
        .copy();
}

bool Program::waitForLight(const QPoint &point) const {
    return waitForScreen([&](const QImage &screen) { return isLight(screen, point); });
}

bool Program::waitForDark(const QPoint &point) const {
    return waitForScreen([&](const QImage &screen) { return qGray(screen.pixel(point)) < 100; });
}

bool Program::waitForStill(const QRect &area) const {
    QImage last;
    QElapsedTimer still;
    return waitUntil([&] {
        QImage now = screen().copy(area);
        if (now != last) {
            last = std::move(now);
            still.start();
        }
        return still.elapsed() >= 300;
    });
}

bool Program::waitForScreen(const std::function<bool(const QImage &)> &condition) const {
    return waitUntil([&] { return condition(screen()); });
}

} // namespace e2e
