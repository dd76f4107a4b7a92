#include "qq/share/datastore.h"

#include "platform/data/text.h"
#include "qq/core/open_api_utility.h"
#include "qq/share/pasteboards.h"

namespace qq {
namespace {

QString boardName(const char *suffix) {
    return QString("com.tencent.mqq.api.") + suffix;
}

// These names are the datastore's, so the manager always has a board of the right kind for them.

const QQArrayPasteboard &registrations() {
    return *QQPasteboardMgr::getArrayPasteboardByName(boardName("registerAppPlugin"),
                                                      "QQPluginMetadata");
}

const QQArrayPasteboard &adItems() {
    return *QQPasteboardMgr::getArrayPasteboardByName(boardName("aditems"), "QQApiAdItem");
}

const QQObjectPasteboard &apiMessage() {
    return *QQPasteboardMgr::getObjectPasteboardByName(boardName("apiMessage"), "QQApiMessage");
}

const QQObjectPasteboard &largeData() {
    return *QQPasteboardMgr::getObjectPasteboardByName(boardName("apiLargeData"));
}

} // namespace

QQApiDatastore &QQApiDatastore::instance() {
    static auto *store = new QQApiDatastore;
    return *store;
}

bool QQApiDatastore::isQQSupportApiGeneralPastboard() {
    return QQOpenApiUtility::canOpenURL("mqqopensdkapiV2://");
}

bool QQApiDatastore::registerWithMetadata(const QQPluginMetadata &metadata) {
    const QVariantList records = registrations().objectArray().value_or(QVariantList());
    for (qsizetype i = 0; i < records.size(); ++i) {
        const auto record = QQPluginMetadata::fromArchived(records[i]);
        if (!record || record->bundleIdentifier != metadata.bundleIdentifier)
            continue;
        // Every share registers again, and should not wait for the disk to say nothing new.
        return *record == metadata || registrations().replaceObjectAtIndex(i, metadata.archived());
    }
    return registrations().addObject(metadata.archived());
}

bool QQApiDatastore::setAdItemArray(const QList<QQApiAdItem> &items) {
    adItems().clear();
    return std::ranges::all_of(
        items, [](const QQApiAdItem &item) { return adItems().addObject(item.archived()); });
}

QList<QQApiAdItem> QQApiDatastore::getAdItemArray() {
    QList<QQApiAdItem> items;
    for (const QVariant &element : adItems().objectArray().value_or(QVariantList())) {
        if (const auto item = QQApiAdItem::fromArchived(element))
            items.append(*item);
    }
    return items;
}

bool QQApiDatastore::setApiMessage(const QQApiMessage &message) {
    return apiMessage().setObject(message.archived());
}

std::optional<QQApiMessage> QQApiDatastore::getApiMessage() {
    return QQApiMessage::fromArchived(apiMessage().object());
}

void QQApiDatastore::clearApiMessage() {
    apiMessage().clear();
}

bool QQApiDatastore::setApiLargeData(const QVariantMap &data) {
    return isQQSupportApiGeneralPastboard() ? largeData().setObjectByGeneralPastboard(data)
                                            : largeData().setObject(data);
}

std::optional<QVariantMap> QQApiDatastore::getApiLargeData() {
    return platform::valueAs<QVariantMap>(largeData().object());
}

std::optional<QVariantMap> QQApiDatastore::getApiLargeDataByGeneralPastboard() {
    return platform::valueAs<QVariantMap>(largeData().objectFromGeneralPastboard());
}

void QQApiDatastore::clearApiLargeData() {
    largeData().clear();
}

} // namespace qq
