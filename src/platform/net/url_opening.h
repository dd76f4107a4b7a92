#pragma once

#include "platform/data/raw_url.h"

#include <functional>

/// URLs between applications. Main thread.
namespace platform {

/// Whether the scheme is the application's own or the desktop has a handler for it.
bool canOpenUrl(const RawUrl &url);

/// Hands the URL, unchanged and through no shell, to its handler. One on the application's own
/// schemes comes back through `deliverUrl`, queued. False when nothing took it.
bool openUrl(const RawUrl &url);

/// Takes the URL and the identifier of the application that sent it, which may be empty.
using IncomingUrlHandler = std::function<bool(const RawUrl &url, const QString &source)>;
void setIncomingUrlHandler(IncomingUrlHandler handler);

/// Calls the application's handler at once and returns its answer; false without one.
bool deliverUrl(const RawUrl &url, const QString &source = {});

/// The desktop, as far as URLs need it.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual bool handles(const QString &scheme) = 0;
    virtual bool launch(const RawUrl &url) = 0;
};

/// For tests: stands in for the desktop until called with null. The launcher is not owned.
void setUrlLauncher(UrlLauncher *launcher);

} // namespace platform
