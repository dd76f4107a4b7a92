#include "analytics/core/crash_hooks.h"

#include "platform/main_thread.h"
#include "platform/notifications.h"

#include <QFile>

#include <array>
#include <atomic>
#include <charconv>
#include <csignal>
#include <future>
#include <span>
#include <thread>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace analytics {
namespace {

using namespace std::chrono_literals;

constexpr int kMaxFrames = 128;
constexpr auto kMainThreadPatience = 5s;

struct FatalSignal {
    int number;
    std::string_view name;
};

// The hooks catch all but the last: a debugger's breakpoints raise SIGTRAP.
constexpr FatalSignal kNamedSignals[] = {{SIGABRT, "SIGABRT"}, {SIGILL, "SIGILL"},
                                         {SIGSEGV, "SIGSEGV"}, {SIGFPE, "SIGFPE"},
                                         {SIGBUS, "SIGBUS"},   {SIGTRAP, "SIGTRAP"}};
constexpr auto kFatalSignals = std::span(kNamedSignals).first<5>();

struct TraceTarget {
    QByteArray path;
    QByteArray preamble;
};

std::atomic<const TraceTarget *> traceTarget = nullptr;
std::terminate_handler previousTerminateHook = nullptr;

void writeLine(int file, std::string_view line) {
    [[maybe_unused]] const bool written =
        write(file, line.data(), line.size()) >= 0 && write(file, "\n", 1) >= 0;
}

// Only calls that are safe in a signal handler.
void writeTrace(const TraceTarget &target, int number) {
    const int file = open(target.path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0)
        return;
    writeLine(file, {target.preamble.constData(), size_t(target.preamble.size())});
    for (const FatalSignal &fatal : kFatalSignals) {
        if (fatal.number == number)
            writeLine(file, fatal.name);
    }

    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char digits[24];
    const qint64 milliseconds = qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
    writeLine(file, {digits, std::to_chars(digits, std::end(digits), milliseconds).ptr});

    void *frames[kMaxFrames];
    backtrace_symbols_fd(frames, ::backtrace(frames, kMaxFrames), file);
    close(file);
}

void onSignal(int number) {
    if (const TraceTarget *target = traceTarget.exchange(nullptr))
        writeTrace(*target, number);
    std::signal(number, SIG_DFL);
    std::raise(number);
}

QString reasonOfCurrentException() {
    if (!std::current_exception())
        return "terminate called without an active exception";
    try {
        throw;
    } catch (const std::exception &exception) {
        return exception.what();
    } catch (...) {
        return "unknown exception";
    }
}

[[noreturn]] void onTerminate() {
    const QVariantMap exception{{kCrashReasonKey, reasonOfCurrentException()},
                                {kCrashStackKey, RudorUncaughtExceptionHandler::backtrace()}};
    if (platform::isMainThread()) {
        RudorUncaughtExceptionHandler().handleException(exception);
    } else {
        // The main thread may be waiting for this one. Then the abort below leaves its trace.
        const auto handled = std::make_shared<std::promise<void>>();
        const std::future<void> done = handled->get_future();
        platform::callLater([exception, handled] {
            RudorUncaughtExceptionHandler().handleException(exception);
            handled->set_value();
        });
        done.wait_for(kMainThreadPatience);
    }
    previousTerminateHook();
    std::abort();
}

/// Lets the hook run on the main thread when its stack has overflowed.
void provideSignalStack() {
    static std::array<char, 128 * 1024> memory;
    stack_t stack{};
    if (sigaltstack(nullptr, &stack) != 0 || !(stack.ss_flags & SS_DISABLE))
        return;
    stack = {.ss_sp = memory.data(), .ss_size = memory.size()};
    sigaltstack(&stack, nullptr);
}

} // namespace

QStringList RudorUncaughtExceptionHandler::backtrace() {
    void *frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    const std::unique_ptr<char *[], void (*)(void *)> symbols(backtrace_symbols(frames, count),
                                                              std::free);
    return symbols ? QStringList(symbols.get(), symbols.get() + count) : QStringList();
}

QMap<int, QString> RudorUncaughtExceptionHandler::signals() {
    QMap<int, QString> names;
    for (const FatalSignal &named : kNamedSignals)
        names.insert(named.number, QString::fromLatin1(named.name));
    return names;
}

void RudorUncaughtExceptionHandler::handleException(const QVariantMap &exception) {
    std::set_terminate(previousTerminateHook);
    for (const FatalSignal &fatal : kFatalSignals)
        std::signal(fatal.number, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    validateAndSaveCriticalApplicationData(exception);
    // The other threads get a moment to finish what the observers have asked of them.
    std::this_thread::sleep_for(1s);
}

void RudorUncaughtExceptionHandler::validateAndSaveCriticalApplicationData(
    const QVariantMap &exception) {
    platform::postNotification(kCrashCatchNotification, nullptr, exception);
}

void installCrashHooks() {
    if (previousTerminateHook)
        return;
    previousTerminateHook = std::set_terminate(onTerminate);

    // The first backtrace loads a library, which the signal hook could not do.
    RudorUncaughtExceptionHandler::backtrace();
    provideSignalStack();
    struct sigaction action {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_ONSTACK | SA_NODEFER;
    for (const FatalSignal &fatal : kFatalSignals)
        sigaction(fatal.number, &action, nullptr);
}

void setSignalTrace(const QString &path, const QByteArray &preamble) {
    // Two, so that the one that a hook on another thread may be reading is left alone.
    static auto &targets = *new std::array<TraceTarget, 2>;
    static size_t turn = 0;
    TraceTarget &target = targets[++turn % targets.size()];
    target = {QFile::encodeName(path), preamble};
    traceTarget = path.isEmpty() ? nullptr : &target;
}

std::optional<SignalTrace> parseSignalTrace(const QByteArray &bytes) {
    const QByteArrayList lines = bytes.split('\n');
    if (lines.size() < 4)
        return std::nullopt;
    SignalTrace trace{lines[0], QString::fromUtf8(lines[1]), lines[2].toLongLong() / 1000.0};
    for (const QByteArray &line : lines.sliced(3)) {
        if (!line.isEmpty())
            trace.stack << QString::fromUtf8(line);
    }
    return trace;
}

} // namespace analytics
