#pragma once

#include "platform/weak.h"
#include "wechat/media.h"

#include <QList>

/// What the application and WeChat ask of each other, and the answers. Tell them apart with
/// `dynamic_cast`. A request that breaks a limit named here is not sent.
namespace wechat {

/// The values of `BaseResp::errCode` that have a meaning here. WeChat may send others.
constexpr int kSuccess = 0;
constexpr int kErrorCommon = -1;
constexpr int kErrorUserCancel = -2;
constexpr int kErrorAuthDeny = -4;

struct BaseReq {
    virtual ~BaseReq() = default;

    /// The caller's own; it does not travel.
    int type = 0;
    Text openID;
};

struct BaseResp {
    virtual ~BaseResp() = default;

    int errCode = kSuccess;
    Text errStr;
    /// The caller's own; it does not travel.
    int type = 0;
};

/// The user's language and country, as WeChat knows them.
struct Locale {
    Text lang;
    Text country;
};

/// A text of 1 to 10240 units when `bText` is set, and a media message otherwise.
struct Content {
    Text text;
    std::optional<WXMediaMessage> message;
    bool bText = false;
};

// Sharing

enum class Scene : int { Session = 0, Timeline = 1, Favorite = 2 };

struct SendMessageToWXReq : BaseReq, Content {
    Scene scene = Scene::Session;
};
struct SendMessageToWXResp : BaseResp, Locale {};

// Logging in

struct SendAuthReq : BaseReq {
    /// Names with commas between them.
    Text scope;
    /// Comes back unchanged in the response.
    Text state;
};
struct SendAuthResp : BaseResp, Locale {
    /// To be exchanged for a token.
    Text code;
    Text state;
};

/// An authorization request as it is read back from a record.
struct WXAuthInternal {
    Text scope;
    Text state;
};

// What WeChat asks of the application

struct GetMessageFromWXReq : BaseReq, Locale {};
struct GetMessageFromWXResp : BaseResp, Content {};

struct ShowMessageFromWXReq : BaseReq, Locale {
    std::optional<WXMediaMessage> message;
};
struct ShowMessageFromWXResp : BaseResp {};

struct LaunchFromWXReq : BaseReq, Locale {
    std::optional<WXMediaMessage> message;
};

// Paying. Every text is required.

struct PayReq : BaseReq {
    Text partnerId;
    Text prepayId;
    Text nonceStr;
    quint32 timeStamp = 0;
    Text package;
    Text sign;
};
struct PayResp : BaseResp {
    Text returnKey;
};

struct HBReq : BaseReq {
    Text nonceStr;
    quint32 timeStamp = 0;
    Text package;
    Text sign;
};
struct HBResp : BaseResp {};

// Opening a screen of WeChat. Names and ids may have 1024 units, and `extMsg` 2048.

struct OpenTempSessionReq : BaseReq {
    Text username;
    Text sessionFrom;
};
struct OpenTempSessionResp : BaseResp {};

struct OpenWebviewReq : BaseReq {
    /// At most 10240.
    Text url;
};
struct OpenWebviewResp : BaseResp {};

struct OpenRankListReq : BaseReq {};
struct OpenRankListResp : BaseResp {};

struct JumpToBizProfileReq : BaseReq {
    Text username;
    Text extMsg;
    int profileType = 0;
};

struct JumpToBizWebviewReq : BaseReq {
    /// WeChat knows only 0.
    int webType = 0;
    Text tousrname;
    Text extMsg;
};

struct WXCardItem {
    Text cardId;
    Text extMsg;
    /// In a response, whether the card was added.
    quint32 cardState = 0;

    bool operator==(const WXCardItem &) const = default;
};
struct AddCardToWXCardPackageReq : BaseReq {
    /// From 1 to 40 cards.
    QList<WXCardItem> cardAry;
};
struct AddCardToWXCardPackageResp : BaseResp {
    QList<WXCardItem> cardAry;
};

struct CreateChatRoomReq : BaseReq {
    Text groupId;
    /// At most 512 each.
    Text chatRoomName;
    Text chatRoomNickName;
    Text extMsg;
};
struct CreateChatRoomResp : BaseResp {
    Text extMsg;
};

struct JoinChatRoomReq : BaseReq {
    Text groupId;
    Text chatRoomNickName;
    Text extMsg;
};
struct JoinChatRoomResp : BaseResp {
    Text extMsg;
};

/// Gets what comes from WeChat, on the main thread.
class WeChatClientDelegate : public platform::WeaklyHeld {
public:
    virtual void onReq(const BaseReq &) {}
    virtual void onResp(const BaseResp &) {}
};

} // namespace wechat
