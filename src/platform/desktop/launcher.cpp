#include "platform/desktop/launcher.h"

#include <QtGlobal>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <memory>

extern "C" Q_DECL_EXPORT desktop::Launch launchEntry(const char *path, const char *url,
                                                     const char *searchPath) {
    using desktop::Launch;
    const std::unique_ptr<GDesktopAppInfo, decltype(&g_object_unref)> application(
        g_desktop_app_info_new_from_filename(path), g_object_unref);
    if (!application)
        return Launch::NotAnApplication;
    // The program is looked for in the started process, on its PATH, which is ours unless the
    // context gives another.
    const std::unique_ptr<GAppLaunchContext, decltype(&g_object_unref)> context(
        g_app_launch_context_new(), g_object_unref);
    g_app_launch_context_setenv(context.get(), "PATH", searchPath);
    GList urls = {.data = const_cast<char *>(url)};
    return g_app_info_launch_uris(G_APP_INFO(application.get()), &urls, context.get(), nullptr)
               ? Launch::Started
               : Launch::Failed;
}
