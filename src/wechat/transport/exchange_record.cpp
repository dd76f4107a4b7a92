#include "wechat/transport/exchange_record.h"

#include "platform/data/text.h"
#include "platform/pictures/picture.h"
#include "wechat/transport/api_util.h"

namespace wechat {
namespace {

using platform::insertIfPresent;

constexpr qsizetype kMaxText = 10240;
constexpr qsizetype kMaxAuthValue = 1024;

constexpr std::pair<const char *, Text WXMediaInternalMessage::*> kMediaTexts[] = {
    {"title", &WXMediaInternalMessage::title},
    {"description", &WXMediaInternalMessage::description},
    {"mediaTagName", &WXMediaInternalMessage::mediaTagName},
    {"messageExt", &WXMediaInternalMessage::messageExt},
    {"messageAction", &WXMediaInternalMessage::messageAction},
    {"mediaUrl", &WXMediaInternalMessage::mediaUrl},
    {"mediaLowBandUrl", &WXMediaInternalMessage::mediaLowBandUrl},
    {"mediaDataUrl", &WXMediaInternalMessage::mediaDataUrl},
    {"mediaLowBandDataUrl", &WXMediaInternalMessage::mediaLowBandDataUrl},
    {"extInfo", &WXMediaInternalMessage::extInfo},
    {"fileExt", &WXMediaInternalMessage::fileExt}};

bool isValidAuthRequest(const Text &scope, const Text &state) {
    return scope && fits(scope, kMaxAuthValue) && fits(state, kMaxAuthValue);
}

} // namespace

AppCommunicateData::AppCommunicateData(const QVariantMap &propertyList) : result(0) {
    if (!propertyList.contains("command"))
        return;
    m_values = propertyList;
    m_command = Command(platform::integerOf(m_values.value("command")));
    conversationAccount = text("account");
    returnFromApp = !m_values.contains("returnFromApp") || text("returnFromApp") == "1";
    result = intOf(m_values.value("result"));
    scene = Scene(intOf(m_values.value("scene")));
    openID = text("openID");
    sdkVer = text("sdkver");
    locale = {text("language"), text("country")};
}

Text AppCommunicateData::text(const QString &key) const {
    return platform::textOf(m_values.value(key));
}

// Encoding

bool AppCommunicateData::ReqToData(const BaseReq &request,
                                   const std::optional<WXMediaInternalMessage> &internal) {
    if (const auto *auth = dynamic_cast<const SendAuthReq *>(&request)) {
        MakeCommand(Command::AuthRequest);
        return MakeAuthRequest(*auth);
    }
    if (const auto *share = dynamic_cast<const SendMessageToWXReq *>(&request)) {
        const bool made = makeContent(*share);
        m_values.insert("scene", QString::number(int(share->scene)));
        insertIfPresent(m_values, "openID", request.openID);
        return made;
    }

    if (dynamic_cast<const GetMessageFromWXReq *>(&request))
        MakeCommand(Command::GetMessageRequest);
    else if (dynamic_cast<const ShowMessageFromWXReq *>(&request))
        MakeCommand(Command::MediaMessage);
    else if (dynamic_cast<const LaunchFromWXReq *>(&request))
        MakeCommand(Command::LaunchRequest);
    else
        return false;
    // A show or launch request's own message does not travel: only what the caller flattened.
    if (m_command != Command::GetMessageRequest)
        MakeMediaInternalMessage(internal);
    insertIfPresent(m_values, "openID", request.openID);
    writeLocale(dynamic_cast<const Locale &>(request));
    return true;
}

bool AppCommunicateData::RespToData(const BaseResp &response) {
    if (const auto *auth = dynamic_cast<const SendAuthResp *>(&response)) {
        MakeCommand(Command::AuthResponse);
        return MakeAuthResp(*auth);
    }
    if (const auto *content = dynamic_cast<const GetMessageFromWXResp *>(&response))
        return makeContent(*content);

    if (dynamic_cast<const ShowMessageFromWXResp *>(&response)) {
        MakeCommand(Command::ShowMessageResponse);
    } else if (const auto *sent = dynamic_cast<const SendMessageToWXResp *>(&response)) {
        MakeCommand(Command::SendMessageResponse);
        writeLocale(*sent);
    } else if (const auto *created = dynamic_cast<const CreateChatRoomResp *>(&response)) {
        MakeCommand(Command::CreateChatRoomResponse);
        insertIfPresent(m_values, "messageExt", created->extMsg);
    } else if (const auto *joined = dynamic_cast<const JoinChatRoomResp *>(&response)) {
        MakeCommand(Command::JoinChatRoomResponse);
        insertIfPresent(m_values, "messageExt", joined->extMsg);
    } else {
        return false;
    }
    return true;
}

bool AppCommunicateData::MakeCommand(Command command) {
    initCommonField(command);
    return true;
}

void AppCommunicateData::initCommonField(Command command) {
    m_command = command;
    m_values = {{"command", QString::number(quint64(command))},
                {"returnFromApp", QString::number(int(returnFromApp))},
                {"result", QString::number(result)},
                {"sdkver", kApiVersion}};
    insertIfPresent(m_values, "account", conversationAccount);
}

bool AppCommunicateData::makeContent(const Content &content) {
    MakeCommand(content.bText ? Command::TextMessage : Command::MediaMessage);
    return content.bText ? MakeTextMessage(content.text) : MakeMediaMessage(content.message);
}

void AppCommunicateData::writeLocale(const Locale &source) {
    insertIfPresent(m_values, "language", source.lang);
    insertIfPresent(m_values, "country", source.country);
}

bool AppCommunicateData::MakeTextMessage(const Text &text) {
    if (!isFilledUpTo(text, kMaxText))
        return false;
    m_values.insert("title", *text);
    return true;
}

bool AppCommunicateData::MakeMediaMessage(const std::optional<WXMediaMessage> &message) {
    if (!message)
        return false;
    const WXMediaInternalMessage flat = flatten(*message);
    if (!flat.isWithinLimits() || (flat.thumbData && !platform::isDecodableImage(*flat.thumbData)))
        return false;
    MakeMediaInternalMessage(flat);
    return true;
}

bool AppCommunicateData::MakeLinkObject(const MediaObject &object) {
    return MakeMediaMessage(WXMediaMessage{.mediaObject = object});
}

bool AppCommunicateData::MakeAuthRequest(const SendAuthReq &request) {
    if (!isValidAuthRequest(request.scope, request.state))
        return false;
    m_values.insert("scope", *request.scope);
    insertIfPresent(m_values, "state", request.state);
    return true;
}

bool AppCommunicateData::MakeAuthResp(const SendAuthResp &response) {
    if (!fits(response.state, kMaxAuthValue))
        return false;
    insertIfPresent(m_values, "state", response.state);
    return true;
}

bool AppCommunicateData::MakeMediaInternalMessage(
    const std::optional<WXMediaInternalMessage> &internal) {
    if (!internal)
        return false;
    const WXMediaInternalMessage &message = *internal;
    if (m_values.isEmpty())
        MakeCommand(Command::MediaMessage);
    for (const auto &[key, field] : kMediaTexts)
        insertIfPresent(m_values, key, message.*field);
    insertIfPresent(m_values, "thumbData", message.thumbData);
    m_values.insert("objectType", QString::number(quint64(message.objectType)));
    if (WeChatApiUtil::isiOS7plus())
        insertIfPresent(m_values, "fileData", message.fileData);
    else
        fileData = message.fileData;
    return true;
}

// Decoding

template <typename Request>
std::unique_ptr<Request> AppCommunicateData::readRequest() const {
    auto request = std::make_unique<Request>();
    request->openID = openID;
    static_cast<Locale &>(*request) = locale;
    if constexpr (requires { request->message; })
        request->message = mediaMessage();
    return request;
}

template <typename Response>
std::unique_ptr<Response> AppCommunicateData::readResponse() const {
    auto response = std::make_unique<Response>();
    response->errCode = result;
    if constexpr (requires { response->extMsg; })
        response->extMsg = text("messageExt");
    return response;
}

std::unique_ptr<BaseReq> AppCommunicateData::DataToReq() const {
    switch (m_command) {
    case Command::LaunchRequest:
        return readRequest<LaunchFromWXReq>();
    case Command::GetMessageRequest:
        return readRequest<GetMessageFromWXReq>();
    case Command::MediaMessage: {
        // WeChat shows every other kind of media itself.
        auto request = readRequest<ShowMessageFromWXReq>();
        if (request->message &&
            std::holds_alternative<WXAppExtendObject>(request->message->mediaObject))
            return request;
        return nullptr;
    }
    default:
        return nullptr;
    }
}

std::unique_ptr<BaseResp> AppCommunicateData::DataToResp() const {
    switch (m_command) {
    case Command::SendMessageResponseWithLocale: {
        auto response = readResponse<SendMessageToWXResp>();
        static_cast<Locale &>(*response) = locale;
        return response;
    }
    case Command::SendMessageResponse:
        return readResponse<SendMessageToWXResp>();
    case Command::AuthResponse:
        return readResponse<SendAuthResp>();
    case Command::CreateChatRoomResponse:
        return readResponse<CreateChatRoomResp>();
    case Command::JoinChatRoomResponse:
        return readResponse<JoinChatRoomResp>();
    default:
        return nullptr;
    }
}

std::optional<WXMediaInternalMessage> AppCommunicateData::flatMedia() const {
    if (m_command != Command::MediaMessage || !m_values.contains("objectType"))
        return std::nullopt;
    WXMediaInternalMessage flat;
    for (const auto &[key, field] : kMediaTexts)
        flat.*field = text(key);
    flat.thumbData = platform::valueAs<QByteArray>(m_values.value("thumbData"));
    flat.objectType = ObjectType(platform::integerOf(m_values.value("objectType")));
    flat.fileData = fileData;
    return flat;
}

std::optional<WXMediaMessage> AppCommunicateData::mediaMessage() const {
    if (m_command == Command::LaunchRequest)
        return WXMediaMessage{.messageExt = text("messageExt"),
                              .messageAction = text("messageAction")};
    const auto flat = flatMedia();
    return flat ? unflatten(*flat) : std::nullopt;
}

std::optional<WXMediaInternalMessage> AppCommunicateData::mediaInternalMessage() const {
    const auto flat = flatMedia();
    return flat && flat->isWithinLimits() ? flat : std::nullopt;
}

Text AppCommunicateData::textMessage() const {
    const Text title = text("title");
    return m_command == Command::TextMessage && fits(title, kMaxText) ? title : std::nullopt;
}

std::optional<WXAuthInternal> AppCommunicateData::authRequest() const {
    const WXAuthInternal request{text("scope"), text("state")};
    if (m_command != Command::AuthRequest || !isValidAuthRequest(request.scope, request.state))
        return std::nullopt;
    return request;
}

std::optional<SendAuthResp> AppCommunicateData::authResp() const {
    SendAuthResp response;
    response.state = text("state");
    if (m_command != Command::AuthResponse || !fits(response.state, kMaxAuthValue))
        return std::nullopt;
    return response;
}

} // namespace wechat
