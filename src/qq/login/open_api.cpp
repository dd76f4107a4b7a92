#include "qq/login/open_api.h"

#include "platform/application/bundle.h"
#include "platform/application/lifecycle.h"
#include "platform/random.h"
#include "qq/core/api_log.h"
#include "qq/core/archiving.h"
#include "qq/core/delegate.h"
#include "qq/core/errors.h"
#include "qq/core/open_api_utility.h"
#include "qq/core/tc_api_tool.h"
#include "qq/login/qq_oauth.h"

#include <span>

namespace qq::OpenApi {
namespace {

using platform::Pasteboard;
using platform::RawUrl;
using QQOpenApiUtility::canOpenURL;
using Delegate = TencentSessionDelegate;

constexpr char kNamedBoardType[] = "qzappDataType";
constexpr qint64 kDefaultTokenSeconds = 30 * 24 * 3600;

/// Oldest first: each generation brought one of these.
constexpr const char *kQQProbes[] = {
    "mqq://qqapp",    "mqqOpensdkSSoLogin://qqapp", "mqqopensdkapiV2://qzapp",
    "mqqwpa://qzapp", "mqqopensdkapiV3://qzapp",    "wtloginmqq2://qzapp"};
constexpr const char *kQZoneProbes[] = {"mqzone://qzapp", "mqzoneopensdk://qzapp",
                                        "mqzoneopensdkapi://qzapp", "mqzoneopensdkapi19://qzapp",
                                        "mqzoneopensdkapiV2://qzapp"};

constexpr std::pair<const char *, SessionAnswer> kNamedAnswers[] = {
    {"getUserInfo", &Delegate::getUserInfoResponse},
    {"getListAlbum", &Delegate::getListAlbumResponse},
    {"getListPhoto", &Delegate::getListPhotoResponse},
    {"addShare", &Delegate::addShareResponse},
    {"uploadPic", &Delegate::uploadPicResponse},
    {"addAlbum", &Delegate::addAlbumResponse},
    {"addOneBlog", &Delegate::addOneBlogResponse},
    {"checkPageFans", &Delegate::checkPageFansResponse},
    {"addTopic", &Delegate::addTopicResponse},
    {"setUserHeadpic", &Delegate::setUserHeadpicResponse},
    {"getVipInfo", &Delegate::getVipInfoResponse},
    {"getVipRichInfo", &Delegate::getVipRichInfoResponse},
    {"matchNickTips", &Delegate::matchNickTipsResponse},
    {"getIntimateFriends", &Delegate::getIntimateFriendsResponse},
    {"sendStory", &Delegate::sendStoryResponse}};

struct Registry {
    QString scheme;
    std::weak_ptr<Delegate> sessionDelegate;
    QPointer<QQOAuth> session;
    std::weak_ptr<TencentLoginDelegate> pendingLoginDelegate;
    AuthorizeState state = AuthorizeState::Idle;
    /// Where the last request was left: a board's name, or a type on the general board.
    Text pasteboardName;
};

Registry &registry() {
    static auto *registry = new Registry;
    return *registry;
}

int newestOf(std::span<const char *const> probes) {
    int version = int(probes.size());
    while (version > 0 && !canOpenURL(probes[version - 1]))
        --version;
    return version;
}

/// Leaves `request` on a pasteboard and opens ADDRESS/SCHEME/PASTEBOARD`suffix`.
bool handOver(const QString &address, const QString &suffix, bool onGeneralBoard,
              const QVariantMap &request) {
    if (!TcApiTool::isRegistSchemeInfoPlistFile(registry().scheme))
        return false;
    const Text name =
        onGeneralBoard ? saveDictionaryByGeneralPastboard(request) : saveDictionary(request);
    if (!name)
        return false;
    registry().pasteboardName = name;
    const QString url = address + '/' + registry().scheme + '/' + *name + suffix +
                        "?generalpastboard=" + (onGeneralBoard ? '1' : '0');
    if (QQOpenApiUtility::openURL(RawUrl(escaped(url, Escape::Illegal))))
        return true;
    // Nobody will come for it, and a dialog's request holds the token.
    if (onGeneralBoard)
        removePasteboardType(Pasteboard::general(), *name);
    else
        Pasteboard::named(*name).remove();
    return false;
}

bool refuse(const QString &reason) {
    TCOError::setLastOAuthError(0, reason);
    return false;
}

std::optional<QVariantMap> unarchived(const QByteArray &bytes) {
    return platform::valueAs<QVariantMap>(platform::unarchive(bytes).value_or(QVariant()));
}

QDateTime expiryOf(const QVariant &expiresIn) {
    if (!expiresIn.isValid())
        return expiryAfter(kDefaultTokenSeconds);
    const qint64 seconds = platform::integerOf(expiresIn);
    return seconds == 0 ? QDate(4001, 1, 1).startOfDay(Qt::UTC) : expiryAfter(seconds);
}

void processDialogAnswer(const QVariantMap &reply, const QString &name) {
    const Bytes bytes = platform::valueAs<QByteArray>(reply.value("response_data"));
    if (!bytes)
        return;
    const auto response = APIResponse::unarchive(*bytes);
    if (!response) {
        QQApiLog(QString("unarchiveObjectWithData failed:\n%1 bytes").arg(bytes->size()));
        return;
    }
    const auto delegate = registry().sessionDelegate;
    for (const auto &[operation, answer] : kNamedAnswers) {
        if (name.left(1).toLower() + name.mid(1) == operation && tell(delegate, answer, *response))
            return;
    }
    tell(delegate, &Delegate::responseDidReceived, *response, name);
}

bool isReply(const RawUrl &url) {
    return !registry().scheme.isEmpty() && url.scheme() == registry().scheme &&
           url.host() == "qzapp";
}

bool processReply(const RawUrl &url, const QString &type) {
    const QString name = registry().pasteboardName.value_or(getGeneralPastboardNameKey());
    const QString step =
        QString("processMessage(state=%1):").arg(int(platform::applicationState()));
    const bool onGeneralBoard =
        dictionaryByParseUrlFromSeparator(url.text(), "?").value("generalpastboard") == "1";
    const auto found = onGeneralBoard ? getDictionaryFromGeneralPasteBoard(name)
                                      : getDictionaryFromPasteBoard(name);
    if (!found && onGeneralBoard) {
        QQApiLog(step + " access pasteboard(" + name + ") failed");
        return false;
    }
    const QVariantMap reply = found.value_or(QVariantMap{{"user_cancelled", "YES"}});
    QQApiLog(step + "pasteboard(" + name + ") " + reply.keys().join(','));

    if (type == "0")
        processMessage_Auth(reply);
    else if (type == "1")
        processMessage_Share(reply);
    else if (type != QString::number(platform::integerValue(type)))
        processMessage_Other(reply, type);
    return true;
}

} // namespace

bool registerApp(const QString &appId) {
    registry().scheme = loginScheme(appId);
    return true;
}

void registerApp(const QString &appId, const std::weak_ptr<Delegate> &delegate, QQOAuth *session) {
    registerApp(appId);
    registry().sessionDelegate = delegate;
    registry().session = session;
    registry().pendingLoginDelegate = delegate;
}

bool unRegisterApp(const QQOAuth *session) {
    if (registry().session && registry().session != session)
        return false;
    clearParam();
    return true;
}

void unRegisterAppSessionDelegate(const std::weak_ptr<Delegate> &delegate) {
    if (registry().sessionDelegate.lock() == delegate.lock())
        registry().sessionDelegate.reset();
}

void clearParam() {
    registry().session = nullptr;
    registry().sessionDelegate.reset();
    registry().pendingLoginDelegate.reset();
}

AuthorizeState tencentAuhorizeState() {
    return registry().state;
}

void setTencentAuthorizeState(AuthorizeState state) {
    registry().state = state;
}

int qqVersion() {
    return newestOf(kQQProbes);
}

int qzoneVersion() {
    return newestOf(kQZoneProbes);
}

bool isQZoneInstalled() {
    return canOpenURL("mqzoneopensdk://qzapp") || canOpenURL("mqzoneopensdkapi://qzapp");
}

bool isSupportGeneralPastboard() {
    return canOpenURL("mqqopensdkapiV2://");
}

bool isQZoneSupportGeneralPastboard() {
    return canOpenURL("mqzoneopensdkapiV2://");
}

bool canParseURL(const QString &url) {
    return canOpenURL(url);
}

bool authorizeWithPermission(const QStringList &permissions,
                             std::weak_ptr<TencentLoginDelegate> delegate, int firstCall) {
    if (qqVersion() < 2)
        return refuse("qqversion < kQQVersion4_0");
    if (TcApiTool::systemVersion() >= 7 && !isSupportGeneralPastboard())
        return refuse("qqversion not suport opensdkapiV2");

    const QQOAuth *session = registry().session;
    const Text name = TcApiTool::getAppDisplayName();
    const QString identifier = platform::mainBundle().identifier;
    if (!session || !hasContent(session->appId()) || !name || identifier.isEmpty()) {
        QQApiLog(session ? "SDK错误 拉起QQ登录错误, 请检查appid和appname"
                         : "SDK QQOAuth实例需要重新初始化");
        return refuse("authorizeWithPermission failed");
    }

    Query request{{"scope", permissions.join(',')}, {"app_id", *session->appId()},
                  {"client_id", *session->appId()}, {"app_name", *name},
                  {"response_type", "token"},       {"bundleid", identifier}};
    request.insert(TcApiTool::SDKInfo());
    if (firstCall != 1 || !openQQWithCommand(0, {}, toVariantMap(request)))
        return refuse("openQQWithCommand failed");
    registry().pendingLoginDelegate = std::move(delegate);
    return true;
}

bool sendCommandToQZone(const QString &command, const QVariantMap &params) {
    return openQZoneWithCommandStr(command, {}, params);
}

bool shareWithQZoneWithData(const QVariantMap &params) {
    return openQZoneWithCommand(1, {}, params);
}

bool openQZoneWithCommand(quint32 command, const QString &pasteBoardName, const QVariantMap &data) {
    return openQZoneWithCommandStr(QString::number(command), pasteBoardName, data);
}

bool openQZoneWithCommandStr(const QString &command, const QString &, const QVariantMap &data) {
    return qzoneVersion() >= 3 && handOver("mqzoneopensdkapi://qzapp", '/' + command,
                                           isQZoneSupportGeneralPastboard(), data);
}

bool openQZone() {
    return isQZoneInstalled() &&
           QQOpenApiUtility::openURL(RawUrl("mqzoneopensdk://qzapp/" + registry().scheme + '/'));
}

bool canHandleOpenURL(const RawUrl &url) {
    return isReply(url) || (registry().session && registry().session->oldCanhandleOpenURL(url));
}

bool handleOpenURL(const RawUrl &url) {
    if (TencentApiInterface::canOpenURL(url)) {
        QQApiLog("canOpenUrl:url=" + url.withoutSecrets());
        return TencentApiInterface::handleOpenURL(url, registry().sessionDelegate);
    }
    QQApiLog("handleOpenURL:url=" + url.withoutSecrets());
    if (isReply(url))
        return processMessage(url);
    return registry().session && registry().session->handleOpenURL(url);
}

bool processMessage(const RawUrl &url) {
    if (registry().scheme.isEmpty() || url.scheme() != registry().scheme)
        return false;
    if (const QStringList path = pathComponents(url); path.size() == 2)
        return processReply(url, path.last());
    return registry().session && registry().session->handleOpenURL(url);
}

QString getGeneralPastboardNameKey() {
    return "com.tencent." + registry().scheme;
}

Text saveDictionary(const QVariantMap &dictionary, const Text &pasteboardName) {
    const Bytes bytes = platform::archive(dictionary);
    const QString name = pasteboardName.value_or(platform::newUuid());
    if (!bytes || !Pasteboard::named(name).setData(kNamedBoardType, *bytes))
        return std::nullopt;
    return name;
}

Text saveDictionaryByGeneralPastboard(const QVariantMap &dictionary) {
    const Bytes bytes = platform::archive(dictionary);
    const QString type = getGeneralPastboardNameKey();
    if (!bytes || !Pasteboard::general().setData(type, *bytes))
        return std::nullopt;
    return type;
}

std::optional<QVariantMap> getDictionaryFromPasteBoard(const QString &name) {
    const Pasteboard board = Pasteboard::named(name);
    const Bytes bytes = board.data(kNamedBoardType);
    if (!hasContent(bytes))
        return std::nullopt;
    board.remove();
    return unarchived(*bytes);
}

std::optional<QVariantMap> getDictionaryFromGeneralPasteBoard(const QString &type) {
    const Pasteboard board = Pasteboard::general();
    const Bytes bytes = board.data(type);
    if (!hasContent(bytes))
        return std::nullopt;
    if (!board.setData(type, {}))
        QQApiLog("processMessage: clear pasteboard(" + type + ") failed");
    return unarchived(*bytes);
}

bool openQQWithCommand(quint32 command, const QString &, const QVariantMap &data) {
    return command == 0 && qqVersion() >= 2 &&
           handOver("mqqOpensdkSSoLogin://SSoLogin", {}, isSupportGeneralPastboard(), data);
}

void processMessage_Auth(std::optional<QVariantMap> reply) {
    registry().state = AuthorizeState::Idle;
    QQOAuth *session = registry().session;
    if (!reply || !session)
        return;
    const auto delegate = registry().pendingLoginDelegate;
    if (reply->value("user_cancelled") == "YES") {
        tell(delegate, &TencentLoginDelegate::tencentDidNotLogin, true);
        return;
    }

    session->setOpenId(platform::textOf(reply->take("openid")));
    session->setAccessToken(platform::textOf(reply->take("access_token")));
    session->setExpirationDate(expiryOf(reply->take("expires_in")));
    session->setEncryToken(platform::textOf(reply->take("encrytoken")));
    session->passData = *reply;
    if ((session->openId() || session->authMode == AuthMode::ServerSide) && session->accessToken())
        tell(delegate, &TencentLoginDelegate::tencentDidLogin);
    else
        tell(delegate, &TencentLoginDelegate::tencentDidNotLogin, false);
}

void processMessage_Share(const QVariantMap &reply) {
    processDialogAnswer(reply, "SendStory");
}

void processMessage_Other(const QVariantMap &reply, const QString &msgTypeStr) {
    if (!msgTypeStr.isEmpty())
        processDialogAnswer(reply, msgTypeStr);
}

} // namespace qq::OpenApi
