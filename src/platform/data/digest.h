#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

QByteArray md5(const QByteArray &bytes);
QByteArray sha1(const QByteArray &bytes);

/// In lower-case hexadecimal.
QString md5Hex(const QByteArray &bytes);
QString sha1Hex(const QByteArray &bytes);

} // namespace platform
