#include "platform/application/bundle.h"

#include "platform/settings.h"

#include <mutex>
#include <optional>

namespace platform {
namespace {

std::mutex g_mutex;
std::optional<Bundle> g_replacement;

/// The bundle made for the ids that it was made for. Every scheme check of a share asks for the
/// bundle, and making it anew each time cost more than the check.
struct Made {
    QStringList ids;
    Bundle bundle;
};
std::optional<Made> g_made;

Bundle bundleFor(const QString &wechatId, const QString &weiboKey, const QString &qqId) {
    return {
        .identifier = "org.quorbela.Quorbela",
        .name = "Quorbela",
        .displayName = "Quorbela广告防火墙",
        .shortVersion = QUORBELA_VERSION,
        .version = QUORBELA_VERSION,
        .iconFiles = {"quorbela.png"},
        .urlTypes = {{"weixin", {wechatId}},
                     {"com.weibo", {"wb" + weiboKey}},
                     {"tencent", {"tencent" + qqId, QString::asprintf("QQ%08X", qqId.toUInt())}}},
    };
}

} // namespace

QStringList Bundle::urlSchemes() const {
    QStringList schemes;
    for (const UrlType &type : urlTypes)
        schemes += type.schemes;
    return schemes;
}

Bundle mainBundle() {
    const std::lock_guard lock(g_mutex);
    if (g_replacement)
        return *g_replacement;
    const QStringList ids = {setting("app/wechat_id"), setting("app/weibo_key"),
                             setting("app/qq_id")};
    if (!g_made || g_made->ids != ids)
        g_made = Made{ids, bundleFor(ids[0], ids[1], ids[2])};
    return g_made->bundle;
}

void setMainBundle(const Bundle &bundle) {
    const std::lock_guard lock(g_mutex);
    g_replacement = bundle;
}

} // namespace platform
