#include "platform/desktop/launcher.h"

#include <QtGlobal>

#include <gio/gio.h>

#include <memory>

extern "C" Q_DECL_EXPORT desktop::Launch launchUrl(const char *scheme, const char *url) {
    using desktop::Launch;
    const std::unique_ptr<GAppInfo, decltype(&g_object_unref)> application(
        g_app_info_get_default_for_uri_scheme(scheme), g_object_unref);
    if (!application)
        return Launch::NoApplication;
    GList urls = {.data = const_cast<char *>(url)};
    return g_app_info_launch_uris(application.get(), &urls, nullptr, nullptr) ? Launch::Started
                                                                              : Launch::Failed;
}
