#pragma once

#include "share/share_data.h"
#include "weibo/transport/message.h"

namespace share {

/// What Weibo is sent for `data`; nothing for an image share that has no image.
std::optional<weibo::WBMessageObject> makeWeiboMessage(const REZuzoviData &data,
                                                       const ShareImage &image);

} // namespace share
