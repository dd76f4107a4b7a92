#pragma once

#include "qq/core/url_text.h"
#include "qq/share/objects.h"

#include <functional>

/// What the application and `QQShareClient` hand each other.
namespace qq {

struct QQBaseReq {
    enum class Type { GetMessageFromQQ = 0, SendMessageToQQ = 1, ShowMessageFromQQ = 2 };

    virtual ~QQBaseReq() = default;

    Type type = Type::GetMessageFromQQ;
};

/// QQ asks for content. Answer with a `GetMessageFromQQResp`.
struct GetMessageFromQQReq : QQBaseReq {};

/// A share.
struct SendMessageToQQReq : QQBaseReq {
    explicit SendMessageToQQReq(ObjectPointer content) : message(std::move(content)) {
        type = Type::SendMessageToQQ;
    }
    static SendMessageToQQReq reqWithContent(ObjectPointer content) {
        return SendMessageToQQReq(std::move(content));
    }

    ObjectPointer message;
};

/// QQ asks the application to show content.
struct ShowMessageFromQQReq : QQBaseReq {
    explicit ShowMessageFromQQReq(ObjectPointer content) : message(std::move(content)) {
        type = Type::ShowMessageFromQQ;
    }
    static ShowMessageFromQQReq reqWithContent(ObjectPointer content) {
        return ShowMessageFromQQReq(std::move(content));
    }

    ObjectPointer message;
};

struct QQBaseResp {
    enum class Type { ShowMessageFromQQ = 0, GetMessageFromQQ = 1, SendMessageToQQ = 2 };

    virtual ~QQBaseResp() = default;

    Type type = Type::ShowMessageFromQQ;
    /// "0" for success, "-4" when the user gave up, and any other text for a failure.
    Text result;
    Text errorDescription;
    Text extendInfo;
};

struct ShowMessageFromQQResp : QQBaseResp {
    ShowMessageFromQQResp(Text result, Text errorDescription) {
        this->result = std::move(result);
        this->errorDescription = std::move(errorDescription);
    }
    static ShowMessageFromQQResp respWithResult(Text result, Text errorDescription) {
        return {std::move(result), std::move(errorDescription)};
    }
};

struct GetMessageFromQQResp : QQBaseResp {
    explicit GetMessageFromQQResp(ObjectPointer content) : message(std::move(content)) {
        type = Type::GetMessageFromQQ;
    }
    static GetMessageFromQQResp respWithContent(ObjectPointer content) {
        return GetMessageFromQQResp(std::move(content));
    }

    ObjectPointer message;
};

/// How a share ended.
struct SendMessageToQQResp : QQBaseResp {
    explicit SendMessageToQQResp(const QQApiResultObject &outcome) {
        type = Type::SendMessageToQQ;
        result = outcome.error;
        errorDescription = outcome.errorDescription;
        extendInfo = outcome.extendInfo;
    }
    static SendMessageToQQResp respWithResult(Text result, Text errorDescription, Text extendInfo) {
        QQApiResultObject outcome;
        outcome.error = std::move(result);
        outcome.errorDescription = std::move(errorDescription);
        outcome.extendInfo = std::move(extendInfo);
        return SendMessageToQQResp(outcome);
    }
};

/// All are optional.
struct QQShareClientDelegate {
    std::function<void(const QQBaseReq &)> onReq;
    std::function<void(const QQBaseResp &)> onResp;
    /// "YES" or "NO" by QQ number.
    std::function<void(const Query &states)> isOnlineResponse;
};

} // namespace qq
