#pragma once

#include "platform/data/raw_url.h"
#include "share/controller_service.h"

/// Where an application starts a share, and brings the answers.
namespace share::REZuzoviSnsService {

/// Shows the platforms in `shareToSnsNames`, in that order and less the hidden and the unknown
/// ones; with no names, all. The outcome comes to `delegate`.
void presentSnsIconSheetView(views::ViewController *controller, const QString &appKey,
                             const Text &shareText, const ShareImage &shareImage,
                             const QStringList &shareToSnsNames,
                             const std::weak_ptr<REZuzoviUIDelegate> &delegate);

/// Gives the URL to the adapter that waits for one, and returns its answer; false if none waits.
bool handleOpenURL(const platform::RawUrl &url);

} // namespace share::REZuzoviSnsService
