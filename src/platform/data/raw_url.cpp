#include "platform/data/raw_url.h"

#include <algorithm>

namespace platform {
namespace {

/// The parts of a URL, each with its marks ("//", "?", "#"), empty when it is absent.
struct Parts {
    QString scheme;
    QString authority;
    QString host;
    QString port;
    QString path;
    QString query;
    QString fragment;
};

bool isAsciiLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

/// After RFC 3986, appendix B, with the scheme's characters and a port of digits only. Every text
/// has a split. Written out because it runs for every URL that the clients build at start.
Parts split(const QString &text) {
    Parts parts;
    const QStringView rest(text);
    qsizetype at = 0;
    if (!rest.isEmpty() && isAsciiLetter(rest[0])) {
        qsizetype end = 1;
        while (end < rest.size() && (isAsciiLetter(rest[end]) || isAsciiDigit(rest[end]) ||
                                     QStringView(u"+.-_").contains(rest[end])))
            ++end;
        if (end < rest.size() && rest[end] == u':') {
            parts.scheme = rest.first(end).toString();
            at = end + 1;
        }
    }
    const auto endOf = [&](qsizetype from, QStringView marks) {
        while (from < rest.size() && !marks.contains(rest[from]))
            ++from;
        return from;
    };
    if (rest.sliced(at).startsWith(u"//")) {
        const qsizetype end = endOf(at + 2, u"/?#");
        parts.authority = rest.sliced(at, end - at).toString();
        QStringView server = rest.sliced(at + 2, end - at - 2);
        if (const qsizetype user = server.lastIndexOf(u'@'); user >= 0)
            server = server.sliced(user + 1);
        const qsizetype colon = server.lastIndexOf(u':');
        if (colon >= 0 && std::ranges::all_of(server.sliced(colon + 1), isAsciiDigit)) {
            parts.port = server.sliced(colon + 1).toString();
            server = server.first(colon);
        }
        parts.host = server.toString();
        at = end;
    }
    const qsizetype pathEnd = endOf(at, u"?#");
    parts.path = rest.sliced(at, pathEnd - at).toString();
    const qsizetype queryEnd = endOf(pathEnd, u"#");
    parts.query = rest.sliced(pathEnd, queryEnd - pathEnd).toString();
    parts.fragment = rest.sliced(queryEnd).toString();
    return parts;
}

std::optional<QString> afterMark(const QString &marked) {
    return marked.isEmpty() ? std::nullopt : std::optional(marked.mid(1));
}

} // namespace

QString RawUrl::scheme() const {
    return split(m_text).scheme;
}

QString RawUrl::host() const {
    return split(m_text).host;
}

std::optional<int> RawUrl::port() const {
    bool ok = false;
    const int port = split(m_text).port.toInt(&ok);
    return ok ? std::optional(port) : std::nullopt;
}

QString RawUrl::path() const {
    return split(m_text).path;
}

std::optional<QString> RawUrl::query() const {
    return afterMark(split(m_text).query);
}

std::optional<QString> RawUrl::fragment() const {
    return afterMark(split(m_text).fragment);
}

QString RawUrl::withoutSecrets() const {
    QString text = scheme().isEmpty() ? "" : scheme() + ':';
    if (!split(m_text).authority.isEmpty())
        text += "//" + host();
    if (port())
        text += ':' + QString::number(*port());
    return text + path();
}

} // namespace platform
