#include "bench/json_shapes.h"
#include "bench/ratio.h"
#include "weibo/json/codec.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

/// The machine is shared, so the quickest round is the one least disturbed.
constexpr int kRounds = 15;

template <typename Work>
double secondsOf(Work work) {
    double best = std::numeric_limits<double>::max();
    for (int round = 0; round < kRounds; ++round)
        best = std::min(best, bench::seconds([&] { benchmark::DoNotOptimize(work()); }, 1));
    return best;
}

/// As a reply is read: from the UTF-8 bytes to a tree, with a decoder made for it.
double decodingSeconds(const QByteArray &text) {
    return secondsOf([&] { return weibo::objectFromJSONData(text); });
}

QByteArray eightTimes(const QByteArray &text) {
    QByteArrayList copies(8, text);
    return '[' + copies.join(',') + ']';
}

void compare(const bench::JsonShape &shape) {
    const auto tree = weibo::WBJSONDecoder().objectWithData(shape.text);
    if (!tree)
        qFatal("%s: %s", qUtf8Printable(shape.name), qUtf8Printable(tree.error().description()));
    const double decoding = decodingSeconds(shape.text);
    bench::reportAtLeast(shape.name + ": decoding speed to QJsonDocument's",
                         secondsOf([&] { return QJsonDocument::fromJson(shape.text); }) / decoding,
                         2);
    const QJsonDocument baseline = QJsonDocument::fromJson(shape.text);
    bench::reportAtLeast(shape.name + ": encoding speed to QJsonDocument's",
                         secondsOf([&] { return baseline.toJson(QJsonDocument::Compact); }) /
                             secondsOf([&] { return weibo::JSONData(*tree); }),
                         2);
    const QByteArray large = eightTimes(shape.text);
    bench::reportAtMost(shape.name + ": decoding time for each byte, at eight times the size",
                        decodingSeconds(large) / large.size() / (decoding / shape.text.size()), 2);
}

} // namespace

void bench::run(const QStringList &arguments) {
    for (const JsonShape &shape : jsonDocuments(arguments))
        compare(shape);
}
