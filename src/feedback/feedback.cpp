#include "feedback/feedback.h"

#include "feedback/feedback_util.h"
#include "feedback/model/feedback_data_manager.h"
#include "feedback/model/media_files.h"
#include "feedback/model/migration.h"
#include "feedback/screen/feedback_view_controller.h"
#include "feedback/voice/feedback_opus.h"
#include "platform/application/lifecycle.h"
#include "platform/data/text.h"
#include "platform/notifications.h"
#include "platform/settings.h"
#include "platform/storage/user_defaults.h"

#include <QRegularExpression>

namespace feedback {
namespace {

MaybeError errorOf(const platform::Result<QVariantMap> &result) {
    return result ? std::nullopt : MaybeError(result.error());
}

Records storableRecords(Records records) {
    std::ranges::transform(records, records.begin(), storable);
    return records;
}

} // namespace

Feedback &Feedback::sharedInstance() {
    static auto *instance = new Feedback;
    return *instance;
}

Feedback::Feedback() : m_store(FeedbackDataManager::sharedInstance()) {
    upgradeOldData(m_store);
    if (migrateDataBefore2_3(m_store))
        migrateWavData(m_store);
}

Feedback::~Feedback() = default;

std::optional<platform::RawUrl> Feedback::FAQWebUrl() {
    const QString &key = FeedbackDataManager::sharedInstance().appKey;
    if (key.isEmpty())
        return std::nullopt;
    return platform::RawUrl(
        platform::serviceAddress("feedback/site", "/feedback_sdk_webview/questions.html") +
        "?appkey=" + FeedbackUtil::urlEncode(key));
}

void Feedback::setAppkey(const QString &key) {
    sharedInstance().setAppKey(key);
    sharedInstance().getFeedbackRepliesWithNotification(true);
}

void Feedback::checkWithAppkey(const QString &key) {
    sharedInstance().m_store.appKey = key;
    sharedInstance().getFeedbackRepliesWithNotification(true);
}

void Feedback::setAppKey(const QString &key) {
    takeAppKey(key);
    m_store.checkUid();
    platform::stopObserving(this, platform::kWillResignActive);
    platform::observe(platform::kWillResignActive, this,
                      [this](const auto &) { appWillResignActive(); });
}

void Feedback::appWillResignActive() {
    if (audioMayBeInUse())
        stopRecordAndPlayback();
}

void Feedback::setAppkey(const QString &key, platform::Weak<FeedbackDataDelegate> newDelegate) {
    takeAppKey(key);
    if (newDelegate)
        delegate = newDelegate;
}

void Feedback::takeAppKey(const QString &key) {
    m_store.appKey = key;
    // The service knows the oldest conversations by the application and the device.
    if (m_store.feedbackId && m_store.feedbackId->startsWith("FB"))
        m_store.feedbackId = "FB[" + key + '_' + FeedbackUtil::deviceIDString() + ']';
}

const Records &Feedback::topicAndReplies() const {
    return m_store.topicAndReplies;
}

const Records &Feedback::theNewReplies() const {
    return m_store.theNewReplies;
}

void Feedback::setTopicAndReplies(Records records) {
    m_store.topicAndReplies = storableRecords(std::move(records));
    m_store.saveFeedbackContent();
}

void Feedback::setTheNewReplies(Records records) {
    m_store.theNewReplies = storableRecords(std::move(records));
    m_store.saveFeedbackContent();
}

void Feedback::removeReply(const Record &record) {
    // By its id, since the outcome of its post may have changed the rest.
    const QString id = textAt(record, kReplyId);
    Records &records = m_store.topicAndReplies;
    const auto found = std::ranges::find_if(records, [&](const Record &stored) {
        return id.isEmpty() ? stored == record : textAt(stored, kReplyId) == id;
    });
    if (found == records.end())
        return;
    records.erase(found);
    m_store.saveFeedbackContent();
}

void Feedback::get(Completion done) {
    m_store.fetchFeedbackReply([this, done](const auto &result) {
        if (done)
            done(errorOf(result));
        else if (delegate)
            delegate->getFinishedWithError(errorOf(result));
        if (m_notifies)
            platform::postNotification(kCheckFinishedNotification, this);
    });
}

void Feedback::getFeedbackRepliesWithNotification(bool notifies) {
    m_notifies = notifies;
    get({});
}

void Feedback::post(const std::optional<QVariantMap> &payload, Completion done) {
    if (!payload)
        return refuse(done, 20001, "Error: feedback post payload should not be nil");
    if (payload->contains(kMediaImage))
        return postPicture(payload->value(kMediaImage), done);
    if (done && textAt(*payload, kContent).isEmpty() && !payload->contains(kPicId) &&
        !audioEnabled())
        return refuse(done, 20003, "Feedback Error: content is not exists or too short");

    // The payload may be the very record that is removed here.
    const QVariantMap entries = storable(*payload);
    const QString resentId = textAt(entries, kReplyId);
    m_store.topicAndReplies.removeIf([&](const Record &stored) {
        return resentId.isEmpty() ? stored == entries : textAt(stored, kReplyId) == resentId;
    });
    QVariantMap form = compose(entries);
    m_store.topicAndReplies.append(form);

    // This saves the conversation before anything is sent.
    form.insert("device_uuid", uuid());
    m_store.postFeedbackReply(
        form, [this, done](const auto &result) { reportPost(done, errorOf(result)); });
}

void Feedback::postPicture(const QVariant &image, const Completion &done) {
    const QImage pixels = platform::valueAs<QImage>(image).value_or(QImage());
    if (pixels.isNull())
        return refuse(done, 20002, "Error: image in post content is not A instance of UIImage.");
    handleImageData(pixels, [this, done](const QString &name) {
        post(QVariantMap{{kPicId, name}}, done);
    });
}

Record Feedback::compose(const QVariantMap &payload) {
    const QString name =
        payload.contains(kPicId) ? textAt(payload, kPicId) : FeedbackUtil::uuidString();
    const QString replyId = (m_store.hasFeedbackId() ? 'R' : 'C') + name;
    Record record{{kType, kUserReply},
                  {kCreatedAt, platform::nowMilliseconds()},
                  {kIsFailed, false},
                  {kReplyId, replyId}};
    if (m_store.remarkInfo)
        record.insert(kRemark, storable(*m_store.remarkInfo));
    if (audioEnabled() && m_recorder.audioData) {
        m_recorder.setCurrentReplyId(replyId);
        m_recorder.saveFile();
        m_recorder.audioData.reset();
        record.insert({{kAudio, m_recorder.filePath()}, {kAudioLength, m_recorder.duration()}});
    }
    record.insert(payload);
    return record;
}

void Feedback::reportPost(const Completion &done, const MaybeError &error) {
    if (done)
        done(error);
    else if (delegate)
        delegate->postFinishedWithError(error);
}

void Feedback::refuse(const Completion &done, qint64 code, const QString &text) {
    reportPost(done, feedbackError(kErrorDomain, code, text));
    feedbackLog(text);
}

QImage Feedback::imageByID(const QString &name) const {
    const auto bytes = imageDataWithName(name);
    return bytes ? platform::decodeImage(*bytes) : QImage();
}

QImage Feedback::thumbImageByID(const QString &name) const {
    return thumbImageWithName(name);
}

QString Feedback::uuid() {
    if (!m_store.uuid) {
        m_store.uuid = FeedbackUtil::uuidString();
        m_store.saveFeedbackBaseInfo();
    }
    return *m_store.uuid;
}

QVariantMap Feedback::getUserInfo() const {
    QVariantMap blank;
    for (const QString &kind : kContactKinds)
        blank.insert(kind, QString(""));
    return m_store.userInformation.value_or(QVariantMap{{kContact, blank}});
}

void Feedback::updateUserInfo(const std::optional<QVariantMap> &information, Completion done) {
    if (!information)
        return refuse(done, 30001, "Error: user info should not be nil");
    setUserInformation(*information);
    m_store.checkUid([this, information, done](const MaybeError &error) {
        if (error)
            return reportPost(done, error);
        m_store.updateUserInfo(
            *information, [this, done](const auto &result) { reportPost(done, errorOf(result)); });
    });
}

void Feedback::updateUserInfo(const QVariantMap &information) {
    updateUserInfo(information, {});
}

void Feedback::setUserInformation(const QVariantMap &information) {
    m_store.setUserInformation(information);
    m_store.saveFeedbackBaseInfo();
}

void Feedback::setRemarkInfo(const QVariantMap &remark) {
    m_store.remarkInfo = remark;
    m_store.saveFeedbackBaseInfo();
}

void Feedback::setUid(const QString &uid) {
    m_store.uid = uid;
    m_store.saveFeedbackBaseInfo();
}

void Feedback::setFeedbackId(const QString &feedbackId) {
    m_store.feedbackId = feedbackId;
    m_store.saveFeedbackBaseInfo();
}

bool Feedback::audioEnabled() const {
    return FeedbackOpus::isAudioEnabled();
}

bool Feedback::audioMayBeInUse() const {
    return audioEnabled() && platform::UserDefaults::standard().flag(kAudioAuthRequestedKey);
}

void Feedback::stopRecordAndPlayback() {
    m_recorder.stopPlayback();
    if (delegate)
        delegate->stopRecordAndPlayback();
}

void Feedback::playRecordWithReplyId(const QString &replyId) {
    if (m_recorder.isPlaying() && m_recorder.currentReplyId() == replyId)
        m_recorder.stopPlayback();
    else
        m_recorder.startPlaybackWithReplyId(replyId);
}

void Feedback::makeTagsMap() {
    if (m_tagsMap)
        return;
    m_tagsMap.emplace();
    for (const auto &[tag, keywords] : std::as_const(tagsMapping).asKeyValueRange()) {
        for (const QString &keyword : keywords)
            m_tagsMap->insert(keyword, tag);
    }
}

QStringList Feedback::tagsValues() const {
    return m_tagsMap ? m_tagsMap->keys() : QStringList();
}

QStringList Feedback::extractTags(const QString &text, const QString &pattern) const {
    const QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption);
    QStringList tags;
    if (!m_tagsMap || !expression.isValid())
        return tags;
    for (const QRegularExpressionMatch &match : expression.globalMatch(text)) {
        if (const auto tag = m_tagsMap->find(match.captured()); tag != m_tagsMap->end())
            tags.append(*tag);
    }
    tags.removeDuplicates();
    return tags;
}

} // namespace feedback
