#include "qq/legacy/api_messages.h"

#include "qq/core/archiving.h"

namespace qq {

using platform::ArchivedObject;
using platform::integerOf;

std::optional<TencentApiReq> TencentApiReq::fromArchived(const QVariant &value) {
    const auto archive = archivedObject(value, "TencentApiReq");
    if (!archive)
        return std::nullopt;
    TencentApiReq request;
    request.m_messageType = integerOf(archive->value("nMessageType"));
    request.m_platform = TencentPlatform(integerOf(archive->value("nPlatform")));
    request.m_sdkVersion = integerOf(archive->value("nSdkVersion"));
    request.m_seq = integerOf(archive->value("nSeq"));
    readField(*archive, "sAppID", request.sAppID);
    readField(*archive, "description", request.sDescription);
    for (const QVariant &element : archive->value("arrMessage").toList()) {
        if (auto object = TencentBaseMessageObj::fromArchived(element))
            request.arrMessage.append(std::move(object));
    }
    return request;
}

QVariant TencentApiReq::archived() const {
    QVariantList objects;
    for (const auto &object : arrMessage) {
        if (object)
            objects.append(object->archived());
    }
    return QVariant::fromValue(ArchivedObject{.classes = {"TencentApiReq"},
                                              .fields = {{"arrMessage", objects},
                                                         {"sAppID", toVariant(sAppID)},
                                                         {"description", toVariant(sDescription)}},
                                              .scalars = {{"nMessageType", m_messageType},
                                                          {"nPlatform", qint64(m_platform)},
                                                          {"nSdkVersion", m_sdkVersion},
                                                          {"nSeq", m_seq}}});
}

bool TencentApiReq::messageVaild() const {
    return std::ranges::all_of(arrMessage,
                               [](const auto &object) { return !object || object->isVaild(); });
}

std::optional<TencentApiResp> TencentApiResp::fromArchived(const QVariant &value) {
    const auto archive = archivedObject(value, "TencentApiResp");
    if (!archive)
        return std::nullopt;
    return TencentApiResp{.nRetCode = integerOf(archive->value("nRetCode")),
                          .sRetMsg = platform::valueAs<QString>(archive->value("sRetMsg")),
                          .objReq = TencentApiReq::fromArchived(archive->value("objReq"))};
}

QVariant TencentApiResp::archived() const {
    return QVariant::fromValue(
        ArchivedObject{.classes = {"TencentApiResp"},
                       .fields = {{"sRetMsg", toVariant(sRetMsg)},
                                  {"objReq", objReq ? objReq->archived() : QVariant()}},
                       .scalars = {{"nRetCode", nRetCode}}});
}

} // namespace qq
