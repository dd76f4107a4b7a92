#include "share/sns_service.h"

#include "platform/log.h"
#include "share/icon_sheet.h"
#include "share/sns_handler.h"

namespace share {

void REZuzoviSnsService::presentSnsIconSheetView(
    views::ViewController *controller, const QString &appKey, const Text &shareText,
    const ShareImage &shareImage, const QStringList &shareToSnsNames,
    const std::weak_ptr<REZuzoviUIDelegate> &delegate) {
    if (!controller)
        return platform::log("you must pass the controller !!");
    if (!appKey.isEmpty())
        REZuzoviData::setAppKey(appKey);
    REZuzoviData &data = REZuzoviData::defaultData();
    data.shareText = shareText;
    data.shareImage = shareImage;
    const auto service =
        std::make_shared<REZuzoviControllerService>(REZuzoviControllerService{data, delegate});

    const QStringList &allNames = REZuzoviSnsPlatformManager::sharedInstance().allSnsValuesArray();
    QList<const REZuzoviSnsPlatform *> shown;
    for (const QString &name : shareToSnsNames.isEmpty() ? allNames : shareToSnsNames) {
        const REZuzoviSnsPlatform *platform =
            REZuzoviSnsPlatformManager::getSocialPlatformWithName(name);
        if (platform && !platform->isHidden)
            shown.append(platform);
    }
    new IconSheet(shown,
                  [host = QPointer(controller), service](const REZuzoviSnsPlatform &platform) {
                      if (platform.snsClickHandler)
                          platform.snsClickHandler(host, service);
                  });
    REZuzoviOpAnalytics::postSocialAnalytics(kSheetOperation);
}

bool REZuzoviSnsService::handleOpenURL(const platform::RawUrl &url) {
    return REZuzoviSnsHandler::shareInstance().handleOpenURL(url);
}

} // namespace share
