#include "feedback/feedback_util.h"

#include "deviceid/shared_udid.h"
#include "feedback/messages.h"
#include "platform/client/utilities.h"
#include "platform/data/json.h"
#include "platform/data/text.h"
#include "platform/data/url_coding.h"

#include <QJsonDocument>

namespace feedback {
namespace {

QString shifted(QString text, int step) {
    for (QChar &unit : text)
        unit = QChar(char16_t(unit.unicode() + step));
    return text;
}

} // namespace

QString FeedbackUtil::sharedUDIDString() {
    static auto *identifier =
        new deviceid::SharedUDID({.identity = deviceid::Identity::BundleIdentifier});
    return identifier->value();
}

QString FeedbackUtil::md5Value(const QString &text) {
    return platform::Utilities::md5Value(text);
}

QString FeedbackUtil::urlEncode(const QString &text) {
    return platform::percentEncode(text);
}

std::optional<QString> FeedbackUtil::urlDecode(const QString &text) {
    return platform::percentDecode(text);
}

QString FeedbackUtil::rdStringEncode(QString text) {
    return shifted(std::move(text), 1);
}

QString FeedbackUtil::rdStringDecode(QString text) {
    return shifted(std::move(text), -1);
}

QString FeedbackUtil::JSONFragment(const QVariant &value) {
    const QJsonDocument document = QJsonDocument::fromVariant(value);
    return QString::fromUtf8(document.isNull() ? platform::toJson(value)
                                               : document.toJson().trimmed());
}

std::optional<QVariant> FeedbackUtil::JSONValue(const std::optional<QString> &text) {
    if (!text) {
        feedbackLog("Feedback return data is nil");
        return std::nullopt;
    }
    // Inside an array the parser takes a bare scalar too.
    const auto wrapped = platform::parseJson('[' + text->toUtf8() + ']');
    if (wrapped && wrapped->toList().size() == 1)
        return wrapped->toList().constFirst();
    feedbackLog("json value exception -> " +
                (wrapped ? "The text is not one value." : wrapped.error().description()));
    return std::nullopt;
}

std::optional<QString> FeedbackUtil::getBundleRes(const QString &name) {
    return platform::Utilities::getBundleRes(name, "feedback.bundle");
}

QString FeedbackUtil::getAsQueryParams(const QVariantMap &parameters) {
    QList<std::pair<QString, QString>> items;
    for (const auto &[key, value] : parameters.asKeyValueRange())
        items.append({key, platform::textOf(value).value_or(platform::Utilities::describe(value))});
    return platform::encodeQuery(items);
}

QMap<QString, QString> FeedbackUtil::URLQueryParameters(const platform::RawUrl &url) {
    QMap<QString, QString> parameters;
    for (const platform::QueryItem &item : platform::splitQuery(url.query().value_or(""))) {
        const auto key = urlDecode(item.name);
        const auto value = item.value ? urlDecode(item.value->section('=', 0, 0)) : std::nullopt;
        if (key && value)
            parameters.insert(*key, *value);
    }
    return parameters;
}

QImage FeedbackUtil::resizeImage(const QImage &image, QSize size, bool inProportion) {
    if (size.isNull() || image.isNull())
        return image;
    if (inProportion)
        size.setWidth(std::max(1, qRound(double(image.width()) * size.height() / image.height())));
    QImage resized = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    resized.setDevicePixelRatio(1);
    return resized;
}

QImage FeedbackUtil::fixOrientation(const QImage &image,
                                    QImageIOHandler::Transformations orientation) {
    const QImage mirrored =
        image.mirrored(orientation.testFlag(QImageIOHandler::TransformationMirror),
                       orientation.testFlag(QImageIOHandler::TransformationFlip));
    return orientation.testFlag(QImageIOHandler::TransformationRotate90)
               ? mirrored.transformed(QTransform().rotate(90))
               : mirrored;
}

} // namespace feedback
