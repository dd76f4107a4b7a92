#include "qq/share/qq_api.h"

#include "platform/application/bundle.h"
#include "platform/data/text.h"
#include "platform/pictures/picture.h"
#include "qq/core/api_log.h"
#include "qq/core/tc_api_tool.h"
#include "qq/share/datastore.h"

namespace qq::QQApi {
namespace {

constexpr qsizetype kMaxIcons = 2;

QStringList iconNames(const platform::Bundle &bundle) {
    QStringList names = bundle.iconFiles;
    for (const char *key : {"Icon files", "CFBundleIconFile", "Icon file"}) {
        if (names.isEmpty())
            names = bundle.extras.value(key).toStringList();
        names.removeAll("");
    }
    return names;
}

/// Empty when there is no such picture. Every share registers anew, so each is drawn only once.
QByteArray iconFile(const QString &name) {
    static auto *files = new QHash<QString, QByteArray>;
    if (!files->contains(name)) {
        const auto picture = platform::Picture::named(name);
        files->insert(name,
                      picture.isNull() ? QByteArray() : platform::encodePng(picture.toImage()));
    }
    return files->value(name);
}

QMap<QString, QByteArray> iconFiles(const platform::Bundle &bundle) {
    QMap<QString, QByteArray> icons;
    const auto take = [&](const QString &name) {
        if (icons.size() < kMaxIcons && name.contains('.') && !iconFile(name).isEmpty())
            icons.insert(name, iconFile(name));
    };
    std::ranges::for_each(iconNames(bundle), take);
    if (icons.isEmpty())
        take("icon.png");
    return icons;
}

} // namespace

void registerPluginWithId(const QString &scheme) {
    const platform::Bundle bundle = platform::mainBundle();
    QQApiDatastore &store = QQApiDatastore::instance();
    store.appName = TcApiTool::getAppDisplayName();
    store.scheme = scheme;
    if (!QQApiDatastore::registerWithMetadata(
            {.scheme = scheme,
             .displayName = store.appName,
             .bundleIdentifier = platform::nonEmpty(bundle.identifier),
             .version = platform::nonEmpty(bundle.version),
             .iconFiles = iconFiles(bundle)}))
        QQApiLog("QQApi: registerWithMetadata failed");
}

} // namespace qq::QQApi
