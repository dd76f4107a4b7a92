#include "feedback/model/migration.h"

#include "feedback/messages.h"
#include "feedback/model/media_files.h"
#include "platform/data/text.h"
#include "platform/storage/files.h"
#include "platform/storage/keyed_archive.h"
#include "platform/storage/user_defaults.h"

#include <QFileInfo>

namespace feedback {
namespace {

using platform::UserDefaults;

const QString kOldListKey = "FeedbackTopicAndReplies";
const QString kOldArchiveKey = "RUdorFeedbackObject";

Record withCreationTime(Record record) {
    if (record.contains(kCreatedAt))
        return record;
    const auto date = QDateTime::fromString(textAt(record, "datetime"), "yyyy-MM-dd HH:mm:ss");
    if (record.contains("timestamp"))
        record.insert(kCreatedAt, record.value("timestamp"));
    else if (date.isValid())
        record.insert(kCreatedAt, date.toMSecsSinceEpoch());
    return record;
}

} // namespace

void upgradeOldData(ConversationStore &store) {
    if (UserDefaults::standard().contains(kOldListKey)) {
        Records records = toRecords(UserDefaults::standard().value(kOldListKey));
        std::ranges::transform(records, records.begin(), withCreationTime);
        store.topicAndReplies = records;
        if (store.saveFeedbackContent())
            UserDefaults::standard().remove(kOldListKey);
        if (!records.isEmpty() && records.last().contains(kContact)) {
            store.setUserInformation({{kContact, records.last().value(kContact)}});
            store.saveFeedbackBaseInfo();
        }
    }
    if (store.feedbackId || store.topicAndReplies.isEmpty())
        return;
    store.feedbackId = platform::textOf(store.topicAndReplies.constFirst().value(kFeedbackId));
    if (store.feedbackId)
        store.saveFeedbackBaseInfo();
}

bool migrateDataBefore2_3(ConversationStore &store) {
    const QVariant bytes = UserDefaults::standard().value(kOldArchiveKey);
    if (!bytes.isValid())
        return false;
    const auto old = platform::valueAs<platform::ArchivedObject>(
        platform::unarchive(bytes.toByteArray(), {"Feedback"}).value_or(QVariant()));
    if (!old)
        return false;

    for (const Record &record : toRecords(old->value("topicAndReplies")))
        store.topicAndReplies.append(storable(record));
    if (const auto uid = platform::textOf(old->value("uid")); uid && !uid->isEmpty())
        store.uid = uid;
    if (const auto information = platform::valueAs<QVariantMap>(old->value("userInfo")))
        store.userInformation = information;
    if (const auto feedbackId = platform::textOf(old->value(kFeedbackId)))
        store.feedbackId = feedbackId;
    if (const auto uuid = platform::textOf(old->value("uuid")))
        store.uuid = uuid;
    if (store.saveFeedbackContent() && store.saveFeedbackBaseInfo())
        UserDefaults::standard().remove(kOldArchiveKey);
    return true;
}

void migrateWavData(const ConversationStore &store) {
    for (const Record &record : store.topicAndReplies) {
        const auto path = recordingPath(record);
        if (!path)
            continue;
        const QString copy = recordingsDirectory() + '/' + QFileInfo(*path).fileName();
        if (QFileInfo::exists(copy))
            continue;
        const auto copied = platform::readFile(*path).and_then(
            [&](const QByteArray &bytes) { return platform::writeFile(copy, bytes); });
        if (!copied)
            feedbackLog(copied.error().description());
    }
}

} // namespace feedback
