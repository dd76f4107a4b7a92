#pragma once

#include <QString>

#include <functional>

namespace webimage {

inline const QString kWebImageErrorDomain = QStringLiteral("WebImageErrorDomain");

/// Work that is under way. Dropping the handle does not end it.
class WebImageOperation {
public:
    WebImageOperation() = default;
    virtual ~WebImageOperation() = default;
    Q_DISABLE_COPY_MOVE(WebImageOperation)

    /// Any thread.
    virtual void cancel() = 0;
};

/// The bytes so far and in all. The second is -1 before the response, and 0 if that does not tell.
using ProgressCallback = std::function<void(qint64 received, qint64 expected)>;

} // namespace webimage
