#include "platform/net/raw_url.h"

#include <QRegularExpression>

namespace platform {
namespace {

QRegularExpressionMatch split(const QString &text) {
    // After RFC 3986, appendix B. Every text matches.
    static const QRegularExpression pattern(
        R"(^(?:(?<scheme>[A-Za-z][A-Za-z0-9+.\-_]*):)?)"
        R"((?<authority>//(?:[^/?#]*@)?(?<host>[^/?#]*?)(?::(?<port>\d*))?(?=[/?#]|\z))?)"
        R"((?<path>[^?#]*)(?<query>\?[^#]*)?(?<fragment>#.*)?)",
        QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(text);
}

std::optional<QString> afterMark(const QString &marked) {
    return marked.isEmpty() ? std::nullopt : std::optional(marked.mid(1));
}

} // namespace

QString RawUrl::scheme() const {
    return split(m_text).captured("scheme");
}

QString RawUrl::host() const {
    return split(m_text).captured("host");
}

std::optional<int> RawUrl::port() const {
    bool ok = false;
    const int port = split(m_text).captured("port").toInt(&ok);
    return ok ? std::optional(port) : std::nullopt;
}

QString RawUrl::path() const {
    return split(m_text).captured("path");
}

std::optional<QString> RawUrl::query() const {
    return afterMark(split(m_text).captured("query"));
}

std::optional<QString> RawUrl::fragment() const {
    return afterMark(split(m_text).captured("fragment"));
}

QString RawUrl::withoutSecrets() const {
    QString text = scheme().isEmpty() ? "" : scheme() + ':';
    if (!split(m_text).captured("authority").isEmpty())
        text += "//" + host();
    if (port())
        text += ':' + QString::number(*port());
    return text + path();
}

} // namespace platform
