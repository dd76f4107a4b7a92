#include "weibo/transport/install_alert.h"

#include "platform/net/url_opening.h"
#include "platform/settings.h"
#include "platform/views/alert.h"
#include "weibo/weibo_client.h"

namespace weibo {

void InstallWeiboAppAlert::alertWithTransferObject(
    const std::shared_ptr<WBDataTransferObject> &object, bool isUpdate) {
    const auto decline = [object] {
        if (const auto request = std::dynamic_pointer_cast<WBBaseRequest>(object)) {
            WeiboClient::directlySendResponseToCurrentApp(
                request->makeResponse(WBStatusCode::UserCancelInstall));
        }
    };
    const auto download = [object] {
        platform::openUrl(platform::RawUrl(
            serializeURLString(platform::serviceAddress("weibo/catalogue", "/appdetail.php"),
                               {{"appID", platform::setting("weibo/catalogue_id")}})));
        object->removeFromPasteboard();
    };
    views::Alert::show({.message = isUpdate ? "微博客户端版本过低不支持此功能，\n是否现在去更新？"
                                            : "未安装微博客户端，\n是否现在去下载？",
                        .buttons = {{"以后再说", decline, views::AlertButton::Style::Cancel},
                                    {isUpdate ? "现在更新" : "现在下载", download}}});
}

} // namespace weibo
