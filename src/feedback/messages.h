#pragma once

#include "platform/error.h"

#include <optional>

/// What the client says: its log, its errors and the texts of its screens.
namespace feedback {

inline const QString kErrorDomain = QStringLiteral("RUdorFeedback");
/// The domain of the errors about the user id and the contact information.
inline const QString kUserErrorDomain = QStringLiteral("Feedback");

/// Nothing stands for success.
using MaybeError = std::optional<platform::Error>;

/// An error with its text under the user-information key "description".
platform::Error feedbackError(const QString &domain, qint64 code, const QString &text);

/// The log is off at first. Any thread.
void setLogEnabled(bool enabled);
bool feedbackLogEnabled();
void feedbackLog(const QString &message);

/// From the table "FeedbackLocalizable"; the key itself when the table lacks it.
QString localized(const QString &key);

} // namespace feedback
