#include "wechat/transport/app_communicate.h"

#include "platform/data/text.h"
#include "platform/storage/property_list.h"
#include "wechat/transport/api_util.h"

namespace wechat::AppCommunicate {
namespace {

using platform::Pasteboard;
using WeChatApiUtil::isiOS7plus;

const QString kOldText = QStringLiteral("old_text");

// Reading needs no board to be made.
Pasteboard filePasteboard() {
    return Pasteboard::named(getFilePasteboardName());
}

Text savedText(const QVariantMap &records) {
    return platform::valueAs<QString>(records.value(kOldText));
}

/// What the user copied, also when an unread record holds it.
Text copiedText() {
    for (const Pasteboard::Item &item : Pasteboard::general().items()) {
        if (const QByteArray text = item.value(Pasteboard::kTextType); !text.isEmpty())
            return QString::fromUtf8(text);
        if (const auto records = dictionaryFromData(item.value(kContentType)))
            return savedText(*records);
    }
    return std::nullopt;
}

std::optional<QVariantMap> takeRecords(const Pasteboard &board, bool restoreText) {
    const Bytes content = board.data(kContentType);
    const auto value = content ? platform::parsePropertyList(*content) : std::nullopt;
    if (!value)
        return std::nullopt;
    const auto records = platform::valueAs<QVariantMap>(*value);
    // What was read is good even if the pasteboard cannot be written.
    if (const Text text = records ? savedText(*records) : Text(); restoreText && isFilled(text))
        std::ignore = board.setText(*text);
    else
        std::ignore = board.setData(kContentType, {});
    return records;
}

std::optional<QVariantMap> entryOf(const std::optional<QVariantMap> &records, const Text &appId) {
    return records && appId ? platform::valueAs<QVariantMap>(records->value(*appId)) : std::nullopt;
}

bool store(const Pasteboard &board, const QVariantMap &records) {
    const Bytes content = platform::serializePropertyList(records);
    return content && board.setData(kContentType, *content);
}

std::optional<Pasteboard> created(const QString &name) {
    const Pasteboard board = Pasteboard::named(name);
    return board.create() ? std::optional(board) : std::nullopt;
}

} // namespace

QString getDataPasteboardName() {
    return QStringLiteral("wechat_data");
}

QString getFilePasteboardName() {
    return QStringLiteral("wechat_file");
}

std::optional<Pasteboard> getDataPasteboard() {
    return created(getDataPasteboardName());
}

std::optional<Pasteboard> getFilePasteboard() {
    return created(getFilePasteboardName());
}

Pasteboard getDataPasteboardForiOS7Plus() {
    return Pasteboard::general();
}

bool setAppCommunicateData(const AppCommunicateData &record, const Text &appId) {
    if (isiOS7plus())
        return setAppCommunicateDataForiOS7Plus(record, appId);
    if (!appId)
        return false;
    // The data goes first, so that a record never stands beside that of an earlier one.
    return setFileData(record.fileData, appId) && setPropertyList(record.propertList(), appId);
}

bool setAppCommunicateDataForiOS7Plus(const AppCommunicateData &record, const Text &appId) {
    return setPropertyListForiOS7Plus(record.propertList(), appId);
}

std::optional<AppCommunicateData> appCommunicateDataForAppID(const Text &appId) {
    if (isiOS7plus())
        return appCommunicateDataForAppIDForiOS7Plus(appId);
    const auto entry = propertyListForAppID(appId);
    if (!entry)
        return std::nullopt;
    AppCommunicateData record(*entry);
    record.fileData = fileDataForAppID(appId);
    return record;
}

std::optional<AppCommunicateData> appCommunicateDataForAppIDForiOS7Plus(const Text &appId) {
    const auto entry = propertyListForAppIDForiOS7Plus(appId);
    if (!entry)
        return std::nullopt;
    AppCommunicateData record(*entry);
    record.fileData = platform::valueAs<QByteArray>(entry->value("fileData"));
    return record;
}

std::optional<QVariantMap> propertyListForAllApp() {
    return takeRecords(Pasteboard::named(getDataPasteboardName()), false);
}

std::optional<QVariantMap> propertyListForAllAppForiOS7Plus() {
    return takeRecords(getDataPasteboardForiOS7Plus(), true);
}

std::optional<QVariantMap> propertyListForAppID(const Text &appId) {
    return appId ? entryOf(propertyListForAllApp(), appId) : std::nullopt;
}

std::optional<QVariantMap> propertyListForAppIDForiOS7Plus(const Text &appId) {
    return appId ? entryOf(propertyListForAllAppForiOS7Plus(), appId) : std::nullopt;
}

bool setPropertyList(const QVariantMap &entry, const Text &appId) {
    if (!appId)
        return false;
    const Pasteboard board = Pasteboard::named(getDataPasteboardName());
    QVariantMap records = dictionaryFromData(board.data(kContentType)).value_or(QVariantMap());
    records.insert(*appId, entry);
    return store(board, records);
}

bool setPropertyListForiOS7Plus(const QVariantMap &entry, const Text &appId) {
    if (!appId)
        return false;
    QVariantMap records{{*appId, entry}};
    if (const Text text = copiedText(); isFilled(text))
        records.insert(kOldText, *text);
    return store(getDataPasteboardForiOS7Plus(), records);
}

bool setFileData(const Bytes &data, const Text &appId) {
    return appId && filePasteboard().setData(kContentType, data.value_or(QByteArray()));
}

Bytes fileDataForAppID(const Text &appId) {
    if (!appId)
        return std::nullopt;
    const Bytes data = filePasteboard().data(kContentType);
    std::ignore = filePasteboard().setData(kContentType, {});
    return data;
}

void withdrawRecord() {
    if (isiOS7plus())
        propertyListForAllAppForiOS7Plus();
}

} // namespace wechat::AppCommunicate
