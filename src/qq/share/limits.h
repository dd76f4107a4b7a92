#pragma once

#include "qq/share/message.h"

/// What QQ accepts. Each check logs why it fails, where it has words for that.
namespace qq {

constexpr qsizetype kMaxPreviewBytes = 1 << 20;
constexpr qsizetype kMaxDataBytes = 5 << 20;

/// The title and the description, whose limits depend on where the message goes.
bool checkHeading(const QQApiObject &object, MessageType type);

/// The fields of the object's own kind.
bool checkContent(const QQApiObject &object);

} // namespace qq
