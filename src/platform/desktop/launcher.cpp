#include "platform/desktop/launcher.h"

#include <QtGlobal>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <memory>

extern "C" Q_DECL_EXPORT desktop::Launch launchEntry(const char *path, const char *url) {
    using desktop::Launch;
    const std::unique_ptr<GDesktopAppInfo, decltype(&g_object_unref)> application(
        g_desktop_app_info_new_from_filename(path), g_object_unref);
    if (!application)
        return Launch::NotAnApplication;
    GList urls = {.data = const_cast<char *>(url)};
    return g_app_info_launch_uris(G_APP_INFO(application.get()), &urls, nullptr, nullptr)
               ? Launch::Started
               : Launch::Failed;
}
