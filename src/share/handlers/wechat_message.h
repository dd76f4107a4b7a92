#pragma once

#include "share/share_data.h"
#include "wechat/messages.h"

namespace share {

/// What WeChat is sent for `data` on one of its three platforms. `defaultLink` is for a platform
/// whose data names no link.
wechat::SendMessageToWXReq makeWechatRequest(const REZuzoviData &data, const QString &snsName,
                                             const ShareImage &image, const QString &defaultLink);

} // namespace share
