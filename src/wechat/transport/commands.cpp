#include "wechat/transport/commands.h"

#include "platform/data/json.h"
#include "platform/data/text.h"
#include "platform/data/url_coding.h"
#include "wechat/transport/api_util.h"
#include "wechat/transport/url_arguments.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace wechat {
namespace {

constexpr qsizetype kMaxName = 1024;
constexpr qsizetype kMaxRoomName = 512;
constexpr qsizetype kMaxExtMsg = 2048;
constexpr qsizetype kMaxUrl = 10240;
constexpr qsizetype kMaxCards = 40;

// Commands. WeChat decodes only some of their values, so the others go in as they are.

QString escaped(const Text &value) {
    return wx_stringByEscapingForURLArgument(orEmpty(value));
}

QString ifFilled(const QString &name, const QString &value) {
    return value.isEmpty() ? QString() : "&" + name + "=" + value;
}

QString signature(quint32 timeStamp, const Text &sign) {
    return "&timeStamp=" + QString::number(timeStamp) + "&sign=" + escaped(sign) + "&signType=SHA1";
}

Text commandText(const SendAuthReq &request) {
    if (!isFilled(request.scope))
        return std::nullopt;
    return "auth/?scope=" + escaped(request.scope) + "&state=" + escaped(request.state);
}

Text commandText(const PayReq &request) {
    if (!isFilled(request.package) || !isFilled(request.partnerId) || !isFilled(request.prepayId) ||
        !isFilled(request.sign) || !isFilled(request.nonceStr))
        return std::nullopt;
    return "pay/?nonceStr=" + escaped(request.nonceStr) + "&package=" + escaped(request.package) +
           "&partnerId=" + escaped(request.partnerId) + "&prepayId=" + escaped(request.prepayId) +
           signature(request.timeStamp, request.sign);
}

Text commandText(const HBReq &request) {
    if (!isFilled(request.package) || !isFilled(request.sign) || !isFilled(request.nonceStr))
        return std::nullopt;
    return "hb/?nonceStr=" + escaped(request.nonceStr) + "&package=" + escaped(request.package) +
           signature(request.timeStamp, request.sign);
}

Text commandText(const OpenTempSessionReq &request) {
    if (!fits(request.username, kMaxName))
        return std::nullopt;
    return "opentempsession/?username=" + orEmpty(request.username) +
           "&sessionFrom=" + wx_stringByEscapingForURLArgumentOnly(orEmpty(request.sessionFrom));
}

Text commandText(const OpenWebviewReq &request) {
    if (!fits(request.url, kMaxUrl))
        return std::nullopt;
    return "openwebview/?url=" + wx_stringByEncodeUrl(orEmpty(request.url));
}

Text commandText(const OpenRankListReq &) {
    return "openranklist/";
}

Text commandText(const CreateChatRoomReq &request) {
    if (!isFilledUpTo(request.groupId, kMaxName) || !fits(request.chatRoomName, kMaxRoomName) ||
        !fits(request.chatRoomNickName, kMaxRoomName) || !fits(request.extMsg, kMaxExtMsg))
        return std::nullopt;
    return "createchatroom/?groupid=" + *request.groupId +
           ifFilled("chatroomname", escaped(request.chatRoomName)) +
           ifFilled("chatroomnickname", escaped(request.chatRoomNickName)) +
           ifFilled("extmsg", orEmpty(request.extMsg));
}

Text commandText(const JoinChatRoomReq &request) {
    if (!isFilledUpTo(request.groupId, kMaxName) || !fits(request.chatRoomNickName, kMaxName) ||
        !fits(request.extMsg, kMaxExtMsg))
        return std::nullopt;
    return "joinchatroom/?groupid=" + *request.groupId +
           ifFilled("chatroomnickname", escaped(request.chatRoomNickName)) +
           ifFilled("extmsg", orEmpty(request.extMsg));
}

Text commandText(const JumpToBizProfileReq &request) {
    if (!isFilledUpTo(request.username, kMaxName) || !fits(request.extMsg, kMaxExtMsg))
        return std::nullopt;
    return "openprofile/?username=" + *request.username +
           "&profiletype=" + QString::number(request.profileType) +
           ifFilled("extmsg", orEmpty(request.extMsg));
}

Text commandText(const JumpToBizWebviewReq &request) {
    if (request.webType != 0 || !isFilledUpTo(request.tousrname, kMaxName) ||
        !fits(request.extMsg, kMaxExtMsg))
        return std::nullopt;
    return "jumptobizwebview/?webtype=0&tousername=" + *request.tousrname +
           ifFilled("extmsg", orEmpty(request.extMsg));
}

Text commandText(const AddCardToWXCardPackageReq &request) {
    if (request.cardAry.isEmpty() || request.cardAry.size() > kMaxCards)
        return std::nullopt;
    QJsonObject cards;
    for (qsizetype i = 0; i < request.cardAry.size(); ++i) {
        const WXCardItem &card = request.cardAry[i];
        if (!isFilledUpTo(card.cardId, kMaxName) || !fits(card.extMsg, kMaxExtMsg))
            return std::nullopt;
        cards.insert("id" + QString::number(i), *card.cardId);
        cards.insert("ext" + QString::number(i), orEmpty(card.extMsg));
    }
    const QByteArray json = QJsonDocument(cards).toJson(QJsonDocument::Indented).trimmed();
    return "cardpackage/?" + platform::percentEncodeBytes(json, platform::kLegalInUrl);
}

template <typename Request, typename... Others>
std::optional<UrlCommand> commandAmong(const BaseReq &request, bool endsConversation) {
    if (const auto *match = dynamic_cast<const Request *>(&request))
        return UrlCommand{commandText(*match), endsConversation};
    if constexpr (sizeof...(Others) > 0)
        return commandAmong<Others...>(request, endsConversation);
    return std::nullopt;
}

// Replies

using Params = QMap<QString, QString>;

Text param(const Params &params, const QString &name) {
    return params.contains(name) ? Text(params.value(name)) : std::nullopt;
}

std::unique_ptr<BaseResp> authReply(const Params &params) {
    auto response = std::make_unique<SendAuthResp>();
    const Text code = param(params, "code");
    if (!code)
        response->errCode = kErrorCommon;
    else if (*code == "authdeny")
        response->errCode = kErrorAuthDeny;
    else
        response->code = code;
    response->errStr = param(params, "reason");
    response->state = param(params, "state");
    response->lang = param(params, "lang");
    response->country = param(params, "country");
    return response;
}

template <typename Response>
std::unique_ptr<BaseResp> plainReply(const Params &params) {
    auto response = std::make_unique<Response>();
    response->errCode = intOf(params.value("ret"));
    response->errStr = param(params, "notifyStr");
    if constexpr (std::is_same_v<Response, PayResp>)
        response->returnKey = param(params, "returnKey");
    return response;
}

std::unique_ptr<BaseResp> cardReply(const Params &params) {
    auto response = std::make_unique<AddCardToWXCardPackageResp>();
    response->errCode = intOf(params.value("errCode"));
    response->errStr = param(params, "notifyStr");
    const QString json = orEmpty(platform::percentDecode(params.value("addCardInfo")));
    for (const QVariant &entry : platform::parseJson(json.toUtf8()).value_or(QVariant()).toList()) {
        const QVariantMap fields = entry.toMap();
        const WXCardItem card{platform::textOf(fields.value("card_id")),
                              platform::textOf(fields.value("card_ext")),
                              quint32(intOf(fields.value("is_succ")))};
        if (isFilled(card.cardId))
            response->cardAry.append(card);
    }
    return response;
}

constexpr std::pair<const char *, std::unique_ptr<BaseResp> (*)(const Params &)> kReplies[] = {
    {"pay/", plainReply<PayResp>},
    {"hb/", plainReply<HBResp>},
    {"cardPackage/", cardReply},
    {"opentempsession/", plainReply<OpenTempSessionResp>},
    {"openwebview/", plainReply<OpenWebviewResp>},
    {"openranklist/", plainReply<OpenRankListResp>}};

} // namespace

std::optional<UrlCommand> urlCommandFor(const BaseReq &request) {
    if (dynamic_cast<const SendAuthReq *>(&request) && !WeChatApiUtil::isiOS7plus())
        return std::nullopt;
    if (auto command = commandAmong<SendAuthReq, PayReq, HBReq>(request, true))
        return command;
    return commandAmong<JumpToBizProfileReq, JumpToBizWebviewReq, AddCardToWXCardPackageReq,
                        OpenTempSessionReq, OpenWebviewReq, OpenRankListReq, CreateChatRoomReq,
                        JoinChatRoomReq>(request, false);
}

std::unique_ptr<BaseResp> responseInUrl(const platform::RawUrl &url, const Text &appId) {
    const Params params = parseURLParams(orEmpty(url.query()));
    if (WeChatApiUtil::isAppOpenUrl(url, appId, "oauth"))
        return authReply(params);
    for (const auto &[path, read] : kReplies) {
        if (WeChatApiUtil::isAppOpenUrl(url, appId, path) && url.text() != *appId + "://" + path)
            return read(params);
    }
    return nullptr;
}

} // namespace wechat
