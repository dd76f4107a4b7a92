#pragma once

#include "qq/share/objects.h"

namespace qq {

class QQApiTask;

enum class MessageType : quint64 {
    None = 0,
    /// QQ asks the application to show content, and the answer.
    ShowRequest = 1,
    ShowResponse = 2,
    /// QQ asks the application for content, and the answer.
    PickRequest = 3,
    PickResponse = 4,
    ShareToFriend = 5,
    /// QQ's answer to any share.
    ShareResponse = 6,
    ShareToQZone = 7,
    ShareToGroupTribe = 8
};

/// An object on its way to or from QQ.
struct QQApiMessage {
    /// Null for a pick request.
    ObjectPointer object;
    MessageType type = MessageType::ShareToFriend;
    /// A task has seen to its preview, so sending it starts no other.
    bool isAssociatedWithTask = false;
    /// The message keeps only the mark: the task ends once it has sent it.
    void setAssociatedTask(const QQApiTask *task) { isAssociatedWithTask = task != nullptr; }

    static QQApiMessage messageWithObject(ObjectPointer object,
                                          MessageType type = MessageType::ShareToFriend) {
        return {std::move(object), type};
    }

    /// The archived form keeps only the kinds and fields that QQ reads; any other object comes back
    /// as its nearest known base.
    QVariant archived() const;
    /// Nothing for anything but a message. One of an unknown version is empty.
    static std::optional<QQApiMessage> fromArchived(const QVariant &value);
};

/// What became of a message.
enum class QQApiSendResult {
    /// The request is of the wrong kind, or QQ did not open.
    Failed = -1,
    Sent = 0,
    /// QQ is too old; from the web share, that its page cannot take the message.
    ApiUnsupported = 1,
    /// QQ, or the part of it that this message needs, is missing.
    NotInstalled = 2,
    MessageTypeInvalid = 3,
    ContentMissing = 4,
    ContentInvalid = 5,
    /// No `QQOAuth` has been made yet.
    NotRegistered = 6,
    /// The share goes out once its preview picture has been fetched. It counts as sent.
    SendingInBackground = 7,
    /// QQ cannot take favourites or data-line shares; a page that says so is shown.
    DataLineUnsupported = 8,
    QZoneRefusesText = 10000,
    QZoneRefusesImage = 10001
};

} // namespace qq
