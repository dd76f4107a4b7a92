#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

QByteArray md5(const QByteArray &bytes);
QByteArray sha1(const QByteArray &bytes);

/// In lower-case hexadecimal.
QString md5Hex(const QByteArray &bytes);
QString sha1Hex(const QByteArray &bytes);
/// `md5Hex` of the text's UTF-8 form up to its first NUL, where a C string would end: the peers
/// hash texts that way.
QString md5HexOfText(const QString &text);

} // namespace platform
