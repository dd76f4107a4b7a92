#include "platform/quiet_warnings.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace platform {
namespace {

QStringList g_shown;

// Each keeps what this thread says while it is the latest alive, whatever order they end in; the
// handler before them gets the rest, and everything another thread says.
TEST(QuietWarnings, KeepThisThreadsWordsWhileTheyLiveInWhateverOrderTheyEnd) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
        g_shown.append(message);
    });
    QStringList outerKept, innerKept;
    auto outer = std::make_unique<QuietWarnings>(
        [&](QtMsgType, const QString &message) { outerKept.append(message); });
    qWarning("outer");
    auto inner = std::make_unique<QuietWarnings>(
        [&](QtMsgType, const QString &message) { innerKept.append(message); });
    qWarning("inner");
    std::thread([] { qWarning("elsewhere"); }).join();
    outer.reset();
    qWarning("inner after the outer ended");
    inner.reset();
    qWarning("after both");
    {
        const QuietWarnings quiet;
        qWarning("dropped");
        qCritical("critical");
    }
    EXPECT_EQ(outerKept, QStringList{"outer"});
    EXPECT_EQ(innerKept, (QStringList{"inner", "inner after the outer ended"}));
    EXPECT_EQ(g_shown, (QStringList{"elsewhere", "after both", "critical"}));
}

} // namespace
} // namespace platform
