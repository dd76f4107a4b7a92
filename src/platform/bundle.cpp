#include "platform/bundle.h"

#include "platform/settings.h"

#include <mutex>
#include <optional>

namespace platform {
namespace {

std::mutex g_mutex;
std::optional<Bundle> g_replacement;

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
    const QString qqId = setting("app/qq_id");
    return {
        .identifier = "org.quorbela.Quorbela",
        .name = "Quorbela",
        .displayName = "Quorbela广告防火墙",
        .shortVersion = QUORBELA_VERSION,
        .version = QUORBELA_VERSION,
        .iconFiles = {"quorbela.png"},
        .urlTypes = {{"weixin", {setting("app/wechat_id")}},
                     {"com.weibo", {"wb" + setting("app/weibo_key")}},
                     {"tencent", {"tencent" + qqId, QString::asprintf("QQ%08X", qqId.toUInt())}}},
    };
}

void setMainBundle(const Bundle &bundle) {
    const std::lock_guard lock(g_mutex);
    g_replacement = bundle;
}

} // namespace platform
