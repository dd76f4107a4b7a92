#include "feedback/messages.h"

#include "platform/log.h"
#include "platform/resources.h"

#include <atomic>

namespace feedback {
namespace {

std::atomic<bool> logEnabled = false;

} // namespace

platform::Error feedbackError(const QString &domain, qint64 code, const QString &text) {
    return {domain, code, {{"description", text}}};
}

void setLogEnabled(bool enabled) {
    logEnabled = enabled;
}

bool feedbackLogEnabled() {
    return logEnabled;
}

void feedbackLog(const QString &message) {
    if (logEnabled)
        platform::log("RudorFeedback: " + message);
}

QString localized(const QString &key) {
    return platform::localized("FeedbackLocalizable", key);
}

} // namespace feedback
