#include "analytics/analytics.h"
#include "analytics/config.h"
#include "analytics/core/internal.h"
#include "analytics/upload/envelope.h"
#include "analytics/upload/log_entry_builder.h"
#include "analytics/upload/utility.h"
#include "bench/ratio.h"
#include "platform/main_thread.h"
#include "support/environment.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace analytics;

namespace {

constexpr int kRounds = 15;

void startAfresh() {
    support::settle();
    AnalyticsInternal::sharedInstance().removeCacheData();
    AnalyticsConfig::removeConfigureWithKey(key::kPeriodEventCount);
    for (const QFileInfo &file : AnalyticsUtility::envelopeFiles())
        QFile::remove(file.filePath());
}

void recordEvents(int count) {
    startAfresh();
    for (int index = 0; index < count; ++index) {
        // Events that all bore the same time would compress as no real ones do.
        platform::advanceClock(0.001 * (index * 7919 % 2999));
        const QString id = "event" + QString::number(index % 40);
        const QString detail = "item " + QString::number(index * 7919 % 1000);
        if (index % 4 == 0)
            Analytics::event(id, QVariantMap{{"item", detail}, {"screen", "main"}});
        else
            Analytics::event(id, detail);
    }
    support::settle();
}

void measureRecording() {
    const auto repeated = [](const auto &call) {
        return bench::seconds(
            [&] {
                for (int count = 0; count < 4000; ++count)
                    call();
            },
            kRounds, startAfresh);
    };
    const QString id = "tap";
    const QString label = "main switch";
    const QVariantMap attributes{{"screen", "main"}, {"state", "on"}};
    const double bare = repeated([] { platform::callLater([] {}); });
    bench::reportAtMost("Recording an event against a bare queued call",
                        repeated([&] { Analytics::event(id, label); }) / bare, 5);
    bench::reportAtMost("Recording one with two attributes against a bare queued call",
                        repeated([&] { Analytics::event(id, attributes); }) / bare, 5);
}

void measureEnvelopes() {
    const auto build = [] {
        const Entity entity = AnalyticsThrift::sharedInstance().entityData().value();
        benchmark::DoNotOptimize(
            AnalyticsEnvelope::sharedInstance().toDataWithEntity(entity, platform::now()));
    };
    recordEvents(5000);
    const QByteArray entry = AnalyticsThrift::sharedInstance().toData().value();
    const auto withEvents = [](int count) { return [=] { recordEvents(count); }; };
    // A build of a few milliseconds is a scheduler slice or two: measured one after the other, a
    // busy spell could fall on one size alone. So all take turns, each after its own recording,
    // and each keeps its best round.
    const std::vector<double> best = bench::bestTakingTurns(
        {build, build, [] { AnalyticsInternal::sharedInstance().generateEnvelopeFile(); },
         [&] { benchmark::DoNotOptimize(AnalyticsDeflated::deflatedData(entry)); }},
        kRounds, {withEvents(1000), withEvents(5000), withEvents(5000)});
    const double small = best[0];
    const double large = best[1];
    const double stored = best[2];
    const double compression = best[3];
    std::printf("building an envelope of 1,000 events %.2f ms, of 5,000 %.2f ms\n", small * 1e3,
                large * 1e3);
    bench::reportAtMost("Building an envelope of 5,000 events against one of 1,000", large / small,
                        6);
    bench::reportAtMost("Building an envelope of 5,000 events against its compression",
                        large / compression, 3);
    // This one measures the disk more than the client, so it has no target.
    std::printf("%15.2fx   Building and storing it against its compression\n",
                stored / compression);
}

} // namespace

void bench::run(const QStringList &) {
    support::setNetwork("none");
    Analytics::setCrashReportEnabled(false);
    Analytics::startWithAppkey("0123456789abcdef01234567");
    measureRecording();
    platform::freezeClock();
    measureEnvelopes();
}
