#include "platform/data/digest.h"

#include <QCryptographicHash>

namespace platform {

QByteArray md5(const QByteArray &bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

QByteArray sha1(const QByteArray &bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

QString md5Hex(const QByteArray &bytes) {
    return QString::fromLatin1(md5(bytes).toHex());
}

QString sha1Hex(const QByteArray &bytes) {
    return QString::fromLatin1(sha1(bytes).toHex());
}

QString md5HexOfText(const QString &text) {
    return md5Hex(text.left(text.indexOf(QChar(0))).toUtf8());
}

} // namespace platform
