#include "codec/json_base.h"

namespace codec {

QString JsonBase::errorTraceText() const {
    QStringList entries;
    for (const platform::Error &error : m_errorTrace)
        entries << QString("%1 (%2)").arg(error.description(), QString::number(error.code));
    return entries.join("; ");
}

void JsonBase::clearErrorTrace() {
    changeTrace([this] { m_errorTrace.clear(); });
}

void JsonBase::beginConversion() {
    clearErrorTrace();
    m_depth = 0;
}

bool JsonBase::addError(JsonError code, const QString &description) {
    platform::Error error = platform::makeError(kJsonErrorDomain, qint64(code), description);
    if (!m_errorTrace.isEmpty())
        error.userInfo.insert(kUnderlyingErrorKey, QVariant::fromValue(m_errorTrace.last()));
    changeTrace([&] { m_errorTrace.append(std::move(error)); });
    return false;
}

bool JsonBase::descend() {
    if (++m_depth > maxDepth && maxDepth != 0)
        return addError(JsonError::TooDeep, "Nested too deep");
    return true;
}

void JsonBase::changeTrace(const std::function<void()> &change) {
    if (errorTraceWillChange)
        errorTraceWillChange();
    change();
    if (errorTraceDidChange)
        errorTraceDidChange();
}

} // namespace codec
