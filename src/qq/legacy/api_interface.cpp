#include "qq/legacy/api_interface.h"

#include "platform/application/bundle.h"
#include "qq/core/api_log.h"
#include "qq/core/archiving.h"
#include "qq/core/delegate.h"
#include "qq/core/open_api_utility.h"
#include "qq/core/tc_api_tool.h"

namespace qq {
namespace {

using platform::Pasteboard;
using platform::RawUrl;

constexpr qsizetype kMaxArchiveBytes = 10 << 20;
constexpr char kArchiveKey[] = "object";
// The misspelling is the peers'.
constexpr char kHost[] = "kTecentReqContent";
constexpr char kRequestPath[] = "kTencentReqContent";
constexpr char kResponsePath[] = "kTencentRespContent";
constexpr char kGeneralPasteboardName[] = "@general";

QStringList ownSchemes() {
    return TencentApiUtil::scheme("tencentApiIdentifier").value_or(QStringList());
}

/// `complaint` is logged when the application has no identifier to make the type of.
QString pasteboardType(const QString &complaint) {
    const QString identifier = platform::mainBundle().identifier;
    if (!identifier.isEmpty())
        return TencentApiUtil::md5(identifier);
    QQApiLog("tencentApi error: " + complaint);
    return "kTencentApiPastBoard";
}

/// Invalid when there is nothing readable.
QVariant takeFromPasteboard(const TencentUrlDecoder &url) {
    QQApiLog(url.queryItem.value("kPastboardName"));
    const QString type = url.queryItem.value("kPastboardType");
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

namespace TencentApiInterface {

bool canOpenURL(const RawUrl &url) {
    return ownSchemes().contains(url.scheme()) && url.host() == kHost;
}

bool handleOpenURL(const RawUrl &url, const std::weak_ptr<TencentApiInterfaceDelegate> &delegate) {
    const QVariant object = TencentMessageParse::parseTencentMessage(url);
    const auto request = TencentApiReq::fromArchived(object);
    if (!request) {
        const auto response = TencentApiResp::fromArchived(object);
        if (response)
            tell(delegate, &TencentApiInterfaceDelegate::onTencentResp, *response);
        return object.isValid() && !response;
    }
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
    if (!installIphoneQZone())
        return NotInstalled;
    if (!iphoneQZoneSupportApi())
        return NotSupported;
    const Bytes bytes = TencentMessagePack::messageVaild(response)
                            ? TencentMessagePack::dataWithTencentReqMessage(response)
                            : std::nullopt;
    if (!bytes || bytes->size() > kMaxArchiveBytes)
        return ContentInvalid;

    const auto url = TencentMessagePack::packTencentRespMessage(*bytes, TencentPlatform::QZone);
    return url && QQOpenApiUtility::openURL(*url) ? Success : Failed;
}

bool installIphoneQZone() {
    return QQOpenApiUtility::canOpenURL("mqzone://");
}

bool iphoneQZoneSupportApi() {
    return QQOpenApiUtility::canOpenURL("tencentapi.qzone.reqContent://");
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

} // namespace TencentApiInterface

std::optional<TencentUrlDecoder> TencentUrlDecoder::decoderWithUrl(const RawUrl &url) {
    if (url.text().isEmpty())
        return std::nullopt;
    const QString path = url.path();
    return TencentUrlDecoder{.scheme = url.scheme(),
                             .host = url.host(),
                             .path = path.size() >= 2 ? Text(path.mid(1)) : std::nullopt,
                             .queryItem = splitQuery(url.query().value_or(""), kMessageQuery)};
}

namespace TencentMessagePack {

Bytes dataWithTencentReqMessage(const TencentApiReq &request) {
    return platform::archive(request.archived(), kArchiveKey);
}

Bytes dataWithTencentReqMessage(const TencentApiResp &response) {
    return platform::archive(response.archived(), kArchiveKey);
}

bool messageVaild(const TencentApiReq &request) {
    return request.messageVaild();
}

bool messageVaild(const TencentApiResp &response) {
    return !response.objReq || messageVaild(*response.objReq);
}

std::optional<RawUrl> packTencentRespMessage(const QByteArray &archive, TencentPlatform platform) {
    const QString type = pasteboardType("CFBundleIdentifier没填写");
    if (!Pasteboard::general().setData(type, archive) || platform != TencentPlatform::QZone)
        return std::nullopt;
    return RawUrl(TencentApiUtil::GetURLWithParam(
        QString("tencentapi.qzone.reqContent://") + kHost + '/' + kResponsePath,
        {{"kPastboardName", kGeneralPasteboardName}, {"kPastboardType", type}}));
}

bool packTencentReqMessage(const QByteArray &archive, const QString &) {
    return bool(Pasteboard::general().setData(pasteboardType("CFBundleIdentifier每填写"), archive));
}

} // namespace TencentMessagePack

namespace TencentMessageParse {

QVariant parseTencentMessage(const RawUrl &url) {
    const auto decoded = TencentUrlDecoder::decoderWithUrl(url);
    if (!decoded || !ownSchemes().contains(decoded->scheme) || decoded->host != kHost)
        return {};
    if (decoded->path == kRequestPath)
        return getReqFromUrl(*decoded);
    if (decoded->path == kResponsePath)
        return getRespFromUrl(*decoded);
    return {};
}

QVariant getReqFromUrl(const TencentUrlDecoder &url) {
    return takeFromPasteboard(url);
}

QVariant getRespFromUrl(const TencentUrlDecoder &url) {
    return takeFromPasteboard(url);
}

} // namespace TencentMessageParse

namespace TencentApiUtil {

QString md5(const QString &text) {
    return TcApiTool::md5(text);
}

std::optional<QStringList> scheme(const QString &urlTypeName) {
    for (const platform::UrlType &type : platform::mainBundle().urlTypes) {
        if (type.name == urlTypeName)
            return type.schemes;
    }
    return std::nullopt;
}

QString GetURLWithParam(const QString &url, const Query &params) {
    return qq::GetURLWithParam(url, params);
}

} // namespace TencentApiUtil
} // namespace qq
