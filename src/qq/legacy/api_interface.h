#pragma once

#include "qq/core/url_text.h"
#include "qq/legacy/api_messages.h"

#include <functional>

namespace qq {

struct TencentApiInterfaceDelegate {
    /// False refuses the request, and the asker is told so.
    std::function<bool(const TencentApiReq &)> onTencentReq;
    /// A response to a request that the application made.
    std::function<void(const TencentApiResp &)> onTencentResp;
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
/// Takes the archive off the pasteboard and hands a request or a response to the delegate. False
/// for a response, which asks for nothing in return, and for what cannot be read.
bool handleOpenURL(const platform::RawUrl &url,
                   const std::weak_ptr<TencentApiInterfaceDelegate> &delegate);

/// Only QZone takes responses: one for QQ succeeds without being sent.
TencentApiRetCode sendRespMessageToTencentApp(const TencentApiResp &response);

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

bool installIphoneQZone();
bool iphoneQZoneSupportApi();
bool isTencentAppInstall(TencentPlatform platform);
bool isTencentAppSupportTencentApi(TencentPlatform platform);
bool openThirdApp(const QString &appId);

} // namespace TencentApiInterface

/// The parts of a URL of this exchange. The query is not decoded, as its values are raw.
struct TencentUrlDecoder {
    /// Nothing for an empty URL.
    static std::optional<TencentUrlDecoder> decoderWithUrl(const platform::RawUrl &url);

    QString scheme;
    QString host;
    /// Without the leading "/"; nothing for a path of fewer than two characters.
    Text path;
    Query queryItem;
};

/// What goes out: an archive under the key "object", on the general pasteboard.
namespace TencentMessagePack {

Bytes dataWithTencentReqMessage(const TencentApiReq &request);
Bytes dataWithTencentReqMessage(const TencentApiResp &response);
/// Whether every message object keeps its limits; a response's are those of its request.
bool messageVaild(const TencentApiReq &request);
bool messageVaild(const TencentApiResp &response);
/// Leaves the archive on the pasteboard, and gives the URL that announces it: only QZone has one.
std::optional<platform::RawUrl> packTencentRespMessage(const QByteArray &archive,
                                                       TencentPlatform platform);
/// Leaves a request's archive on the pasteboard. No URL exists that would announce it, and the
/// app id is not needed for one.
bool packTencentReqMessage(const QByteArray &archive, const QString &appId);

} // namespace TencentMessagePack

/// What comes in. Each gives the archived request or response, invalid when nothing is readable.
namespace TencentMessageParse {

QVariant parseTencentMessage(const platform::RawUrl &url);
/// Take the archive off the pasteboard that the URL names, readable or not.
QVariant getReqFromUrl(const TencentUrlDecoder &url);
QVariant getRespFromUrl(const TencentUrlDecoder &url);

} // namespace TencentMessageParse

namespace TencentApiUtil {

QString md5(const QString &text);
/// The schemes of the application's URL type of that name; nothing without one.
std::optional<QStringList> scheme(const QString &urlTypeName);
QString GetURLWithParam(const QString &url, const Query &params);

} // namespace TencentApiUtil
} // namespace qq
