#pragma once

#include "qq/legacy/api_messages.h"

#include <functional>

namespace qq {

struct TencentApiInterfaceDelegate {
    /// False refuses the request, and the asker is told so.
    std::function<bool(const TencentApiReq &)> onTencentReq;
};

enum class TencentApiRetCode {
    /// The response answers no request.
    Invalid = -1,
    Success = 0,
    NotInstalled = 1,
    NotSupported = 2,
    ContentInvalid = 3,
    Failed = 4
};

/// The older exchange with QQ and QZone: an archive on the general pasteboard, and a URL that names
/// its type. Main thread.
namespace TencentApiInterface {

/// Whether the URL is on a scheme of the application's URL type "tencentApiIdentifier" and has this
/// exchange's host.
bool canOpenURL(const platform::RawUrl &url);
/// Takes the archive off the pasteboard and hands a request to the delegate. False for a response,
/// which is dropped, and for what cannot be read.
bool handleOpenURL(const platform::RawUrl &url,
                   const std::weak_ptr<TencentApiInterfaceDelegate> &delegate);

/// Only QZone takes responses: one for QQ succeeds without being sent.
TencentApiRetCode sendRespMessageToTencentApp(const TencentApiResp &response);
/// Leaves a request on the pasteboard. No URL exists that would announce it.
bool packTencentReqMessage(const TencentApiReq &request);

/// Other applications take no responses of this exchange: nothing is sent.
inline TencentApiRetCode sendRespMessaageToThirdApp([[maybe_unused]] const TencentApiResp &response,
                                                    [[maybe_unused]] const QString &appId) {
    return TencentApiRetCode::NotSupported;
}
/// Neither application has an install address to offer.
inline Text getTencentAppInstallUrl([[maybe_unused]] TencentPlatform platform) {
    return std::nullopt;
}
/// The exchange needs no registration: the application's URL type is all that it reads.
inline void registApp([[maybe_unused]] const QString &appId) {}

bool isTencentAppInstall(TencentPlatform platform);
bool isTencentAppSupportTencentApi(TencentPlatform platform);
bool openThirdApp(const QString &appId);

} // namespace TencentApiInterface
} // namespace qq
