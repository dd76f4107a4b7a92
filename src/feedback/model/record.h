#pragma once

#include <QVariant>

#include <optional>

namespace feedback {

/// One message. It stays a dictionary because it keeps whatever the host and the service put in.
using Record = QVariantMap;
using Records = QList<Record>;

inline const QString kReplyId = QStringLiteral("reply_id");
inline const QString kType = QStringLiteral("type");
inline const QString kContent = QStringLiteral("content");
/// Milliseconds since 1970.
inline const QString kCreatedAt = QStringLiteral("created_at");
inline const QString kIsFailed = QStringLiteral("is_failed");
inline const QString kPicId = QStringLiteral("pic_id");
inline const QString kAudio = QStringLiteral("audio");
inline const QString kAudioLength = QStringLiteral("audio_length");
inline const QString kRemark = QStringLiteral("remark");
inline const QString kFeedbackId = QStringLiteral("feedback_id");
/// Only in a payload: a `QImage` to store and send.
inline const QString kMediaImage = QStringLiteral("media_image");

inline const QString kUserReply = QStringLiteral("user_reply");
inline const QString kDevReply = QStringLiteral("dev_reply");

/// The user information holds a dictionary of texts under `kContact`, with these keys.
inline const QString kContact = QStringLiteral("contact");
inline const QStringList kContactKinds{"qq", "phone", "email", "plain"};

/// A text or a number as text; empty for anything else.
QString textAt(const QVariantMap &map, const QString &key);

/// The path of the user's own recording. One that the service named is never given out.
std::optional<QString> recordingPath(const Record &record);

/// `map` without the nulls, and whatever else would stop it from being saved or read again.
QVariantMap storable(const QVariantMap &map);

/// The dictionaries of a stored list, and the reverse.
Records toRecords(const QVariant &list);
QVariantList toList(const Records &records);

} // namespace feedback
