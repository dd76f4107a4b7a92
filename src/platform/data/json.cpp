#include "platform/data/json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace platform {

Result<QVariant> parseJson(const QByteArray &text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return failure("JsonErrorDomain", error.error,
                       "The text is not JSON: " + error.errorString());
    return document.toVariant();
}

QByteArray toJson(const QVariant &value) {
    // A document cannot be a bare scalar, so the value is written inside an array.
    const QJsonArray wrapper = QJsonArray::fromVariantList(QVariantList(1, value));
    return QJsonDocument(wrapper).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

} // namespace platform
