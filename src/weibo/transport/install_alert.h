#pragma once

#include "weibo/transport/transfer_object.h"

namespace weibo {

struct InstallWeiboAppAlert {
    /// Offers to install or to update the Weibo application, which `object` needs. If the user
    /// declines, a request is answered with `UserCancelInstall`.
    static void alertWithTransferObject(const std::shared_ptr<WBDataTransferObject> &object,
                                        bool isUpdate = false);
};

} // namespace weibo
