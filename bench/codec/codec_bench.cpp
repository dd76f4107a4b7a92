#include "bench/json_shapes.h"
#include "bench/ratio.h"
#include "codec/json_parser.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

namespace {

/// Enough that each side has its best turn at a quiet moment of a busy machine.
constexpr int kRounds = 41;
/// Numbers printed with more digits than they need cost the most to read exactly, and are common.
const std::map<QString, double> kTargets = {{"coordinates of 17 digits", 1.2},
                                            {bench::kServiceTimeline, 1.1}};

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

/// Both start from the UTF-8 bytes, as a reply arrives, and end with a tree that is freed.
void compare(const bench::JsonShape &shape) {
    const auto tree = codec::JsonParser().objectWithUtf8(shape.text);
    if (!tree)
        qFatal("%s: the parser refuses it", qUtf8Printable(shape.name));
    const std::vector<double> best = bench::bestTakingTurns(
        {[&] { benchmark::DoNotOptimize(codec::JsonParser().objectWithUtf8(shape.text)); },
         // The floor under the parser's figure: the same tree made from its values and freed.
         [&] { benchmark::DoNotOptimize(remade(*tree)); },
         [&] { benchmark::DoNotOptimize(QJsonDocument::fromJson(shape.text)); }},
        kRounds);
    const double ours = best[0];
    const double making = best[1];
    const double document = best[2];
    std::printf("%s: the parser %.2f ms, QJsonDocument %.2f ms; making the same tree from ready "
                "values, with no parsing: %.2fx the speed of QJsonDocument\n",
                qUtf8Printable(shape.name), ours * 1e3, document * 1e3, document / making);
    bench::reportAtLeast(shape.name + ": JSON parser's speed against QJsonDocument",
                         document / ours,
                         kTargets.contains(shape.name) ? kTargets.at(shape.name) : 1);
}

} // namespace

void bench::run(const QStringList &arguments) {
    QList<JsonShape> documents = jsonDocuments(arguments);
    if (arguments.isEmpty())
        documents += indentedJsonShapes();
    for (const JsonShape &shape : documents)
        compare(shape);
}
