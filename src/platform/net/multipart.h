#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace platform {

/// `text` as it may stand inside the quotes of a part's header: without CR, LF and quotes.
QByteArray multipartHeaderText(const QString &text);

/// Whether a request parameter goes as a file: a picture or bytes.
bool isFileParameter(const QVariant &value);

/// Builds a multipart/form-data body.
class MultipartBody {
public:
    explicit MultipartBody(QByteArray boundary);

    void addField(const QString &name, const QByteArray &value);
    void addFile(const QString &name, const QString &fileName, const QString &contentType,
                 const QByteArray &content);
    /// For a service that wants other headers. Each is a whole line without its line break.
    void addPart(const QByteArrayList &headers, const QByteArray &content);

    /// The value of the request's Content-Type.
    QByteArray contentType() const;
    /// The parts and the closing boundary.
    QByteArray bytes() const;

private:
    QByteArray m_boundary;
    QByteArray m_parts;
};

} // namespace platform
