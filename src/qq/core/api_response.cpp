#include "qq/core/api_response.h"

#include "qq/core/archiving.h"

namespace qq {

using platform::integerOf;

std::optional<qint64> APIResponse::serverCode() const {
    const QVariant code = jsonResponse.value("ret");
    return platform::isNumber(code) ? std::optional(integerOf(code)) : std::nullopt;
}

std::optional<QByteArray> APIResponse::archive() const {
    return platform::archive(QVariant::fromValue(platform::ArchivedObject{
        .classes = {"APIResponse"},
        .fields = {{"errorMsg", toVariant(errorMsg)},
                   {"jsonResponse", jsonResponse},
                   {"message", toVariant(message)}},
        .scalars = {{"detailRetCode", detailRetCode}, {"retCode", retCode}, {"seq", seq}}}));
}

std::optional<APIResponse> APIResponse::unarchive(const QByteArray &bytes) {
    const auto object = unarchiveObject(bytes, "APIResponse");
    if (!object)
        return std::nullopt;
    return APIResponse{.detailRetCode = int(integerOf(object->value("detailRetCode"))),
                       .retCode = int(integerOf(object->value("retCode"))),
                       .seq = int(integerOf(object->value("seq"))),
                       .errorMsg = platform::valueAs<QString>(object->value("errorMsg")),
                       .jsonResponse = object->value("jsonResponse").toMap(),
                       .message = platform::valueAs<QString>(object->value("message"))};
}

} // namespace qq
