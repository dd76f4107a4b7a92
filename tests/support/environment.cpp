#include "support/environment.h"

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/net/network_state.h"
#include "platform/notifications.h"
#include "platform/serial_queue.h"
#include "platform/settings.h"
#include "platform/views/animation.h"
#include "support/daemon.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#ifdef QUORBELA_SANITIZE
#include <sanitizer/lsan_interface.h>

// What these libraries keep until the process ends is not ours to free.
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libQt6WebEngine\nleak:libgst\nleak:libpulse\nleak:libdbus\n"
           "leak:libglib-2.0\nleak:libQt6Multimedia\nleak:libQt6Quick\nleak:libQt6Qml\n"
           "leak:libnss\nleak:libGL\nleak:_dri.so\n";
}

extern "C" const char *__lsan_default_options() {
    return "print_suppressions=0";
}

// The web engine deletes one of its own objects through a smaller type whenever a page closes, and
// this check takes no suppressions.
extern "C" const char *__asan_default_options() {
    return "new_delete_type_mismatch=0";
}
#endif

namespace support {
namespace {

// Set in the process of an earlier launch: which of the test's launches it is.
const char kLaunchVariable[] = "QUORBELA_TEST_LAUNCH";
// Set in a process that `onDisplay` runs: the X server that it shows its window on.
const char kDisplayVariable[] = "QUORBELA_TEST_DISPLAY";

void runQueuedEvents() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

void enterEnvironment() {
    if (!qEnvironmentVariableIsSet(kLaunchVariable)) {
        QTemporaryDir home(QDir::tempPath() + "/quorbela-XXXXXX");
        home.setAutoRemove(false);
        qputenv("HOME", home.path().toUtf8());
    }
    for (const auto &[variable, folder] : {std::pair{"XDG_DATA_HOME", "data"},
                                           {"XDG_CONFIG_HOME", "config"},
                                           {"XDG_CACHE_HOME", "cache"},
                                           {"XDG_RUNTIME_DIR", "run"},
                                           {"XDG_CONFIG_DIRS", "system"},
                                           {"XDG_DATA_DIRS", "system"}}) {
        QDir().mkdir(homePath(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(variable, homePath(folder).toUtf8());
    }
    for (const char *variable : {"DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"})
        qputenv(variable, "unix:path=" + homePath("run/no-bus").toUtf8());
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "PULSE_SERVER", "http_proxy",
                                 "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
        qunsetenv(variable);
    if (qEnvironmentVariableIsSet(kDisplayVariable)) {
        qputenv("DISPLAY", qgetenv(kDisplayVariable));
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("LC_ALL", "C.UTF-8");
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);

    set("device/network", "wifi");
    set("device/battery", "-1");
}

void exitWith(int status) {
    platform::SerialQueue::drainAll();
    if (!qEnvironmentVariableIsSet(kLaunchVariable))
        QDir(homePath()).removeRecursively();
    std::fflush(nullptr);
#ifdef QUORBELA_SANITIZE
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    __lsan_do_leak_check();
#endif
    _exit(status);
}

QString homePath(const QString &relative) {
    return QDir::cleanPath(qEnvironmentVariable("HOME") + '/' + relative);
}

void set(const QString &key, const QString &value) {
    if (const auto changed = platform::changeSetting(key, value); !changed)
        qFatal("%s", qPrintable(changed.error().description()));
}

void setNetwork(const QString &network) {
    set("device/network", network);
    platform::postNotification(platform::kNetworkDidChange);
}

bool waitUntil(const std::function<bool()> &condition) {
    const QDeadlineTimer deadline(30'000);
    // Another thread can make the condition true without waking this one.
    QTimer poll;
    poll.start(2);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void settle() {
    // Qt does not tell whether anything is still queued; no chain of ours has this many hops.
    constexpr int kRounds = 24;
    for (int round = 0; round < kRounds; ++round) {
        platform::SerialQueue::drainAll();
        runQueuedEvents();
    }
}

void advance(double seconds) {
    settle();
    platform::advanceClock(seconds);
    views::renderAnimationFrame();
    settle();
}

int inEarlierLaunch(const std::function<void()> &phase) {
    static int launches = 0;
    const int launch = ++launches;
    if (qEnvironmentVariableIsSet(kLaunchVariable)) {
        if (launch != qEnvironmentVariableIntValue(kLaunchVariable))
            return 0;
        // Only what fails from here on counts: the launches that were passed over did not happen.
        const testing::TestResult &result =
            *testing::UnitTest::GetInstance()->current_test_info()->result();
        const int earlierResults = result.total_part_count();
        phase();
        platform::SerialQueue::drainAll();
        std::fflush(nullptr);
        _exit(result.total_part_count() > earlierResults ? 1 : 0);
    }

    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    QByteArray program = QCoreApplication::applicationFilePath().toUtf8();
    QByteArray filter =
        QByteArray("--gtest_filter=") + test->test_suite_name() + '.' + test->name();
    char *arguments[] = {program.data(), filter.data(), nullptr};
    qputenv(kLaunchVariable, QByteArray::number(launch));
    pid_t child = 0;
    const int refusal = posix_spawn(&child, arguments[0], nullptr, nullptr, arguments, environ);
    qunsetenv(kLaunchVariable);
    if (refusal != 0)
        return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

int onDisplay(const std::function<void()> &phase) {
    if (qEnvironmentVariableIsSet(kDisplayVariable))
        return inEarlierLaunch(phase);
    Daemon server("Xvfb", {"-displayfd", "1", "-screen", "0", "375x667x24", "-nolisten", "tcp",
                           "-nocursor", "-noreset"});
    const QByteArray display = server.nextLine().trimmed();
    if (display.isEmpty())
        return -1;
    qputenv(kDisplayVariable, ':' + display);
    const int status = inEarlierLaunch(phase);
    qunsetenv(kDisplayVariable);
    return status;
}

void clickOnDisplay(const QPoint &point) {
    EXPECT_EQ(QProcess::execute("xdotool", {"mousemove", QString::number(point.x()),
                                            QString::number(point.y()), "click", "1"}),
              0);
}

void clickWhenDrawn(QWidget &widget) {
    const QPoint middle = widget.rect().center();
    EXPECT_TRUE(waitUntil([&] {
        return widget.grab(QRect(middle, QSize(1, 1))).toImage().pixelColor(0, 0) == kDrawnColour;
    }));
    clickOnDisplay(widget.mapToGlobal(middle));
}

struct LogCapture::Lines {
    std::mutex mutex;
    QStringList list;
};

LogCapture::LogCapture() : m_lines(std::make_shared<Lines>()) {
    platform::setLogSink([lines = m_lines](const QString &line) {
        const std::lock_guard lock(lines->mutex);
        lines->list.append(line);
    });
}

LogCapture::~LogCapture() {
    platform::setLogSink({});
}

QStringList LogCapture::lines() const {
    const std::lock_guard lock(m_lines->mutex);
    return m_lines->list;
}

bool LogCapture::contains(const QString &text) const {
    return !lines().filter(text).isEmpty();
}

FullDisk::FullDisk(qint64 bytes) {
    const rlimit limit = {rlim_t(bytes), RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
}

FullDisk::~FullDisk() {
    const rlimit limit = {RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
}

StderrCapture::StderrCapture()
    : m_shown(dup(STDERR_FILENO)), m_kept(memfd_create("stderr", MFD_CLOEXEC)) {
    std::fflush(stderr);
    dup2(m_kept, STDERR_FILENO);
}

StderrCapture::~StderrCapture() {
    std::fflush(stderr);
    dup2(m_shown, STDERR_FILENO);
    close(m_shown);
    close(m_kept);
}

QByteArray StderrCapture::text() const {
    std::fflush(stderr);
    QByteArray text(qsizetype(lseek(m_kept, 0, SEEK_END)), 0);
    return text.left(qMax<ssize_t>(0, pread(m_kept, text.data(), text.size(), 0)));
}

qint64 peakResidentBytes() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) << 10;
}

} // namespace support

void PrintTo(const QString &value, std::ostream *out) {
    *out << '"' << value.toStdString() << '"';
}

void PrintTo(const QByteArray &value, std::ostream *out) {
    *out << testing::PrintToString(value.left(2000).toStdString());
}

void PrintTo(const QVariant &value, std::ostream *out) {
    *out << QDebug::toString(value).left(4000).toStdString();
}

void platform::PrintTo(const Error &value, std::ostream *out) {
    *out << value.domain.toStdString() << ' ' << value.code << ": "
         << value.description().toStdString();
}

void platform::PrintTo(const RawUrl &value, std::ostream *out) {
    *out << value.text().toStdString();
}
