#include "bench/ratio.h"
#include "codec/json_parser.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

QByteArray sampleDocument() {
    QStringList items;
    for (int index = 0; index < 5000; ++index) {
        items << QString(
                     R"({"id":%1,"name":"用户 %1","score":%1.25,"active":true,"tags":["a","b"],)"
                     R"("text":"A line of ordinary length,\nwith \"one\" or two escapes."})")
                     .arg(index);
    }
    return '[' + items.join(',').toUtf8() + ']';
}

} // namespace

void bench::run(const QStringList &) {
    const QByteArray json = sampleDocument();
    const double ours = seconds([&] {
        benchmark::DoNotOptimize(codec::JsonParser().objectWithString(QString::fromUtf8(json)));
    });
    const double document =
        seconds([&] { benchmark::DoNotOptimize(QJsonDocument::fromJson(json)); });
    const double variants =
        seconds([&] { benchmark::DoNotOptimize(QJsonDocument::fromJson(json).toVariant()); });
    reportAtLeast("JSON parser's speed against QJsonDocument", document / ours, 0.5);
    reportAtLeast("JSON parser's speed against QJsonDocument with toVariant", variants / ours, 0.5);
}
