#include "qq/legacy/req_mgr.h"

namespace qq {

TencentReqMgr &TencentReqMgr::instance() {
    static auto *manager = new TencentReqMgr;
    return *manager;
}

qint64 TencentReqMgr::seqFromReq(const TencentApiReq &request) {
    if (const auto key = keyOf(request))
        return *key;
    m_requests.emplace(++m_lastKey, request);
    return m_lastKey;
}

void TencentReqMgr::rmReq(const TencentApiReq &request) {
    if (const auto key = keyOf(request))
        rmSeq(*key);
}

std::optional<TencentApiReq> TencentReqMgr::reqFromSeq(qint64 key) const {
    const auto found = m_requests.find(key);
    return found == m_requests.end() ? std::nullopt : std::optional(found->second);
}

std::optional<TencentApiResp> TencentReqMgr::respFromSeq(qint64 key) const {
    const auto request = reqFromSeq(key);
    return request ? std::optional(TencentApiResp::respFromReq(*request)) : std::nullopt;
}

std::optional<MessageObjects> TencentReqMgr::tencentMessageObjFromSeq(qint64 key) const {
    const auto request = reqFromSeq(key);
    return request ? std::optional(request->arrMessage) : std::nullopt;
}

std::optional<MessageObjects> TencentReqMgr::tencentMessageObjFromMessageType(qint64 key,
                                                                              Version type) const {
    if (type == Version::Image)
        return tencentMessageObjFromMessageClass<TencentImageMessageObjV1>(key);
    if (type == Version::Audio)
        return tencentMessageObjFromMessageClass<TencentAudioMessageObjV1>(key);
    return std::nullopt;
}

bool TencentReqMgr::isContainMessageType(qint64 key, Version type) const {
    return hasContent(tencentMessageObjFromMessageType(key, type));
}

std::optional<qint64> TencentReqMgr::keyOf(const TencentApiReq &request) const {
    for (const auto &[key, stored] : m_requests) {
        if (stored.nSeq() == request.nSeq() && stored.nPlatform() == request.nPlatform())
            return key;
    }
    return std::nullopt;
}

} // namespace qq
