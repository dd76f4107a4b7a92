#pragma once

#include "qq/legacy/api_messages.h"

#include <map>

namespace qq {

/// Keeps requests under numbers, for an application that answers them later. Main thread.
class TencentReqMgr {
public:
    using Version = TencentBaseMessageObj::Version;

    static TencentReqMgr &instance();

    /// The key of the stored request with the same sequence number and platform; else the request
    /// is stored under a key that has never been used.
    qint64 seqFromReq(const TencentApiReq &request);
    qint64 addReq(const TencentApiReq &request) { return seqFromReq(request); }
    void rmReq(const TencentApiReq &request);
    void rmSeq(qint64 key) { m_requests.erase(key); }

    /// Each gives nothing for an unknown key.
    std::optional<TencentApiReq> reqFromSeq(qint64 key) const;
    std::optional<TencentApiResp> respFromSeq(qint64 key) const;
    std::optional<MessageObjects> tencentMessageObjFromSeq(qint64 key) const;

    template <typename T>
    std::optional<MessageObjects> tencentMessageObjFromMessageClass(qint64 key) const {
        auto objects = tencentMessageObjFromSeq(key);
        if (objects)
            objects->removeIf([](const auto &object) { return !dynamic_cast<T *>(object.get()); });
        return objects;
    }
    /// Only images and sounds can be asked for by type.
    std::optional<MessageObjects> tencentMessageObjFromMessageType(qint64 key, Version type) const;

    template <typename T>
    bool isContainMessageClss(qint64 key) const {
        return hasContent(tencentMessageObjFromMessageClass<T>(key));
    }
    bool isContainMessageType(qint64 key, Version type) const;

    /// The stored requests by key.
    const std::map<qint64, TencentApiReq> &arrReq() const { return m_requests; }

private:
    std::optional<qint64> keyOf(const TencentApiReq &request) const;

    std::map<qint64, TencentApiReq> m_requests;
    qint64 m_lastKey = 0;
};

} // namespace qq
