#include "bench/ratio.h"
#include "weibo/json/codec.h"

#include <QFile>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kRounds = 21;
constexpr int kItems = 5000;

std::mt19937_64 chance(1);

QString textItem(int index) {
    return QString(
               R"({"id":"%1","screen_name":"用户%1","source":"Quorbela for Linux",)"
               R"("text":"今天的网络很干净，已经拦截了 %1 条广告。\nSee \"Settings\" for more, )"
               R"(or http://example.invalid/p/%1 for the whole story of this network."})")
        .arg(index);
}

QString numberItem(int index) {
    return QString("[%1,%2,%3,%4,%5]")
        .arg(index)
        .arg(qint64(chance()) >> 20)
        .arg(chance() % 36000 / 100.0 - 180)
        .arg(double(chance()) / 1e15, 0, 'g', 17)
        .arg(chance() % 1000);
}

QString nestedItem(int index) {
    return QString(R"({"id":%1,"user":{"name":"u%1","verified":true,"place":{"geo":[[1,2],[3,4]],)"
                   R"("city":null}},"replies":[{"to":{"id":1,"tags":["a","b"]}},{"to":{}}]})")
        .arg(index);
}

QByteArray document(QString (*item)(int), int count) {
    QStringList items;
    for (int index = 0; index < count; ++index)
        items.append(item(index));
    return '[' + items.join(',').toUtf8() + ']';
}

template <typename Work>
double secondsOf(Work work) {
    return bench::seconds([&] { benchmark::DoNotOptimize(work()); }, kRounds);
}

double decodingSeconds(const QByteArray &text) {
    return secondsOf([&] { return weibo::WBJSONDecoder().objectWithData(text); });
}

void compare(const QString &name, const QByteArray &text) {
    const auto tree = weibo::WBJSONDecoder().objectWithData(text);
    if (!tree)
        qFatal("%s: %s", qUtf8Printable(name), qUtf8Printable(tree.error().description()));
    bench::reportAtLeast(
        name + ": decoding speed to QJsonDocument's",
        secondsOf([&] { return QJsonDocument::fromJson(text); }) / decodingSeconds(text), 1.5);
    const QJsonDocument baseline = QJsonDocument::fromJson(text);
    bench::reportAtLeast(name + ": encoding speed to QJsonDocument's",
                         secondsOf([&] { return baseline.toJson(QJsonDocument::Compact); }) /
                             secondsOf([&] { return weibo::JSONData(*tree); }),
                         1);
}

} // namespace

void bench::run(const QStringList &arguments) {
    for (const QString &path : arguments) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("%s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        compare(path, file.readAll());
    }
    if (!arguments.isEmpty())
        return;

    const std::pair<QString, QString (*)(int)> kinds[] = {
        {"text", textItem}, {"numbers", numberItem}, {"nested", nestedItem}};
    for (const auto &[name, item] : kinds) {
        const QByteArray text = document(item, kItems);
        compare(name, text);
        const QByteArray large = document(item, 8 * kItems);
        reportAtMost(name + ": decoding time for each byte, at eight times the size",
                     decodingSeconds(large) / large.size() / (decodingSeconds(text) / text.size()),
                     2);
    }
}
