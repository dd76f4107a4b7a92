#include "wechat/transport/app_communicate.h"

#include "platform/data/text.h"
#include "platform/storage/pasteboard.h"
#include "platform/storage/property_list.h"
#include "wechat/transport/api_util.h"

namespace wechat::AppCommunicate {
namespace {

using platform::Pasteboard;
using WeChatApiUtil::isiOS7plus;

const QString kOldText = QStringLiteral("old_text");

Pasteboard dataPasteboard() {
    return isiOS7plus() ? Pasteboard::general() : Pasteboard::named("wechat_data");
}

Pasteboard filePasteboard() {
    return Pasteboard::named("wechat_file");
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

QVariantMap takeRecords() {
    const Pasteboard board = dataPasteboard();
    const Bytes content = board.data(kContentType);
    const auto value = content ? platform::parsePropertyList(*content) : std::nullopt;
    if (!value)
        return {};
    const QVariantMap records = platform::valueAs<QVariantMap>(*value).value_or(QVariantMap());
    // What was read is good even if the pasteboard cannot be written.
    if (const Text text = savedText(records); isiOS7plus() && isFilled(text))
        std::ignore = board.setText(*text);
    else
        std::ignore = board.setData(kContentType, {});
    return records;
}

Bytes takeFileData() {
    const Bytes data = filePasteboard().data(kContentType);
    std::ignore = filePasteboard().setData(kContentType, {});
    return data;
}

} // namespace

bool setAppCommunicateData(const AppCommunicateData &record, const Text &appId) {
    if (!appId)
        return false;
    QVariantMap records;
    if (isiOS7plus()) {
        if (const Text text = copiedText(); isFilled(text))
            records.insert(kOldText, *text);
    } else {
        // The data goes first, so that a record never stands beside that of an earlier one.
        if (!filePasteboard().setData(kContentType, record.fileData.value_or(QByteArray())))
            return false;
        records = dictionaryFromData(dataPasteboard().data(kContentType)).value_or(QVariantMap());
    }
    records.insert(*appId, record.propertList());
    const Bytes content = platform::serializePropertyList(records);
    return content && dataPasteboard().setData(kContentType, *content);
}

std::optional<AppCommunicateData> appCommunicateDataForAppID(const Text &appId) {
    if (!appId)
        return std::nullopt;
    const auto entry = platform::valueAs<QVariantMap>(takeRecords().value(*appId));
    if (!entry)
        return std::nullopt;
    AppCommunicateData record(*entry);
    record.fileData =
        isiOS7plus() ? platform::valueAs<QByteArray>(entry->value("fileData")) : takeFileData();
    return record;
}

void withdrawRecord() {
    if (isiOS7plus())
        takeRecords();
}

} // namespace wechat::AppCommunicate
