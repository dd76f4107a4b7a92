#pragma once

#include "qq/core/api_response.h"
#include "qq/core/rotation.h"
#include "qq/legacy/api_interface.h"

namespace views {
class ViewController;
}

namespace qq {

class QQOAuth;

/// Who is told how a login ends: one of the first three is called, once.
struct TencentLoginDelegate {
    TencentLoginDelegate() = default;
    TencentLoginDelegate(const TencentLoginDelegate &) = default;
    TencentLoginDelegate(TencentLoginDelegate &&) = default;
    TencentLoginDelegate &operator=(const TencentLoginDelegate &) = default;
    TencentLoginDelegate &operator=(TencentLoginDelegate &&) = default;
    /// A session tells its own login delegates apart from the application's.
    virtual ~TencentLoginDelegate() = default;

    std::function<void()> tencentDidLogin;
    std::function<void(bool cancelled)> tencentDidNotLogin;
    std::function<void()> tencentDidNotNetWork;
    /// May replace the permissions of a login that was started with this as its login delegate.
    std::function<std::optional<QStringList>(const QStringList &permissions,
                                             const QVariantMap &extraParams)>
        getAuthorizedPermissions;
};

/// Why more permissions, or a new token, could not be had.
enum class UpdateFailure { NotLoggedIn = 1, Cancelled = 2, NoNetwork = 3 };

/// What a session tells the application. Set the functions that you need, and keep the delegate in
/// a `std::shared_ptr`: sessions hold it weakly. Any of them may destroy the session.
struct TencentSessionDelegate : TencentLoginDelegate, TencentApiInterfaceDelegate {
    using Answer = std::function<void(const APIResponse &)>;

    /// The orientations that the login page may take.
    RotationAnswers tencentWebViewRotation;

    std::function<void()> tencentDidLogout;

    /// An operation lacks a permission. False drops its answer, for an application that is going to
    /// call `incrAuthWithPermissions`. These two are asked only if `tencentDidUpdate` is set.
    std::function<bool(QQOAuth &, const QStringList &permissions)> tencentNeedPerformIncrAuth;
    std::function<bool(QQOAuth &)> tencentNeedPerformReAuth;
    /// How `incrAuthWithPermissions` and `reauthorizeWithPermissions` end.
    std::function<void(QQOAuth &)> tencentDidUpdate;
    std::function<void(UpdateFailure)> tencentFailedUpdate;

    Answer getUserInfoResponse;
    Answer getListAlbumResponse;
    Answer getListPhotoResponse;
    Answer addShareResponse;
    Answer uploadPicResponse;
    Answer addAlbumResponse;
    Answer addOneBlogResponse;
    Answer checkPageFansResponse;
    Answer addTopicResponse;
    Answer setUserHeadpicResponse;
    Answer getVipInfoResponse;
    Answer getVipRichInfoResponse;
    Answer matchNickTipsResponse;
    Answer getIntimateFriendsResponse;
    Answer sendStoryResponse;
    /// The answer of a dialog that has no function of its own; `message` is the dialog's name.
    std::function<void(const APIResponse &, const QString &message)> responseDidReceived;

    /// The progress of a photo's or a head picture's upload.
    std::function<void(QQOAuth &, qint64 bytes, qint64 total, qint64 expected,
                       const QVariant &userData)>
        didSendBodyData;
    /// The head-picture screen is finished. The controller is null unless the application shows it.
    std::function<void(QQOAuth &, views::ViewController *)> doCloseViewController;
};

using SessionAnswer = TencentSessionDelegate::Answer TencentSessionDelegate::*;

} // namespace qq
