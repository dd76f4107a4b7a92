#include "wechat/transport/url_arguments.h"

#include "platform/data/url_coding.h"

#include <string>

namespace wechat {

QString wx_stringByEscapingForURLArgument(const QString &text) {
    return platform::percentEncode(text);
}

QString wx_stringByEscapingForURLArgumentOnly(const QString &text) {
    return platform::percentEncode(text, std::string(platform::kLegalInUrl) + '%');
}

QString wx_stringByEncodeUrl(const QString &text) {
    return platform::percentEncode(text, "-._");
}

Text wx_stringByUnescapingFromURLArgument(const QString &text) {
    return platform::percentDecode(text, platform::Plus::Space);
}

Text wx_stringByEncodeByJsonAndUrlEncode(const QString &text) {
    return wx_stringByUnescapingFromURLArgument(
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
