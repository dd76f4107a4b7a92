#include "push/tools.h"

#include "platform/data/text.h"
#include "push/store/core_data.h"
#include "push/utils.h"

#include <QSet>

namespace push {
namespace {

using platform::valueAs;

constexpr qsizetype kTokenBytes = 32;
constexpr qsizetype kMostTags = 64;
constexpr qsizetype kLongestTag = 50;

/// Whether a reply's "errors" says nothing: null, or an empty text, array or object.
bool isBlank(const QVariant &errors) {
    return errors.isNull() || errors == QString() || errors == QVariantList() ||
           errors == QVariantMap();
}

platform::Error refusal(const QVariant &errors) {
    if (const auto userInfo = valueAs<QVariantMap>(errors))
        return {kErrorDomain, qint64(ErrorType::Refused), *userInfo};
    return PushTools::errorWithType(ErrorType::Refused,
                                    isBlank(errors) ? QString() : PushUtils::describe(errors));
}

std::optional<platform::Error> errorIn(const QVariantMap &reply) {
    const QString success = PushUtils::getStringFromDictionary(reply, "success");
    const QVariant errors = reply.value("errors");
    if (success.isEmpty() && !errors.isValid()) {
        outLog("responseDic didn't find success or errors [%1]", reply);
        return PushTools::errorWithType(ErrorType::UnexpectedReply);
    }
    if (success.isEmpty() || success == "fail" || !isBlank(errors))
        return refusal(errors);
    return std::nullopt;
}

std::optional<QVariantList> elementsOf(const QVariant &collection) {
    if (const auto set = valueAs<QSet<QString>>(collection))
        return QVariantList(set->begin(), set->end());
    if (collection.typeId() == QMetaType::QStringList)
        return collection.toList();
    return valueAs<QVariantList>(collection);
}

} // namespace

QString PushTools::deviceIDAdverString() {
    return PushProtocolData::idfa();
}

std::optional<QString> PushTools::tokenStringWithData(const QByteArray &data) {
    if (data.size() < kTokenBytes) {
        outLog("error,tokenStringWithData, token inValid! [%1]", data.size());
        return std::nullopt;
    }
    return QString::fromLatin1(data.left(kTokenBytes).toHex());
}

std::optional<platform::HttpRequest> PushTools::requestWithUrl(const QString &url,
                                                               const QVariantMap &parameters) {
    if (url.isEmpty() || parameters.isEmpty()) {
        outLog("requestWithUrl:url or parameters nil");
        return std::nullopt;
    }
    const auto json = PushUtils::JSONFragment(parameters);
    if (!json)
        return std::nullopt;
    return platform::HttpRequest{.method = "POST",
                                 .url = url,
                                 .headers = {{"Content-type", "application/json;charset=utf-8"}},
                                 .body = json->toUtf8(),
                                 .timeout = 60};
}

Reply PushTools::handleResponeString(const QString &text,
                                     const std::optional<platform::Error> &error) {
    if (text.isEmpty()) {
        if (!error)
            outLog("error,responseString nil,error nil?");
        return {{}, error.value_or(errorWithType(ErrorType::EmptyReply))};
    }
    const QVariant parsed = PushUtils::JSONValue(text).value_or(QVariant());
    if (const auto reply = valueAs<QVariantMap>(parsed))
        return {parsed, errorIn(*reply)};
    outLog("responseDic is [%1]", classOf(parsed));
    return {parsed, errorWithType(ErrorType::UnexpectedReply)};
}

platform::Error PushTools::errorWithType(ErrorType type, const QString &reason) {
    platform::Error error{kErrorDomain, qint64(type), {}};
    if (!reason.isEmpty())
        error.userInfo = {{platform::kDescriptionKey, reason}, {kFailureReasonKey, reason}};
    return error;
}

std::optional<QString> PushTools::getStringWithTags(const QVariant &tags) {
    if (const auto tag = valueAs<QString>(tags))
        return subTagString(*tag);
    const auto elements = elementsOf(tags);
    if (!elements) {
        outLog("tagClass is error [%1]", classOf(tags));
        return std::nullopt;
    }
    QStringList taken;
    for (const QVariant &element : *elements) {
        const auto tag = subTagString(valueAs<QString>(element).value_or(QString()));
        if (!tag)
            continue;
        if (taken.size() == kMostTags) {
            outLog("error,your number tag is over 64 [%1]!we ignore left tags", taken.size());
            break;
        }
        taken.append(*tag);
    }
    return taken.join(',');
}

std::optional<QString> PushTools::subTagString(const QString &tag) {
    const auto cut = PushUtils::subString(tag, QStringConverter::Utf8, kLongestTag);
    if (!cut)
        return std::nullopt;
    // A text that has no UTF-8 form comes back uncut.
    return platform::utf16Prefix(*cut, kLongestTag);
}

QStringList PushTools::getTagsWithString(const QString &text) {
    return text.split(',', Qt::SkipEmptyParts);
}

void PushTools::resetAllData() {
    PushCoreData::sharedInstance().clearAllData();
    PushCoreData::sharedInstance().sync();
}

} // namespace push
