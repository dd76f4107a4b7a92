#pragma once

#include "qq/legacy/message_objects.h"

namespace qq {

enum class TencentPlatform : qint64 { QQ = 0, QZone = 1 };

/// A request for content from QQ or QZone. It comes only out of an archive. The application fills
/// its message objects and sends them back in a `TencentApiResp`.
class TencentApiReq {
public:
    static std::optional<TencentApiReq> fromArchived(const QVariant &value);
    QVariant archived() const;

    qint64 nMessageType() const { return m_messageType; }
    TencentPlatform nPlatform() const { return m_platform; }
    qint64 nSdkVersion() const { return m_sdkVersion; }
    qint64 nSeq() const { return m_seq; }

    /// Whether every message object keeps its limits.
    bool messageVaild() const;

    MessageObjects arrMessage;
    Text sAppID;
    Text sDescription;

private:
    TencentApiReq() = default;

    qint64 m_messageType = 0;
    TencentPlatform m_platform = TencentPlatform::QQ;
    qint64 m_sdkVersion = 0;
    qint64 m_seq = 0;
};

struct TencentApiResp {
    static TencentApiResp respFromReq(TencentApiReq request) {
        return {.objReq = std::move(request)};
    }

    static std::optional<TencentApiResp> fromArchived(const QVariant &value);
    QVariant archived() const;

    qint64 nRetCode = 0;
    Text sRetMsg;
    std::optional<TencentApiReq> objReq;
};

} // namespace qq
