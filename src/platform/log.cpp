#include "platform/log.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

struct Log {
    std::mutex mutex;
    std::function<void(const QString &)> sink;
};

Log &sharedLog() {
    static auto *log = new Log;
    return *log;
}

} // namespace

void log(const QString &line) {
    const std::lock_guard lock(sharedLog().mutex);
    if (sharedLog().sink)
        return sharedLog().sink(line);
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
}

void setLogSink(std::function<void(const QString &)> sink) {
    const std::lock_guard lock(sharedLog().mutex);
    sharedLog().sink = std::move(sink);
}

} // namespace platform
