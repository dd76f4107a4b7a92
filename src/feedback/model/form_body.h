#pragma once

#include <QVariant>

namespace feedback {

inline const QByteArray kBoundary = QByteArrayLiteral("0xKhTmLbOuNdArY");

/// The multipart body of a post. "audio" becomes the file "voice", in Opus, and "pic_id" the file
/// "pic"; either is left out when it is not on the disk. Slow, so not for the main thread.
QByteArray parseDictionaryData(const QVariantMap &parameters, const QByteArray &boundary);

} // namespace feedback
