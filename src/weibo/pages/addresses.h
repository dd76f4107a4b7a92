#pragma once

#include "platform/settings.h"

/// The pages that can leave a login in their cookies.
namespace weibo {

inline QString authorizeAddress() {
    return platform::serviceAddress("weibo/oauth", "/oauth2/authorize");
}

inline QString composerAddress() {
    return platform::serviceAddress("weibo/share_service", "/share/mobilesdk.php");
}

inline QString followAddress() {
    return platform::serviceAddress("weibo/widgets", "/relationship/followsdk.php");
}

inline QString commentsAddress() {
    return platform::serviceAddress("weibo/widgets", "/distribution/socail_comments_sdk.php");
}

} // namespace weibo
