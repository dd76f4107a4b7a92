#include "feedback/model/conversation_store.h"

#include "feedback/model/media_files.h"
#include "platform/data/text.h"
#include "platform/log.h"
#include "platform/storage/files.h"
#include "platform/storage/property_list.h"
#include "platform/storage/user_defaults.h"

namespace feedback {
namespace {

const QString kDefaultsKey = "rudorrt";
const QString kConversationKey = "topicAndReplies";
const QString kNewRepliesKey = "theNewReplies";

QVariantMap readDictionary(const QString &path) {
    return platform::readPropertyList(path, QMetaType::QVariantMap).value_or(QVariant()).toMap();
}

bool writeEntries(const QString &path, const QVariantMap &entries) {
    QVariantMap file = readDictionary(path);
    file.insert(entries);
    const auto written = platform::writePropertyList(path, file);
    if (!written)
        ConversationStore::dataLog("The feedback could not be saved: " +
                                   written.error().description());
    return written.has_value();
}

qint64 timeOf(const Record &record) {
    return platform::integerOf(record.value(kCreatedAt));
}

} // namespace

ConversationStore::ConversationStore() {
    checkRudorDirectory();
    readFeedbackData();
}

QString ConversationStore::feedbackContentPath() {
    return rudorRootDirectory() + "/fb_content.plist";
}

QString ConversationStore::feedbackBaseInfoPath() {
    return rudorRootDirectory() + "/fb_base.plist";
}

void ConversationStore::readFeedbackData() {
    const QVariantMap content = readDictionary(feedbackContentPath());
    if (!platform::valueAs<QVariantList>(content.value(kConversationKey, QVariantList())))
        platform::moveAside(feedbackContentPath());
    // Read again, the file replaces what was held: it is the conversation, and so are the ids.
    topicAndReplies.clear();
    m_seenReplies.clear();
    for (const Record &record : toRecords(content.value(kConversationKey))) {
        // Those of the old formats may have no id.
        if (textAt(record, kReplyId).isEmpty() || see(record))
            topicAndReplies.append(record);
    }
    m_savedNewReplies = theNewReplies = toRecords(content.value(kNewRepliesKey));

    const QVariantMap base = readDictionary(feedbackBaseInfoPath());
    uid = platform::textOf(base.value("uid"));
    uuid = platform::textOf(base.value("uuid"));
    feedbackId = platform::textOf(base.value(kFeedbackId));
    userInformation = platform::valueAs<QVariantMap>(base.value("userInfo"));
    remarkInfo = platform::valueAs<QVariantMap>(base.value("remarkinfo"));
}

bool ConversationStore::saveFeedbackContent() const {
    Records conversation = topicAndReplies;
    if (!m_unanswered.isEmpty()) {
        for (Record &record : conversation) {
            if (m_unanswered.contains(textAt(record, kReplyId)))
                record.insert(kIsFailed, true);
        }
    }
    if (!writeEntries(feedbackContentPath(), {{kConversationKey, toList(conversation)},
                                              {kNewRepliesKey, toList(theNewReplies)}}))
        return false;
    m_savedNewReplies = theNewReplies;
    if (!m_replacedDefaults.isEmpty() && saveFeedbackBaseInfo()) {
        for (const QString &key : std::exchange(m_replacedDefaults, {}))
            platform::UserDefaults::standard().remove(key);
    }
    return true;
}

void ConversationStore::saveInPlaceOf(const QString &defaultsKey) {
    m_replacedDefaults.append(defaultsKey);
    saveFeedbackContent();
}

bool ConversationStore::saveFeedbackBaseInfo() const {
    QVariantMap entries;
    platform::insertIfPresent(entries, "uid", uid);
    platform::insertIfPresent(entries, "uuid", uuid);
    platform::insertIfPresent(entries, kFeedbackId, feedbackId);
    platform::insertIfPresent(entries, "userInfo", userInformation);
    platform::insertIfPresent(entries, "remarkinfo", remarkInfo);
    return writeEntries(feedbackBaseInfoPath(), storable(entries));
}

void ConversationStore::dataLog(const QString &message) {
    platform::log(message);
}

void ConversationStore::saveData(const QVariant &value, const QString &key) {
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    QVariantMap values = defaults.value(kDefaultsKey).toMap();
    values.insert(key, value);
    defaults.set(kDefaultsKey, values);
}

QVariant ConversationStore::getDataForKey(const QString &key) {
    return platform::UserDefaults::standard().value(kDefaultsKey).toMap().value(key);
}

void ConversationStore::setUserInformation(const QVariantMap &information) {
    userInformation = information;
    auto contact = platform::valueAs<QVariantMap>(information.value(kContact));
    if (!contact)
        return;
    for (const QString &kind : kContactKinds) {
        if (platform::isNumber(contact->value(kind)))
            contact->insert(kind, textAt(*contact, kind));
    }
    userInformation->insert(kContact, *contact);
}

void ConversationStore::awaitAnswer(const QString &replyId) {
    m_unanswered.insert(replyId);
}

void ConversationStore::answered(const QString &replyId) {
    m_unanswered.remove(replyId);
}

bool ConversationStore::see(const Record &record) {
    const qsizetype before = m_seenReplies.size();
    m_seenReplies.insert(textAt(record, kReplyId));
    return m_seenReplies.size() > before;
}

void ConversationStore::mergeReplies(const Records &replies) {
    // A migration or the host may have added records since the file was read.
    for (const Record &record : std::as_const(topicAndReplies))
        see(record);

    theNewReplies.clear();
    for (const Record &entry : replies) {
        if (textAt(entry, kType) != kDevReply || textAt(entry, kReplyId).isEmpty() || !see(entry))
            continue;
        Record reply = storable(entry);
        for (const char *key : {"appkey", "datetime", "feedback_id", "parent", "updated_at"})
            reply.remove(key);
        reply.insert(kIsFailed, false);
        theNewReplies.append(reply);
    }

    if (theNewReplies.isEmpty() && m_savedNewReplies.isEmpty() &&
        std::ranges::is_sorted(std::as_const(topicAndReplies), {}, timeOf))
        return;
    topicAndReplies += theNewReplies;
    std::ranges::stable_sort(topicAndReplies, {}, timeOf);
    saveFeedbackContent();
}

} // namespace feedback
