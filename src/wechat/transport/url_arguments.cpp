#include "wechat/transport/url_arguments.h"

#include "platform/net/url_coding.h"

#include <string>

namespace wechat {

QString stringByEscapingForURLArgument(const QString &text) {
    return platform::percentEncode(text);
}

QString stringByEscapingForURLArgumentOnly(const QString &text) {
    return platform::percentEncode(text, std::string(platform::kLegalInUrl) + '%');
}

QString stringByEncodeUrl(const QString &text) {
    return platform::percentEncode(text, "-._");
}

Text stringByUnescapingFromURLArgument(const QString &text) {
    return platform::percentDecode(text, platform::Plus::Space);
}

Text stringByEncodeByJsonAndUrlEncode(const QString &text) {
    return stringByUnescapingFromURLArgument(
        QString(text).replace("\\x", "%", Qt::CaseInsensitive));
}

QMap<QString, QString> parseURLParams(const QString &query) {
    QMap<QString, QString> values;
    for (const auto &[name, value] : platform::splitQuery(query)) {
        if (value)
            values.insert(name, value->section('=', 0, 0));
    }
    return values;
}

} // namespace wechat
