#pragma once

#include "platform/error.h"
#include "qq/core/api_response.h"

namespace qq {

enum class OpenSDKError {
    UnsupportedInterface = -2,
    Success = 0,
    Unknown = 1,
    UserCancelled = 2,
    LogInAgain = 3,
    NoPermission = 4,
    Network = 5,
    BadUrl = 6,
    DataParse = 7,
    BadParameters = 8,
    TimedOut = 9,
    Security = 10,
    FileAccess = 11,
    Server = 12,
    Page = 13,
    HeadPictureTooLarge = 65536
};

/// The client's error codes, and how those of the server and the transport map onto them. An error
/// dictionary holds "ret", "msg" and, when there is more to say, "TCErrorExtraInfoKey".
namespace TCErrorUtil {

Text openSDKErrorMsgForErrorCode(OpenSDKError code);
OpenSDKError filterServerCode(qint64 serverCode);
OpenSDKError filterURLErrorCode(qint64 transportCode);

/// A code without a message becomes `Unknown`.
QVariantMap openSDKErrorWithCode(OpenSDKError code, const QVariant &extraInfo = {});
QVariantMap openSDKErrorWithCommonServerCode(qint64 serverCode, const QVariant &extraInfo = {});
QVariantMap openSDKErrorFromOSError(const platform::Error &error);

/// Sets `detailRetCode` and `errorMsg`; `retCode` stays 0.
APIResponse apiResponse(const QVariantMap &error);
APIResponse apiResponseFromErrorCode(OpenSDKError code);
/// Turns the server's "ret" into `detailRetCode` and `errorMsg`.
void apiResponseConvert(APIResponse &response);

} // namespace TCErrorUtil

/// The last error of a login, and of a message to QQ, in this process.
struct TCOError {
    qint64 code = 0;
    Text msg;

    static void setLastOAuthError(int code, const QString &msg);
    static void setLastQQApiError(int code, const QString &msg);
    static Text getLastOAuthError();
    static Text getLastQQApiError();
};

} // namespace qq
