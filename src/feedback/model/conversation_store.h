#pragma once

#include "feedback/model/record.h"

#include <QSet>

namespace feedback {

/// The one conversation and what identifies it, kept in two property lists. Whoever changes a
/// member saves the file that it belongs to. Main thread.
class ConversationStore {
public:
    /// Reads both files. A damaged one is moved aside; of records with one id the first stays.
    ConversationStore();

    static QString feedbackContentPath();
    static QString feedbackBaseInfoPath();

    /// Both leave the file's other entries alone, and so also those whose member is nothing.
    /// A failure is logged.
    bool saveFeedbackContent() const;
    bool saveFeedbackBaseInfo() const;

    /// Saves both files, and then removes `defaultsKey`, whose data the members now hold, from the
    /// user defaults. After a failure each later save of the content tries again: an old form that
    /// stayed would be carried forward once more at the next start, over what was written since.
    void saveInPlaceOf(const QString &defaultsKey);

    /// The client's own dictionary in the user defaults.
    static void saveData(const QVariant &value, const QString &key);
    /// Where the store tells of what went wrong: a lost save must not pass unseen.
    static void dataLog(const QString &message);
    static QVariant getDataForKey(const QString &key);

    /// Whether the service has opened the conversation.
    bool hasFeedbackId() const { return feedbackId && !feedbackId->isEmpty(); }

    /// Stores the information, with the numbers among its contacts as texts. It does not save.
    void setUserInformation(const QVariantMap &information);

    /// Until `answered`, the record with `replyId` is saved as failed: nothing sends it again
    /// after a kill or a crash, so the file must not show it delivered. It does not save.
    void awaitAnswer(const QString &replyId);
    void answered(const QString &replyId);

    /// Takes in those of the service's `replies` that are the developers' and new, sorts the
    /// conversation by time and saves it. They become `theNewReplies`.
    void mergeReplies(const Records &replies);

    /// Not saved.
    QString appKey;

    // The content file.
    Records topicAndReplies;
    Records theNewReplies;

    // The base file.
    std::optional<QString> uid;
    std::optional<QString> uuid;
    std::optional<QString> feedbackId;
    std::optional<QVariantMap> userInformation;
    std::optional<QVariantMap> remarkInfo;

    /// Replaces the conversation and the base information with what their files hold; without
    /// the files they are empty and absent.
    void readFeedbackData();

private:
    /// Enters the record's id among those seen; false if it was there already.
    bool see(const Record &record);

    QSet<QString> m_seenReplies;
    QSet<QString> m_unanswered;
    /// What the file holds, so that a fetch that brings nothing need not write it again.
    mutable Records m_savedNewReplies;
    mutable QStringList m_replacedDefaults;
};

} // namespace feedback
