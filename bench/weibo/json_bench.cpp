#include "bench/json_shapes.h"
#include "bench/ratio.h"
#include "weibo/json/codec.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

/// As a reply is read: from the UTF-8 bytes to a tree, with a decoder made for it.
void decode(const QByteArray &text) {
    benchmark::DoNotOptimize(weibo::objectFromJSONData(text));
}

QByteArray eightTimes(const QByteArray &text) {
    QByteArrayList copies(8, text);
    return '[' + copies.join(',') + ']';
}

/// The escapes in strings, each a backslash and what follows it.
qlonglong escapes(const QByteArray &text) {
    qlonglong count = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (text[index] == '\\') {
            ++count;
            ++index;
        }
    }
    return count;
}

/// What the figures depend on most, beside the size: white space, multi-byte characters and
/// escapes.
void describe(const bench::JsonShape &shape) {
    const auto share = [&](auto counts) {
        return 100.0 * double(std::ranges::count_if(shape.text, counts)) /
               double(shape.text.size());
    };
    std::printf("%s: %.2f MB, %.0f%% white space, %.0f%% of the bytes in multi-byte characters, "
                "%lld escapes\n",
                qUtf8Printable(shape.name), double(shape.text.size()) / 1e6,
                share([](char byte) { return byte == ' ' || byte == '\n'; }),
                share([](char byte) { return uchar(byte) >= 0x80; }), escapes(shape.text));
}

void compare(const bench::JsonShape &shape) {
    const auto tree = weibo::WBJSONDecoder().objectWithData(shape.text);
    if (!tree)
        qFatal("%s: %s", qUtf8Printable(shape.name), qUtf8Printable(tree.error().description()));
    describe(shape);
    // Enough turns that each side has its best at a quiet moment of a busy machine.
    const auto [decoding, baseline] = bench::bestTakingTurns(
        [&] { decode(shape.text); },
        [&] { benchmark::DoNotOptimize(QJsonDocument::fromJson(shape.text)); }, 41);
    std::printf("%s: decoding %.3f ms, QJsonDocument %.3f ms (%.2f ns a byte)\n",
                qUtf8Printable(shape.name), decoding * 1e3, baseline * 1e3,
                baseline * 1e9 / double(shape.text.size()));
    // What services really send is held to more than the shapes made here.
    bench::reportAtLeast(shape.name + ": decoding speed to QJsonDocument's", baseline / decoding,
                         shape.name == bench::kServiceTimeline ? 2.2 : 2);

    const QJsonDocument document = QJsonDocument::fromJson(shape.text);
    const auto [encoding, writing] = bench::bestTakingTurns(
        [&] { benchmark::DoNotOptimize(weibo::JSONData(*tree)); },
        [&] { benchmark::DoNotOptimize(document.toJson(QJsonDocument::Compact)); }, 41);
    bench::reportAtLeast(shape.name + ": encoding speed to QJsonDocument's", writing / encoding, 2);

    const QByteArray large = eightTimes(shape.text);
    const auto [small, eight] =
        bench::bestTakingTurns([&] { decode(shape.text); }, [&] { decode(large); });
    bench::reportAtMost(shape.name + ": decoding time for each byte, at eight times the size",
                        eight / large.size() / (small / shape.text.size()), 2);
}

} // namespace

void bench::run(const QStringList &arguments) {
    QList<JsonShape> documents = jsonDocuments(arguments);
    if (arguments.isEmpty())
        documents += indentedJsonShapes();
    for (const JsonShape &shape : documents)
        compare(shape);
}
