#include "bench/json_shapes.h"
#include "bench/ratio.h"
#include "codec/json_parser.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRounds = 15;

/// Both start from the UTF-8 bytes, as a reply arrives, and end with a tree.
void compare(const bench::JsonShape &shape) {
    if (!codec::JsonParser().objectWithString(QString::fromUtf8(shape.text)))
        qFatal("%s: the parser refuses it", qUtf8Printable(shape.name));
    const double ours = bench::seconds(
        [&] {
            benchmark::DoNotOptimize(
                codec::JsonParser().objectWithString(QString::fromUtf8(shape.text)));
        },
        kRounds);
    const double document = bench::seconds(
        [&] { benchmark::DoNotOptimize(QJsonDocument::fromJson(shape.text)); }, kRounds);
    bench::reportAtLeast(shape.name + ": JSON parser's speed against QJsonDocument",
                         document / ours, 1);
}

} // namespace

void bench::run(const QStringList &arguments) {
    for (const JsonShape &shape : jsonDocuments(arguments))
        compare(shape);
}
