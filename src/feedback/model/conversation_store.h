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

    /// The client's own dictionary in the user defaults.
    static void saveData(const QVariant &value, const QString &key);
    static QVariant getDataForKey(const QString &key);

    /// Whether the service has opened the conversation.
    bool hasFeedbackId() const { return feedbackId && !feedbackId->isEmpty(); }

    /// Stores the information, with the numbers among its contacts as texts. It does not save.
    void setUserInformation(const QVariantMap &information);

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

private:
    void readFeedbackData();
    /// Enters the record's id among those seen; false if it was there already.
    bool see(const Record &record);

    QSet<QString> m_seenReplies;
    /// What the file holds, so that a fetch that brings nothing need not write it again.
    mutable Records m_savedNewReplies;
};

} // namespace feedback
