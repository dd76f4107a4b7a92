#pragma once

#include "platform/storage/pasteboard.h"
#include "wechat/transport/exchange_record.h"

/// Carries records between the application and WeChat, filed under the app id. Main thread.
///
/// From system version 7 a record takes the place of the user's copied text on the general
/// pasteboard, and holds that text until it is read. Before, records share the pasteboard
/// "wechat_data", and the media data of the last one lies on "wechat_file".
///
/// The forms without "ForiOS7Plus" choose by the system version; the others are the two halves.
namespace wechat::AppCommunicate {

QString getDataPasteboardName();
QString getFilePasteboardName();
/// Created if missing; nothing if it cannot be.
std::optional<platform::Pasteboard> getDataPasteboard();
std::optional<platform::Pasteboard> getFilePasteboard();
platform::Pasteboard getDataPasteboardForiOS7Plus();

[[nodiscard]] bool setAppCommunicateData(const AppCommunicateData &record, const Text &appId);
[[nodiscard]] bool setAppCommunicateDataForiOS7Plus(const AppCommunicateData &record,
                                                    const Text &appId);

/// Reading empties the pasteboard, of other applications' records too, and puts the user's text
/// back. Content that is no property list is left as it is.
std::optional<AppCommunicateData> appCommunicateDataForAppID(const Text &appId);
std::optional<AppCommunicateData> appCommunicateDataForAppIDForiOS7Plus(const Text &appId);

/// The lower steps. Reading the whole dictionary consumes it, as above.
std::optional<QVariantMap> propertyListForAllApp();
std::optional<QVariantMap> propertyListForAllAppForiOS7Plus();
std::optional<QVariantMap> propertyListForAppID(const Text &appId);
std::optional<QVariantMap> propertyListForAppIDForiOS7Plus(const Text &appId);
/// Keeps the other applications' entries on "wechat_data".
[[nodiscard]] bool setPropertyList(const QVariantMap &entry, const Text &appId);
/// Replaces all that the general pasteboard held, saving the user's text beside the entry.
[[nodiscard]] bool setPropertyListForiOS7Plus(const QVariantMap &entry, const Text &appId);
/// Empty data clears "wechat_file"; there is one file for all applications.
[[nodiscard]] bool setFileData(const Bytes &data, const Text &appId);
/// Consumes what "wechat_file" holds.
Bytes fileDataForAppID(const Text &appId);

/// Gives the user's text back when nobody is going to read the record that displaced it.
void withdrawRecord();

} // namespace wechat::AppCommunicate
