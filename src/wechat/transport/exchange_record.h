#pragma once

#include "wechat/messages.h"

#include <QVariantMap>

#include <memory>

namespace wechat {

inline const QString kApiVersion = QStringLiteral("1.6.2");

/// What a record is. WeChat may send other numbers.
enum class Command : quint64 {
    None = 0,
    MediaMessage = 1010,
    TextMessage = 1020,
    AuthRequest = 1030,
    ShowMessageResponse = 1070,
    GetMessageRequest = 2000,
    SendMessageResponseWithLocale = 2010,
    SendMessageResponse = 2020,
    AuthResponse = 2030,
    LaunchRequest = 2040,
    CreateChatRoomResponse = 2050,
    JoinChatRoomResponse = 2060
};

/// One request or response on its way between the application and WeChat: a flat dictionary in
/// which every value is a text, numbers too, except for the thumbnail and the media data.
///
/// Encoding refuses what breaks a limit, and leaves a record that must not be sent. Decoding
/// trusts WeChat's lengths, and gives nothing for a record of another command or shape.
class AppCommunicateData {
public:
    /// A record to be filled and sent.
    AppCommunicateData() = default;
    /// A record that came. Without "command" it is an empty one.
    explicit AppCommunicateData(const QVariantMap &propertyList);

    /// These three are written when the record is filled, so set them first.
    Text conversationAccount;
    bool returnFromApp = false;
    int result = 1;

    /// The media data of a record that came, or that travels beside the dictionary before system
    /// version 7.
    Bytes fileData;

    /// Read from a record that came.
    Scene scene = Scene::Session;
    Text openID;
    Text sdkVer;
    Locale locale;

    Command command() const { return m_command; }
    /// Empty until the record is filled.
    const QVariantMap &propertList() const { return m_values; }

    /// `internal` is the media of a show or launch request, whose own message does not travel.
    bool ReqToData(const BaseReq &request,
                   const std::optional<WXMediaInternalMessage> &internal = {});
    bool RespToData(const BaseResp &response);

    std::unique_ptr<BaseReq> DataToReq() const;
    std::unique_ptr<BaseResp> DataToResp() const;

    /// Starts the dictionary afresh with what every record has. The steps below add to it.
    void initCommonField(Command command);
    /// The same, for a record that is only a command.
    bool MakeCommand(Command command);
    bool MakeTextMessage(const Text &text);
    bool MakeMediaMessage(const std::optional<WXMediaMessage> &message);
    bool MakeLinkObject(const MediaObject &object);
    bool MakeAuthRequest(const SendAuthReq &request);
    bool MakeAuthResp(const SendAuthResp &response);
    /// Checks no limit; false only without a message.
    bool MakeMediaInternalMessage(const std::optional<WXMediaInternalMessage> &message);

    std::optional<WXMediaMessage> mediaMessage() const;
    /// These four do check the limits.
    Text textMessage() const;
    std::optional<WXAuthInternal> authRequest() const;
    std::optional<SendAuthResp> authResp() const;
    std::optional<WXMediaInternalMessage> mediaInternalMessage() const;

private:
    Text text(const QString &key) const;
    bool makeContent(const Content &content);
    void writeLocale(const Locale &source);
    std::optional<WXMediaInternalMessage> flatMedia() const;

    template <typename Request>
    std::unique_ptr<Request> readRequest() const;
    template <typename Response>
    std::unique_ptr<Response> readResponse() const;

    Command m_command = Command::None;
    QVariantMap m_values;
};

} // namespace wechat
