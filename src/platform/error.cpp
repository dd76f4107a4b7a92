#include "platform/error.h"

namespace platform {

QString Error::description() const {
    const QString text = userInfo.value(kDescriptionKey).toString();
    return text.isEmpty() ? domain + " error " + QString::number(code) : text;
}

Error makeError(const QString &domain, qint64 code, const QString &description) {
    return {domain, code, {{kDescriptionKey, description}}};
}

tl::unexpected<Error> failure(Error error) {
    return tl::unexpected<Error>(std::move(error));
}

tl::unexpected<Error> failure(const QString &domain, qint64 code, const QString &description) {
    return failure(makeError(domain, code, description));
}

} // namespace platform
