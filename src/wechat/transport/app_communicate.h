#pragma once

#include "wechat/transport/exchange_record.h"

/// Carries records between the application and WeChat, filed under the app id. Main thread.
///
/// From system version 7 a record takes the place of the user's copied text on the general
/// pasteboard, and holds that text until it is read. Before, records share the pasteboard
/// "wechat_data", and the media data of the last one lies on "wechat_file".
namespace wechat::AppCommunicate {

[[nodiscard]] bool setAppCommunicateData(const AppCommunicateData &record, const Text &appId);

/// Reading empties the pasteboard, of other applications' records too, and puts the user's text
/// back. Content that is no property list is left as it is.
std::optional<AppCommunicateData> appCommunicateDataForAppID(const Text &appId);

/// Gives the user's text back when nobody is going to read the record that displaced it.
void withdrawRecord();

} // namespace wechat::AppCommunicate
