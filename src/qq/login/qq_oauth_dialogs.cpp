#include "qq/login/qq_oauth.h"

#include "platform/views/alert.h"
#include "qq/core/delegate.h"
#include "qq/core/errors.h"
#include "qq/core/tc_api_tool.h"
#include "qq/net/data_report.h"
#include "qq/screens/ui_kit.h"

namespace qq {
namespace {

using Delegate = TencentSessionDelegate;

constexpr int kFirstQZoneWithDialogs = 4;

constexpr char kStory[] = "SendStory";
constexpr char kInvitation[] = "AppInvitation";
constexpr char kChallenge[] = "AppChallenge";
constexpr char kGift[] = "AppGiftRequest";

/// A page's addresses reach us with their host in lower case.
QString dialogName(const QString &host) {
    for (const char *name : {kStory, kInvitation, kChallenge, kGift}) {
        if (sameIgnoringCase(host, name))
            return name;
    }
    return host;
}

std::optional<APIResponse> dialogAnswer(const platform::RawUrl &url) {
    const QMap<QString, OpenSDKError> endings{{"/success", OpenSDKError::Success},
                                              {"/cancel", OpenSDKError::UserCancelled},
                                              {"/fail", OpenSDKError::Server}};
    if (url.host().isEmpty() || !endings.contains(url.path()))
        return std::nullopt;
    APIResponse answer = TCErrorUtil::apiResponseFromErrorCode(endings[url.path()]);
    if (url.path() == "/cancel")
        answer.retCode = APIResponse::kFailed;
    answer.jsonResponse = toVariantMap(splitQuery(url.query().value_or(""), kDialogQuery));
    return answer;
}

} // namespace

bool QQOAuth::sendStory(QVariantMap params, const QStringList &friendList) {
    if (!hasCredentials())
        return false;
    params.remove("userData");
    Query fields = toQuery(params);
    for (const char *key : {"title", "summary", "description"}) {
        if (fields.contains(key))
            fields[key] = fields[key].trimmed();
    }
    if (fields.value("title").isEmpty()) {
        views::showNotice("分享失败", "标题不能为空", "我知道啦");
        return false;
    }

    if (!friendList.isEmpty())
        TCDataReport::reportData(0, ReportAction::StorySent, m_appId, platform::now());
    fields.insert({{"source", "4"}, {"keytype", "21"}, {"receiver", friendList.join(',')}});
    const bool shown = showDialogPage(kStory, "分享", fields);
    TCDataReport::metricsReportApi("story");
    return shown;
}

bool QQOAuth::sendAppInvitationWithDescription(const QString &description, const QString &imageURL,
                                               const QString &source) {
    const QString text = description.trimmed();
    return hasCredentials() &&
           showDialog(kInvitation, "应用邀请",
                      {{"desc", text}, {"picurl", imageURL}, {"source", source}},
                      {{"desc", text}, {"picurl", imageURL}, {"app_custom", source}});
}

bool QQOAuth::sendChallenge(const QString &receiver, const QString &type, const QString &imageURL,
                            const QString &message, const QString &source) {
    if (!hasCredentials())
        return false;
    if (receiver.isEmpty() || (type != "pk" && type != "brag")) {
        views::showNotice("挑战炫耀",
                          R"(参数错误: (receiver.length > 0 && ([type isEqualToString:@"pk"] || )"
                          R"([type isEqualToString:@"brag"])))",
                          "OK");
        return false;
    }
    return showDialog(kChallenge, type == "pk" ? "发送挑战" : "向TA炫耀",
                      {{"receiver", receiver},
                       {"type", type},
                       {"img", imageURL},
                       {"msg", message.trimmed()},
                       {"source", source}},
                      {{"receiver", receiver},
                       {"typeid", type == "pk" ? "53" : "52"},
                       {"picurl", imageURL},
                       {"sendmsg", message.trimmed()},
                       {"app_custom", source}});
}

bool QQOAuth::sendGiftRequest(const GiftRequest &gift) {
    if (!hasCredentials())
        return false;
    const bool asks = gift.type == "request";
    if (!asks && gift.type != "freegift") {
        views::showNotice("请求/赠送礼物",
                          R"(参数错误: (([type isEqualToString:@"request"] || )"
                          R"([type isEqualToString:@"freegift"])))",
                          "OK");
        return false;
    }
    Query page{{"receiver", gift.receiver},
               {"title", gift.title},
               {"exclude", gift.exclude},
               {"specified", gift.specified},
               {"only", QString::number(gift.only)}};
    Query qzone = page;
    page.insert({{"type", gift.type},
                 {"img", gift.imageURL},
                 {"msg", gift.message.trimmed()},
                 {"source", gift.source}});
    qzone.insert({{"typeid", asks ? "50" : "1"},
                  {"picurl", gift.imageURL},
                  {"sendmsg", gift.message.trimmed()},
                  {"app_custom", gift.source}});
    return showDialog(kGift, asks ? "请求礼物" : "赠送礼物", page, qzone);
}

bool QQOAuth::showDialog(const QString &name, const QString &title, Query pageFields,
                         Query qzoneFields) {
    if (OpenApi::qzoneVersion() < kFirstQZoneWithDialogs) {
        pageFields.insert("encrytoken", localEncrytedToken());
        return showDialogPage(name, title, pageFields);
    }
    qzoneFields.insert({{"keytype", "0x80"}, {"platform", "iosqz"}});
    setIfPresent(qzoneFields, "appid", m_appId);
    setIfPresent(qzoneFields, "hopenid", m_openId);
    setIfPresent(qzoneFields, "keystr", m_accessToken);
    return OpenApi::sendCommandToQZone(name, toVariantMap(qzoneFields));
}

bool QQOAuth::showDialogPage(const QString &name, const QString &title, Query fields) {
    fields.insert({{"iface", name}, {"platform", "iosqz"}});
    setIfPresent(fields, "oauth_consumer_key", m_appId);
    setIfPresent(fields, "openid", m_openId);
    setIfPresent(fields, "access_token", m_accessToken);
    m_dialogDelegate = std::make_shared<TCWebViewKitDelegate>(
        TCWebViewKitDelegate{.shouldStartLoad = std::bind_front(&QQOAuth::dialogShouldLoad, this)});
    return uiKit().popWebViewWnd(GetURLWithParam(kLocalPageAddress, fields), title,
                                 m_dialogDelegate);
}

bool QQOAuth::dialogShouldLoad(const platform::RawUrl &url, bool mayCommand) {
    if (url.scheme() != loginScheme(m_appId.value_or("")))
        return true;
    if (!mayCommand)
        return false;
    uiKit().webViewKit()->doClose();

    const auto answer = dialogAnswer(url);
    if (!answer || !answers(m_delegate, &Delegate::responseDidReceived))
        return false;
    const QString name = dialogName(url.host());
    if (name != kStory || !tell(m_delegate, &Delegate::sendStoryResponse, *answer))
        tell(m_delegate, &Delegate::responseDidReceived, *answer, name);
    return false;
}

} // namespace qq
