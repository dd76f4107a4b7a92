#include "platform/web/navigation.h"

namespace web {

QString originOf(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    if ((scheme != "http" && scheme != "https") || url.host().isEmpty())
        return {};
    return scheme + "://" + url.host().toLower() + ':' +
           QString::number(url.port(scheme == "http" ? 80 : 443));
}

NavigationSource startedBy(bool program, const QUrl &initiator) {
    if (program)
        return {.program = true, .mainFrame = true};
    return {.mainFrame = true, .origin = originOf(initiator)};
}

NavigationSource redirected(NavigationSource source, const QUrl &redirecting) {
    source.hops.append(originOf(redirecting));
    return source;
}

bool mayCommandFor(const NavigationSource &source, const QString &address) {
    const QString site = originOf(QUrl(address));
    if (!source.mainFrame || site.isEmpty())
        return source.program && source.hops.isEmpty();
    const bool started = source.program || source.origin == site;
    return started &&
           std::ranges::all_of(source.hops, [&site](const QString &hop) { return hop == site; });
}

} // namespace web
