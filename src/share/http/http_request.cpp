#include "share/http/http_request.h"

#include "platform/application/bundle.h"
#include "platform/data/json.h"
#include "platform/device.h"
#include "platform/log.h"

namespace share {

platform::HttpRequest requestWithMethod(const QByteArray &method, const QString &url) {
    const platform::Bundle bundle = platform::mainBundle();
    const QString agent = QString("%1/%2 (%3; %4)")
                              .arg(bundle.name, bundle.shortVersion, platform::deviceModel(),
                                   platform::systemVersion());
    return {.method = method,
            .url = url,
            .headers = {{"Accept-Language", platform::language().toUtf8()},
                        {"User-Agent", agent.toUtf8()}}};
}

void sendRequestOperation(platform::HttpRequest request,
                          std::function<void(platform::Result<QByteArray>)> done) {
    platform::sendHttp(
        std::move(request), nullptr, [done](platform::Result<platform::HttpResponse> response) {
            if (!response)
                done(platform::failure(response.error()));
            else if (!response->isSuccess())
                done(platform::failure(platform::urlError(platform::UrlError::BadServerResponse)));
            else
                done(response->body);
        });
}

QVariant JSONValue(QByteArray text) {
    text.removeIf([](char byte) { return byte == '\0'; });
    const platform::Result<QVariant> value = platform::parseJson(text);
    if (!value)
        platform::log("-JSONValue failed. Error trace is: " + value.error().description());
    return value.value_or(QVariant());
}

} // namespace share
