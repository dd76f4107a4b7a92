#include "bench/json_shapes.h"
#include "bench/ratio.h"
#include "codec/json_parser.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

constexpr int kRounds = 15;

/// A copy of `value` made node by node with no more work than any parser of the text must do: each
/// map filled in key order at its end, each list at its full size, every short string and every
/// long number shared with `value`, only long strings made anew. So what it costs is a floor for
/// making this tree, whoever reads the text.
QVariant remade(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        std::map<QString, QVariant> members;
        for (const auto &[key, member] : value.toMap().asKeyValueRange())
            members.emplace_hint(members.end(), key, remade(member));
        return QVariantMap(std::move(members));
    }
    case QMetaType::QVariantList: {
        const QVariantList elements = value.toList();
        QVariantList copy;
        copy.reserve(elements.size());
        for (const QVariant &element : elements)
            copy.append(remade(element));
        return copy;
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        return text.size() > 32 ? QVariant(QString(text.constData(), text.size())) : value;
    }
    default:
        return value;
    }
}

/// Both start from the UTF-8 bytes, as a reply arrives, and end with a tree.
void compare(const bench::JsonShape &shape) {
    const auto tree = codec::JsonParser().objectWithString(QString::fromUtf8(shape.text));
    if (!tree)
        qFatal("%s: the parser refuses it", qUtf8Printable(shape.name));
    const double ours = bench::seconds(
        [&] {
            benchmark::DoNotOptimize(
                codec::JsonParser().objectWithString(QString::fromUtf8(shape.text)));
        },
        kRounds);
    // The floor under the parser's figure: the conversion of the text that its callers make, and
    // the same tree made from its values and freed.
    const double making = bench::seconds(
        [&] {
            benchmark::DoNotOptimize(QString::fromUtf8(shape.text));
            benchmark::DoNotOptimize(remade(*tree));
        },
        kRounds);
    const double document = bench::seconds(
        [&] { benchmark::DoNotOptimize(QJsonDocument::fromJson(shape.text)); }, kRounds);
    std::printf("%s: converting the text and making the same tree from ready values, with no "
                "parsing: %.2fx the speed of QJsonDocument\n",
                qUtf8Printable(shape.name), document / making);
    bench::reportAtLeast(shape.name + ": JSON parser's speed against QJsonDocument",
                         document / ours, 1);
}

} // namespace

void bench::run(const QStringList &arguments) {
    for (const JsonShape &shape : jsonDocuments(arguments))
        compare(shape);
}
