#pragma once

#include "platform/error.h"

#include <functional>

namespace codec {

inline const QString kJsonErrorDomain = QStringLiteral("com.rudor.JSON.ErrorDomain");
/// The user-information key under which an error holds the one before it in the trace.
inline const QString kUnderlyingErrorKey = QStringLiteral("NSUnderlyingError");

enum class JsonError {
    UnsupportedValue = 1,
    BadNumber = 2,
    Syntax = 3,
    NotACollection = 4,
    UnescapedControl = 5,
    BadUnicodeEscape = 6,
    TooDeep = 7,
    BadEscape = 8,
    TrailingComma = 9,
    TrailingText = 10,
    EndOfInput = 11,
    NoInput = 12
};

/// What the parser and the writer share. An object serves one conversion at a time.
class JsonBase {
public:
    /// The deepest nesting that is accepted. 0 lifts the limit, which is only for trusted input.
    quint64 maxDepth = 512;

    /// Both are optional, and are called around each change of the trace.
    std::function<void()> errorTraceWillChange;
    std::function<void()> errorTraceDidChange;

    /// Why the last conversion failed, from the innermost cause outward.
    const QList<platform::Error> &errorTrace() const { return m_errorTrace; }
    /// The trace on one line, for a log.
    QString errorTraceText() const;
    void clearErrorTrace();
    /// Adds to the trace, and returns false.
    bool addErrorWithCode(JsonError code, const QString &description) {
        return addError(code, description);
    }

protected:
    void beginConversion();
    /// Adds to the trace, and returns false for the caller to pass on.
    bool addError(JsonError code, const QString &description);

    /// Enters an array or an object; fails beyond `maxDepth`.
    bool descend();
    void ascend() { --m_depth; }
    quint64 depth() const { return m_depth; }

private:
    void changeTrace(const std::function<void()> &change);

    QList<platform::Error> m_errorTrace;
    quint64 m_depth = 0;
};

} // namespace codec
