#include "platform/net/http.h"

namespace platform {
namespace {

QString describe(UrlError code) {
    using enum UrlError;
    switch (code) {
    case Cancelled:
        return "The request was cancelled.";
    case BadUrl:
        return "The address is not valid.";
    case TimedOut:
        return "The request timed out.";
    case UnsupportedUrl:
        return "The address is neither HTTP nor HTTPS.";
    case CannotFindHost:
        return "The server could not be found.";
    case CannotConnectToHost:
        return "The server refused the connection.";
    case ConnectionLost:
        return "The connection was lost.";
    case TooManyRedirects:
        return "The server redirected too often.";
    case NotConnectedToInternet:
        return "There is no network connection.";
    case BadServerResponse:
        return "The server's reply makes no sense.";
    case SecureConnectionFailed:
        return "A secure connection could not be made.";
    case CertificateUntrusted:
        return "The server's certificate is not trusted.";
    case ReplyTooLarge:
        return "The server's reply is too large.";
    case Unknown:
        break;
    }
    return "The request failed.";
}

auto isNamed(const QByteArray &name) {
    return [name](const HttpHeaders::Field &field) {
        return field.first.compare(name, Qt::CaseInsensitive) == 0;
    };
}

QByteArray oneLine(QByteArray text) {
    return text.removeIf([](char byte) { return byte == '\r' || byte == '\n'; });
}

} // namespace

Error urlError(UrlError code) {
    return makeError(kUrlErrorDomain, qint64(code), describe(code));
}

bool isUrlError(const Error &error, UrlError code) {
    return error.domain == kUrlErrorDomain && error.code == qint64(code);
}

bool isPlaceholderHost(const QString &host) {
    const QString dotted = '.' + host.toLower();
    return dotted.endsWith(".invalid") || dotted.endsWith(".invalid.");
}

HttpHeaders::HttpHeaders(std::initializer_list<Field> fields) {
    for (const auto &[name, value] : fields)
        set(name, value);
}

std::optional<QByteArray> HttpHeaders::value(const QByteArray &name) const {
    const auto field = std::ranges::find_if(m_fields, isNamed(name));
    return field == m_fields.end() ? std::nullopt : std::optional(field->second);
}

void HttpHeaders::set(const QByteArray &name, const QByteArray &value) {
    remove(name);
    m_fields.append({oneLine(name), oneLine(value)});
}

void HttpHeaders::remove(const QByteArray &name) {
    m_fields.removeIf(isNamed(name));
}

} // namespace platform
