#include "fuzz/harness.h"

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/storage/pasteboard.h"
#include "support/companion.h"
#include "support/environment.h"
#include "support/screen.h"
#include "support/share_peers.h"

#include <QApplication>

namespace fuzz {
namespace {

support::Companion *g_companion = nullptr;

} // namespace

void require(bool condition, const char *expectation) {
    if (!condition)
        qFatal("Expected that %s", expectation);
}

platform::RawUrl stageCallback(const QByteArray &input) {
    using platform::Pasteboard;
    const QByteArrayList lines = input.split('\n');
    const QString place = lines.value(1);
    const QString name = place.section(' ', 0, 0);
    // Only names that a client reads, or the folder would fill with the fuzzer's inventions.
    static const QStringList kNamed = {"wechat_data", "com.tencent.mqq.api.apiLargeData"};
    const Pasteboard board =
        kNamed.contains(name) ? Pasteboard::named(name) : Pasteboard::general();
    std::ignore = board.setData(place.section(' ', 1), lines.mid(2).join('\n'));
    return platform::RawUrl(lines.first());
}

} // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int *, char ***argv) {
    static int ownArguments = 1;
    support::enterEnvironment();
    new QApplication(ownArguments, *argv);
    platform::setLogSink([](const QString &) {});
    platform::freezeClock();
    fuzz::g_companion = new support::Companion(support::kWechatSchemes + support::kQQSchemes +
                                               support::kWeiboSchemes);
    support::showRoot();
    std::atexit([] { support::exitWith(0); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::run(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    // The companion writes down every URL that it is opened with, which in a run of hours would
    // fill the memory.
    fuzz::g_companion->opened.clear();
    fuzz::g_companion->asked.clear();
    return 0;
}
