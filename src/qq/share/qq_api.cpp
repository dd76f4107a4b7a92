#include "qq/share/qq_api.h"

#include "platform/settings.h"
#include "qq/core/api_log.h"
#include "qq/core/open_api_utility.h"
#include "qq/core/tc_api_tool.h"
#include "qq/net/data_report.h"
#include "qq/screens/web_view_kit.h"
#include "qq/share/datastore.h"
#include "qq/share/limits.h"
#include "qq/share/tasks.h"
#include "qq/share/url_converter.h"
#include "qq/share/web_share.h"

namespace qq::QQApi {
namespace {

using enum QQApiSendResult;
using platform::RawUrl;
using QQOpenApiUtility::canOpenURL;
using QQOpenApiUtility::openURL;

constexpr ShareReport kWebShareReport{.actType = 3, .reportType = 11, .callSource = 2};

ShareReport reportForFlag(quint64 cflag) {
    if (cflag == QQApiObject::kShareToFavourites)
        return {.actType = 28, .reportType = 21, .callSource = 1};
    if (cflag == QQApiObject::kShareToDataLine)
        return {.actType = 28, .reportType = 22, .callSource = 1};
    return {.actType = 3, .reportType = 10, .callSource = 1};
}

void reportShare(const QQApiMessage &message, ShareReport report) {
    cgiShareReportWithMessage(message, report.actType, report.reportType, report.callSource);
}

QQApiSendResult refuse(QQApiSendResult result, const QString &why,
                       std::source_location where = std::source_location::current()) {
    QQApiLog(why, where);
    return result;
}

Url buildUrl(const QQApiMessage &message) {
    Url url = QQApiMessageAndUrlConverter::urlWithMessage(message, true);
    if (!url)
        QQApiLog("param error: illegal object param");
    return url;
}

} // namespace

QQApiSendResult sendMessage_wpaAndGroupChat(const QQApiMessage &message) {
    if (!isQQSupportApiForWPA()) {
        TCDataReport::cgiStatisticReport(1, StatisticKind::Chat);
        return NotInstalled;
    }
    const Url url = buildUrl(message);
    if (!url)
        return ContentInvalid;
    if (!openURL(*url))
        return ApiUnsupported;
    TCDataReport::cgiStatisticReport(0, StatisticKind::Chat);
    return Sent;
}

QQApiSendResult sendMessage_GameConsortiumBindingGroup(const QQApiMessage &message) {
    if (!isQQSupportApiForGameConsortiumBindingGroup()) {
        TCDataReport::cgiStatisticReport(1, StatisticKind::GameGroupBinding);
        return NotInstalled;
    }
    const Url url = buildUrl(message);
    if (!url)
        return ContentInvalid;
    if (!openURL(*url))
        openURL(RawUrl(getQQInstallURL()));
    TCDataReport::cgiStatisticReport(0, StatisticKind::GameGroupBinding);
    return Sent;
}

namespace {

QQApiSendResult sendThroughWebPage(const QQApiMessage &message) {
    if (!buildUrl(message))
        return ContentInvalid;
    reportShare(message, kWebShareReport);
    return QQWebViewKit::instance().openWebQQShare(message);
}

std::optional<QQApiSendResult> refusalByQQ(const QQApiObject *object) {
    if (!isQQInstalled())
        return NotInstalled;
    if (dynamic_cast<const QQApiPayObject *>(object))
        return isQQSupportApiForWallet() ? std::nullopt : std::optional(NotInstalled);
    if (dynamic_cast<const QQApiAddFriendObject *>(object))
        return isQQSupportAddFriend() ? std::nullopt : std::optional(NotInstalled);
    return isQQSupportApi() ? std::nullopt : std::optional(ApiUnsupported);
}

bool isOutgoing(MessageType type) {
    using enum MessageType;
    return type == ShowResponse || type == PickResponse || type == ShareToFriend ||
           type == ShareToQZone || type == ShareToGroupTribe;
}

bool isSendable(const QQApiObject &object) {
    return object.isExactly<QQApiTextObject, QQApiExtendObject, QQApiImageObject, QQApiFileObject,
                            QQApiGroupTribeImageObject, QQApiImageArrayForQZoneObject,
                            QQApiVideoForQZoneObject>() ||
           object.as<QQApiURLObject>() || object.as<QQApiCommonContentObject>() ||
           object.as<QQApiPayObject>() || object.as<QQApiAddFriendObject>();
}

QQApiSendResult sendContent(const std::shared_ptr<QQApiMessage> &message) {
    const QQApiObject &object = *message->object;
    const auto *link = object.as<QQApiURLObject>();
    if (message->type == MessageType::ShareToQZone && !link)
        return refuse(object.as<QQApiTextObject>()    ? QZoneRefusesText
                      : object.as<QQApiImageObject>() ? QZoneRefusesImage
                                                      : NotInstalled,
                      "param error:qzone not support type");
    if (message->type == MessageType::ShareToQZone && !isQQSupportQZoneShare())
        return sendThroughWebPage(*message);
    if (message->type == MessageType::ShareToGroupTribe && !isQQSupportQQGroupTribeShare())
        return NotInstalled;
    if (!isSendable(object))
        return refuse(ContentInvalid, "param error: illegal object type");

    if (link && !checkQQApiURLMessage(*message))
        return ContentInvalid;
    if (link && !message->isAssociatedWithTask && hasContent(link->previewImageURL) &&
        !hasContent(link->previewImageData)) {
        QQApiTask::postOnMainThread(
            std::make_unique<QQApiTaskDownloadURLObjectPreviewData>(message));
        return SendingInBackground;
    }

    const Url url = buildUrl(*message);
    if (!url)
        return ContentInvalid;
    if (!openURL(*url))
        return refuse(Failed, "QQApi: open URL failed at sendMessage");
    reportShare(*message, reportForFlag(object.cflag));
    return Sent;
}

} // namespace

void registerQQConnectAppId(const Text &appId) {
    QQApiDatastore::instance().appId = appId;
}

void registerQQConnectOpenId(const Text &openId) {
    QQApiDatastore::instance().openId = openId;
}

void registerQQUin(const Text &uin) {
    QQApiDatastore::instance().uin = uin;
}

void registerAccessToken(const Text &token) {
    QQApiDatastore::instance().webviewToken = token;
}

bool checkQQApiURLMessage(const QQApiMessage &message) {
    if (!message.object) {
        QQApiLog("param error: object is nil");
        return false;
    }
    return checkHeading(*message.object, message.type) && checkContent(*message.object);
}

std::optional<QQApiMessage> handleOpenURL(const RawUrl &url, const QString &, const QVariant &) {
    return QQApiMessageAndUrlConverter::messageWithUrl(url);
}

void showErrorWithWebView(const QQApiMessage &message) {
    static auto *kit = new TCWebViewKit;
    const bool favourites =
        message.object && message.object->cflag == QQApiObject::kShareToFavourites;
    const QString page = favourites ? "favorite_error.html" : "share_error.html";
    kit->openWithUrl(platform::serviceAddress("qq/error_pages", "/favorite/" + page), "出错提示");
}

void cgiShareReportWithMessage(const QQApiMessage &message, int acttype, int reporttype,
                               int callsource) {
    if (!message.object)
        return;
    const QQApiObject &object = *message.object;
    const int type = object.isExactly<QQApiNewsObject>()    ? 1
                     : object.isExactly<QQApiImageObject>() ? 2
                     : object.isExactly<QQApiAudioObject>() ? 3
                     : object.isExactly<QQApiTextObject>()  ? 5
                                                            : 0;
    if (type != 0)
        TCDataReport::cgiShareReport(
            {.type = type, .actType = acttype, .reportType = reporttype, .callSource = callsource});
}

QList<QQApiAdItem> getAdItemArray() {
    return QQApiDatastore::getAdItemArray();
}

void getQQUinOnlineStatues(const QStringList &uins, std::weak_ptr<QQShareClientDelegate> delegate) {
    QQApiTask::postOnMainThread(
        std::make_unique<QQApiTaskGetQQUinOnlineStatues>(uins, std::move(delegate)));
}

bool isQQInstalled() {
    return canOpenURL("mqq://");
}

bool isQQSupportApi() {
    return canOpenURL("mqqapi://");
}

bool isQQSupportQZoneShare() {
    return canOpenURL("mqqopensdkapiV2://");
}

bool isQQSupportApiForWallet() {
    return canOpenURL("mqqapiwallet://");
}

bool isQQSupportAddFriend() {
    return canOpenURL("mqqopensdkfriend://");
}

bool isQQSupportApiForWPA() {
    return canOpenURL("mqqwpa://");
}

bool isQQSupportApiForGameConsortiumBindingGroup() {
    return canOpenURL("mqqgamebindinggroup://");
}

bool isQQSupportApiForDataLine() {
    return canOpenURL("mqqopensdkdataline://");
}

bool isQQSupportQQGroupTribeShare() {
    return canOpenURL("mqqopensdkgrouptribeshare://");
}

QQApiSendResult sendMessage(const std::shared_ptr<QQApiMessage> &message) {
    requireMainThread();
    const QQApiObject *object = message->object.get();
    if (object) {
        const bool needsDataLine = object->cflag == QQApiObject::kShareToFavourites ||
                                   object->cflag == QQApiObject::kShareToDataLine;
        if (needsDataLine && !isQQSupportApiForDataLine()) {
            showErrorWithWebView(*message);
            return DataLineUnsupported;
        }
        if (object->as<QQApiWPAObject>() || object->as<QQApiGroupChatObject>())
            return sendMessage_wpaAndGroupChat(*message);
        if (object->as<QQApiGameConsortiumBindingGroupObject>())
            return sendMessage_GameConsortiumBindingGroup(*message);
    }

    if (const auto refusal = refusalByQQ(object))
        return *refusal;
    if (!QQApiDatastore::instance().scheme)
        return NotRegistered;
    if (!isOutgoing(message->type))
        return refuse(MessageTypeInvalid, "parame error: illegal message type");
    if (!object)
        return refuse(ContentMissing, "param error: nil object");
    return sendContent(message);
}

bool openQQApp() {
    return openURL(RawUrl("mqq://sourceScheme=" + QQApiDatastore::instance().scheme.value_or("")));
}

QString getQQInstallURL() {
    return platform::serviceAddress("qq/store_page");
}

bool joinGroup(const QString &groupNumber, const QString &key) {
    const QString group =
        groupNumber.isEmpty() ? QString() : "&uin=" + escaped(groupNumber, Escape::Delimiters);
    return openURL(RawUrl("mqqapi://card/show_pslcard?src_type=internal&version=1" + group +
                          "&key=" + escaped(key, Escape::Delimiters) +
                          "&card_type=group&source=external"));
}

} // namespace qq::QQApi
