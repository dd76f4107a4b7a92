#include "push/utils.h"

#include <limits>

namespace push {

void PushStringEncoding::ignoreCharacters(std::string_view characters) {
    for (const char character : characters)
        markIgnored(character);
}

deviceid::SharedUDID &PushSharedUDID() {
    static auto &identifier = *new deviceid::SharedUDID;
    return identifier;
}

platform::ConsoleLog &PushUtils::sharedInstance() {
    static auto &log = *new platform::ConsoleLog(platform::ConsoleLog::PercentPairs::AsGiven);
    return log;
}

std::optional<QString> PushUtils::JSONFragment(const QVariant &value) {
    return codec::JSONFragment(value);
}

std::optional<QVariant> PushUtils::JSONValue(const QString &text) {
    return codec::JSONValue(text);
}

QString PushUtils::base64Encode(const QString &text) {
    return base64EncodeData(text.toUtf8());
}

QString PushUtils::base64EncodeData(const QByteArray &data) {
    return PushStringEncoding::rfc4648Base64StringEncoding().encode(data);
}

std::optional<qint64> PushUtils::integerIn(const QVariant &dictionary, const QString &key) {
    const qint64 value = getIntergerFromDictionary(dictionary, key);
    if (value == std::numeric_limits<qint64>::max())
        return std::nullopt;
    return value;
}

QString logText(const QVariant &value) {
    return value.isValid() ? PushUtils::describe(value) : "(null)";
}

QString logText(const std::optional<platform::Error> &error) {
    if (!error)
        return logText(QVariant());
    return QString("Error Domain=%1 Code=%2 UserInfo=%3")
        .arg(error->domain, QString::number(error->code), logText(error->userInfo));
}

QVariant classOf(const QVariant &value) {
    return value.isValid() ? QString(value.typeName()) : QVariant();
}

} // namespace push
