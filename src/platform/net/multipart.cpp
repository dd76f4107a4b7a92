#include "platform/net/multipart.h"

#include <QByteArrayList>

namespace platform {
namespace {

QByteArray disposition(const QString &name) {
    return "Content-Disposition: form-data; name=\"" + multipartHeaderText(name) + '"';
}

} // namespace

QByteArray multipartHeaderText(const QString &text) {
    return text.toUtf8().removeIf(
        [](char byte) { return byte == '\r' || byte == '\n' || byte == '"'; });
}

bool isFileParameter(const QVariant &value) {
    return value.typeId() == QMetaType::QImage || value.typeId() == QMetaType::QByteArray;
}

MultipartBody::MultipartBody(QByteArray boundary) : m_boundary(std::move(boundary)) {}

void MultipartBody::addField(const QString &name, const QByteArray &value) {
    addPart({disposition(name)}, value);
}

void MultipartBody::addFile(const QString &name, const QString &fileName,
                            const QString &contentType, const QByteArray &content) {
    addPart({disposition(name) + "; filename=\"" + multipartHeaderText(fileName) + '"',
             "Content-Type: " + multipartHeaderText(contentType)},
            content);
}

void MultipartBody::addPart(const QByteArrayList &headers, const QByteArray &content) {
    m_parts += "--" + m_boundary + "\r\n" + headers.join("\r\n") + "\r\n\r\n" + content + "\r\n";
}

QByteArray MultipartBody::contentType() const {
    return "multipart/form-data; boundary=" + m_boundary;
}

QByteArray MultipartBody::bytes() const {
    return m_parts + "--" + m_boundary + "--\r\n";
}

} // namespace platform
