#include "qq/legacy/api_interface.h"

#include "platform/bundle.h"
#include "qq/core/api_log.h"
#include "qq/core/archiving.h"
#include "qq/core/delegate.h"
#include "qq/core/open_api_utility.h"
#include "qq/core/tc_api_tool.h"

namespace qq::TencentApiInterface {
namespace {

using platform::Pasteboard;
using platform::RawUrl;

constexpr qsizetype kMaxArchiveBytes = 10 << 20;
constexpr char kArchiveKey[] = "object";
// The misspelling is the peers'.
constexpr char kHost[] = "kTecentReqContent";
constexpr char kRequestPath[] = "/kTencentReqContent";
constexpr char kResponsePath[] = "/kTencentRespContent";
constexpr char kGeneralPasteboardName[] = "@general";

QStringList ownSchemes() {
    for (const platform::UrlType &type : platform::mainBundle().urlTypes) {
        if (type.name == "tencentApiIdentifier")
            return type.schemes;
    }
    return {};
}

/// `complaint` is logged when the application has no identifier to make the type of.
QString pasteboardType(const QString &complaint) {
    const QString identifier = platform::mainBundle().identifier;
    if (!identifier.isEmpty())
        return TcApiTool::md5(identifier);
    QQApiLog("tencentApi error: " + complaint);
    return "kTencentApiPastBoard";
}

/// Invalid when there is nothing readable.
QVariant takeFromPasteboard(const RawUrl &url) {
    const Query query = splitQuery(url.query().value_or(""), kMessageQuery);
    QQApiLog(query.value("kPastboardName"));
    const QString type = query.value("kPastboardType");
    const Bytes bytes = Pasteboard::general().data(type);
    if (!bytes)
        return {};
    removePasteboardType(Pasteboard::general(), type);

    const QStringList classes = TencentBaseMessageObj::classNames() << "TencentApiReq"
                                                                    << "TencentApiResp";
    const auto object = platform::unarchive(*bytes, classes, kArchiveKey,
                                            platform::UnknownClass::ReadAsAcceptedAncestor);
    if (!object)
        QQApiLog("exception 序列化对象的时候出错");
    return object.value_or(QVariant());
}

bool canOpenFor(TencentPlatform platform, const QString &qqScheme, const QString &qzoneScheme) {
    if (platform != TencentPlatform::QQ && platform != TencentPlatform::QZone)
        return false;
    return QQOpenApiUtility::canOpenURL((platform == TencentPlatform::QQ ? qqScheme : qzoneScheme) +
                                        "://");
}

} // namespace

bool canOpenURL(const RawUrl &url) {
    return ownSchemes().contains(url.scheme()) && url.host() == kHost;
}

bool handleOpenURL(const RawUrl &url, const std::weak_ptr<TencentApiInterfaceDelegate> &delegate) {
    if (!canOpenURL(url) || (url.path() != kRequestPath && url.path() != kResponsePath))
        return false;
    const QVariant object = takeFromPasteboard(url);
    const auto request = TencentApiReq::fromArchived(object);
    if (!request)
        return object.isValid() && !TencentApiResp::fromArchived(object);
    if (!ask(true, delegate, &TencentApiInterfaceDelegate::onTencentReq, *request))
        sendRespMessageToTencentApp({.nRetCode = -1, .objReq = request});
    return true;
}

TencentApiRetCode sendRespMessageToTencentApp(const TencentApiResp &response) {
    using enum TencentApiRetCode;
    if (!response.objReq)
        return Invalid;
    if (response.objReq->nPlatform() != TencentPlatform::QZone)
        return Success;
    if (!isTencentAppInstall(TencentPlatform::QZone))
        return NotInstalled;
    if (!isTencentAppSupportTencentApi(TencentPlatform::QZone))
        return NotSupported;
    const Bytes bytes = response.objReq->messageVaild()
                            ? platform::archive(response.archived(), kArchiveKey)
                            : std::nullopt;
    if (!bytes || bytes->size() > kMaxArchiveBytes)
        return ContentInvalid;

    const QString type = pasteboardType("CFBundleIdentifier没填写");
    const RawUrl url(
        GetURLWithParam(QString("tencentapi.qzone.reqContent://") + kHost + kResponsePath,
                        {{"kPastboardName", kGeneralPasteboardName}, {"kPastboardType", type}}));
    return Pasteboard::general().setData(type, *bytes) && QQOpenApiUtility::openURL(url) ? Success
                                                                                         : Failed;
}

bool packTencentReqMessage(const TencentApiReq &request) {
    const Bytes bytes = platform::archive(request.archived(), kArchiveKey);
    return bytes &&
           Pasteboard::general().setData(pasteboardType("CFBundleIdentifier每填写"), *bytes);
}

bool isTencentAppInstall(TencentPlatform platform) {
    return canOpenFor(platform, "mqq", "mqzone");
}

bool isTencentAppSupportTencentApi(TencentPlatform platform) {
    return canOpenFor(platform, "tencentapi.qq.reqContent", "tencentapi.qzone.reqContent");
}

bool openThirdApp(const QString &appId) {
    return QQOpenApiUtility::openURL(RawUrl(loginScheme(appId) + ".content://"));
}

} // namespace qq::TencentApiInterface
