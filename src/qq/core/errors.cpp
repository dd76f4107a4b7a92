#include "qq/core/errors.h"

#include "platform/data/text.h"
#include "platform/net/http.h"

#include <span>

namespace qq {
namespace {

using enum OpenSDKError;

constexpr std::pair<OpenSDKError, const char *> kMessages[] = {
    {UnsupportedInterface, "不支持的接口"},
    {Success, "操作成功"},
    {Unknown, "未知错误"},
    {UserCancelled, "用户取消"},
    {LogInAgain, "请重新登录"},
    {NoPermission, "应用没有操作权限"},
    {Network, "网络异常或没有网络"},
    {BadUrl, "URL格式或协议错误"},
    {DataParse, "解析数据出错"},
    {BadParameters, "传入参数有误"},
    {TimedOut, "连接超时"},
    {Security, "安全问题"},
    {FileAccess, "文件读写错误"},
    {Server, "服务器端错误"},
    {Page, "页面错误"},
    {HeadPictureTooLarge, "设置头像图片过大, 需要小于(3264 * 2448)"}};

struct CodeRange {
    qint64 first;
    qint64 last;
    OpenSDKError error;
};

constexpr CodeRange kServerCodes[] = {{0, 0, Success},
                                      {100014, 100015, LogInAgain},
                                      {100023, 100027, LogInAgain},
                                      {100030, 100030, LogInAgain},
                                      {100031, 100031, NoPermission}};

constexpr CodeRange kTransportCodes[] = {
    {-1000, -1000, BadUrl},     {-1001, -1001, TimedOut},   {-1002, -1002, BadUrl},
    {-1006, -1003, Network},    {-1007, -1007, Server},     {-1008, -1008, FileAccess},
    {-1009, -1009, Network},    {-1011, -1010, Server},     {-1013, -1012, Security},
    {-1014, -1014, Server},     {-1017, -1015, DataParse},  {-1020, -1018, Network},
    {-1021, -1021, FileAccess}, {-1103, -1100, FileAccess}, {-1206, -1200, Security},
    {-2000, -2000, Security},   {-3007, -3000, FileAccess}};

OpenSDKError lookUp(std::span<const CodeRange> ranges, qint64 code, OpenSDKError otherwise) {
    for (const CodeRange &range : ranges) {
        if (code >= range.first && code <= range.last)
            return range.error;
    }
    return otherwise;
}

TCOError &lastOAuthError() {
    static auto *error = new TCOError;
    return *error;
}

TCOError &lastQQApiError() {
    static auto *error = new TCOError;
    return *error;
}

} // namespace

namespace TCErrorUtil {

Text openSDKErrorMsgForErrorCode(OpenSDKError code) {
    for (const auto &[known, message] : kMessages) {
        if (known == code)
            return message;
    }
    return std::nullopt;
}

OpenSDKError filterServerCode(qint64 serverCode) {
    return lookUp(kServerCodes, serverCode, BadParameters);
}

OpenSDKError filterURLErrorCode(qint64 transportCode) {
    return lookUp(kTransportCodes, transportCode, Unknown);
}

QVariantMap openSDKErrorWithCode(OpenSDKError code, const QVariant &extraInfo) {
    const Text message = openSDKErrorMsgForErrorCode(code);
    if (!message)
        return openSDKErrorWithCode(Unknown, extraInfo);
    QVariantMap error{{"ret", int(code)}, {"msg", *message}};
    if (extraInfo.isValid())
        error.insert("TCErrorExtraInfoKey", extraInfo);
    return error;
}

QVariantMap openSDKErrorWithCommonServerCode(qint64 serverCode, const QVariant &extraInfo) {
    return openSDKErrorWithCode(filterServerCode(serverCode), extraInfo);
}

QVariantMap openSDKErrorFromOSError(const platform::Error &error) {
    const bool ofTransport = error.domain == platform::kUrlErrorDomain;
    return openSDKErrorWithCode(ofTransport ? filterURLErrorCode(error.code) : Unknown,
                                error.userInfo);
}

APIResponse apiResponse(const QVariantMap &error) {
    if (!platform::isNumber(error.value("ret")))
        return apiResponseFromErrorCode(Unknown);
    return {.detailRetCode = int(platform::integerOf(error.value("ret"))),
            .errorMsg = platform::valueAs<QString>(error.value("msg"))};
}

APIResponse apiResponseFromErrorCode(OpenSDKError code) {
    return apiResponse(openSDKErrorWithCode(code));
}

void apiResponseConvert(APIResponse &response) {
    if (const auto serverCode = response.serverCode()) {
        const OpenSDKError code = filterServerCode(*serverCode);
        response.detailRetCode = int(code);
        response.errorMsg = openSDKErrorMsgForErrorCode(code);
    }
}

} // namespace TCErrorUtil

void TCOError::setLastOAuthError(int code, const QString &msg) {
    lastOAuthError() = {code, msg};
}

void TCOError::setLastQQApiError(int code, const QString &msg) {
    lastQQApiError() = {code, msg};
}

Text TCOError::getLastOAuthError() {
    return lastOAuthError().msg;
}

Text TCOError::getLastQQApiError() {
    return lastQQApiError().msg;
}

} // namespace qq
