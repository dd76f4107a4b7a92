#include "platform/client/utilities.h"

#include "platform/client/protocol_data.h"
#include "platform/data/digest.h"
#include "platform/data/json.h"
#include "platform/data/text.h"
#include "platform/data/url_coding.h"
#include "platform/device.h"
#include "platform/net/url_opening.h"
#include "platform/random.h"
#include "platform/storage/files.h"

#include <QDebug>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>

#include <cstdio>
#include <limits>

#include <unistd.h>

namespace platform {
namespace {

QVariant valueIn(const QVariant &dictionary, const QString &key) {
    if (key.isEmpty())
        return {};
    return valueAs<QVariantMap>(dictionary).value_or(QVariantMap()).value(key);
}

QObjectList subviewsOf(const QObject *view) {
    QObjectList children = view ? view->children() : QObjectList();
    children.removeIf([](const QObject *child) { return !child->isWidgetType(); });
    return children;
}

void print(const QString &text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

std::function<std::shared_ptr<StoreSheet>()> &storeSheetFactory() {
    static auto &factory = *new std::function<std::shared_ptr<StoreSheet>()>;
    return factory;
}

} // namespace

QString Utilities::md5Value(const QString &text) {
    return md5HexOfText(text).toUpper();
}

QString Utilities::getStringFromDictionary(const QVariant &dictionary, const QString &key) {
    const QVariant value = valueIn(dictionary, key);
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr)
        return {};
    return describe(value);
}

qint64 Utilities::getIntergerFromDictionary(const QVariant &dictionary, const QString &key) {
    const QVariant value = valueIn(dictionary, key);
    if (isNumber(value) || isPureInt(valueAs<QString>(value).value_or(QString())))
        return integerOf(value);
    return std::numeric_limits<qint64>::max();
}

QVariantMap Utilities::getDictionaryFromDictionary(const QVariant &dictionary, const QString &key) {
    return valueAs<QVariantMap>(valueIn(dictionary, key)).value_or(QVariantMap());
}

QString Utilities::describe(const QVariant &value) {
    if (const auto text = textOf(value))
        return *text;
    return value.canConvert<QString>() ? value.toString() : QString::fromUtf8(toJson(value));
}

QMap<QString, QString> Utilities::dictionaryWithQueryString(const QString &query) {
    QStringList items = query.split('&');
    items.removeIf([](const QString &item) { return item.count('=') != 1; });
    return decodeQuery(items.join('&'));
}

QString Utilities::queryStringWithDictionary(const QMap<QString, QString> &dictionary) {
    QStringList items;
    for (auto entry = dictionary.begin(); entry != dictionary.end(); ++entry)
        items << entry.key() + '=' + urlEncode(entry.value());
    return items.join('&');
}

QString Utilities::urlEncode(const QString &text) {
    return percentEncode(text);
}

std::optional<QString> Utilities::urlDecode(const QString &text) {
    return percentDecode(text);
}

std::optional<QString> Utilities::subString(const QString &text,
                                            QStringConverter::Encoding encoding,
                                            qsizetype bytesLength) {
    if (text.isEmpty())
        return std::nullopt;
    QStringEncoder encoder(encoding);
    qsizetype units = 0;
    for (qsizetype bytes = 0; units < text.size();) {
        const QStringView character =
            QStringView(text).mid(units, text[units].isHighSurrogate() + 1);
        bytes += QByteArray(encoder(character)).size();
        if (encoder.hasError())
            return text;
        if (bytes > bytesLength)
            break;
        units += character.size();
    }
    return units == 0 ? text : text.left(units);
}

bool Utilities::isPureInt(const QString &text) {
    static const QRegularExpression pattern(R"(\A[+-]?[0-9]+\z)");
    return pattern.match(text.trimmed()).hasMatch();
}

bool Utilities::isPureFloat(const QString &text) {
    static const QRegularExpression pattern(
        R"(\A[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)?\z)");
    return pattern.match(text.trimmed()).hasMatch();
}

quint32 Utilities::getRand(quint32 min, quint32 max) {
    // The count wraps to 0 when every number is in the range.
    const quint32 count = max - min + 1;
    return min + (count == 0 ? randomNumber() : randomNumber() % count);
}

void Utilities::printViewHierarchy(const QObject *view, int depth) {
    printViews(subviewsOf(view), depth);
}

void Utilities::printViews(const QObjectList &views, int depth) {
    const QString indentation = QString("|-").repeated(depth).left(depth);
    for (const QObject *view : views) {
        print(indentation + QDebug::toString(view).trimmed() + '\n');
        if (const QObjectList subviews = subviewsOf(view); !subviews.isEmpty())
            printViews(subviews, depth + 2);
    }
    print("\n");
}

QImage Utilities::addImage(const QImage &image, const QImage &base) {
    QImage canvas((base.deviceIndependentSize() * screenScale()).toSize(),
                  QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return canvas;
    canvas.setDevicePixelRatio(screenScale());
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const QImage &layer : {base, image})
        painter.drawImage(QRectF(QPointF(), layer.deviceIndependentSize()), layer);
    painter.end();
    return canvas;
}

std::optional<QString> Utilities::getBundleRes(const QString &name, const QString &bundleName) {
    if (name.isEmpty() || !isPathComponent(bundleName) || !QFileInfo(":/" + bundleName).isDir())
        return std::nullopt;
    return bundleName + '/' + name;
}

bool Utilities::canOpenUrl(const QString &url) {
    return platform::canOpenUrl(RawUrl(url));
}

bool Utilities::openUrl(const QString &url) {
    return platform::openUrl(RawUrl(url));
}

bool Utilities::makingACall(const QString &number) {
    return openUrl("tel://" + number);
}

void Utilities::presentStoreProductForApp(const QString &itemId, QObject *controller,
                                          StoreSheet::Completion completion) {
    const auto sheet = storeSheetFactory() ? storeSheetFactory()() : nullptr;
    if (!sheet)
        return;
    sheet->loadProduct({{"id", itemId}}, [sheet, guard = QPointer<QObject>(controller),
                                          completion](const Result<void> &loaded) {
        if (loaded && guard)
            sheet->present(guard);
        if (completion)
            completion(loaded);
    });
}

void Utilities::setStoreSheetFactory(std::function<std::shared_ptr<StoreSheet>()> factory) {
    storeSheetFactory() = std::move(factory);
}

bool ConsoleLog::openLog() const {
    const std::lock_guard lock(m_mutex);
    return m_open;
}

void ConsoleLog::setOpenLog(bool open) {
    const std::lock_guard lock(m_mutex);
    m_open = open;
}

void ConsoleLog::setPrefix(const QString &prefix) {
    const std::lock_guard lock(m_mutex);
    m_prefix = prefix;
}

void ConsoleLog::outLog(const std::optional<QString> &message) const {
    const std::lock_guard lock(m_mutex);
    if (!m_open)
        return;
    QString line = "nil";
    if (message) {
        line = m_prefix.isEmpty() ? *message : m_prefix + ' ' + *message;
        if (m_percentPairs == PercentPairs::Doubled)
            line.replace("%%", "%%%%");
        line += ' ';
    }
    print(QString("[%1(%2)] - ").arg(ProtocolData::timeMSString()).arg(gettid(), 5) + line + '\n');
}

} // namespace platform
