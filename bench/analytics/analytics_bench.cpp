#include "analytics/analytics.h"
#include "analytics/config.h"
#include "analytics/core/internal.h"
#include "analytics/upload/log_entry_builder.h"
#include "analytics/upload/utility.h"
#include "bench/ratio.h"
#include "platform/main_thread.h"
#include "support/environment.h"

#include <QFile>

#include <benchmark/benchmark.h>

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
    const auto envelopeOf = [](int events) {
        return bench::seconds([] { AnalyticsInternal::sharedInstance().generateEnvelopeFile(); },
                              kRounds, [=] { recordEvents(events); });
    };
    const double small = envelopeOf(1000);
    const double large = envelopeOf(5000);

    recordEvents(5000);
    const QByteArray entry = AnalyticsThrift::sharedInstance().toData().value();
    const double compression = bench::seconds(
        [&] { benchmark::DoNotOptimize(AnalyticsDeflated::deflatedData(entry)); }, kRounds);
    bench::reportAtMost("Envelope of 5,000 events against one of 1,000", large / small, 6);
    bench::reportAtMost("Envelope of 5,000 events against its compression", large / compression, 3);
}

} // namespace

void bench::run(const QStringList &) {
    support::setNetwork("none");
    Analytics::setCrashReportEnabled(false);
    Analytics::startWithAppkey("0123456789abcdef01234567");
    measureRecording();
    measureEnvelopes();
}
