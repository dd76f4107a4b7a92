#include "weibo/statistics/record_manager.h"

#include "platform/application/bundle.h"
#include "platform/application/lifecycle.h"
#include "platform/log.h"
#include "platform/notifications.h"
#include "platform/settings.h"
#include "platform/storage/user_defaults.h"
#include "weibo/json/codec.h"
#include "weibo/util/files.h"
#include "weibo/weibo_client.h"

namespace weibo {
namespace {

using Manager = WBStatisticsRecordManager;
using Record = WBStatisticsRecord;

const QString kEnabledKey = "WBStatisticsManagerEnabled";
const QString kDebugLogKey = "WBStatisticsManagerDebugLogEnabled";
const QString kChannelKey = "WBStatisticsManagerChannelID";
const QString kVersionKey = "WBStatisticsManagerVersionString";
const QString kFrequencyKey = "WBStatisticsManagerFrquency";
const QString kLastUploadKey = "WBStatisticsManagerLastUploadSuccessTimestamp";

constexpr double kWindow = 24 * 60 * 60;
constexpr double kMinFrequency = 30;
constexpr double kMaxFrequency = 8 * 60 * 60;
constexpr double kDefaultFrequency = 90;
constexpr double kUploadPause = 30;
constexpr double kUploadTimeout = 20;

platform::UserDefaults &defaults() {
    return platform::UserDefaults::standard();
}

void save(const QString &key, const QVariant &value) {
    defaults().set(key, value);
    defaults().synchronize();
}

QString storedOr(const QString &key, const QString &fallback) {
    const QString stored = defaults().text(key).value_or("");
    return stored.isEmpty() ? fallback : stored;
}

bool isValidFrequency(double seconds) {
    return seconds >= kMinFrequency && seconds <= kMaxFrequency;
}

void debugLog(const QString &line) {
    if (Manager::enableDebugLog())
        platform::log(line);
}

QString dateText(double time) {
    return QDateTime::fromSecsSinceEpoch(qint64(time), Qt::UTC)
        .toString("yyyy-MM-dd HH:mm:ss +0000");
}

} // namespace

Manager *WBStatisticsRecordManager::sharedManager() {
    static auto *manager = new Manager;
    return defaults().flag(kEnabledKey) ? manager : nullptr;
}

WBStatisticsRecordManager::WBStatisticsRecordManager() {
    platform::observe(platform::kDidEnterBackground, this,
                      [this](const auto &) { applicationDidEnterBackground(); });
    platform::observe(platform::kWillEnterForeground, this,
                      [this](const auto &) { applicationWillEnterForeground(); });
    platform::observe(kStatisticsFrequencyDidChange, this,
                      [this](const auto &) { uploadFrequencyDidChange(); });
    cleanHistoryUnlessRecord();
    resetTimer();
}

void WBStatisticsRecordManager::cleanHistoryUnlessRecord() {
    m_store.deleteObjectsFromTime(std::numeric_limits<double>::lowest(), platform::now() - kWindow);
}

void WBStatisticsRecordManager::resetTimer() {
    m_uploadTimer.startRepeating(uploadFrequency(), [this] { uploadTimerFired(); });
}

void WBStatisticsRecordManager::startApp() {
    m_queue.post([this] {
        const Record record = Record::recordWithEventID({}, {}, {}, Record::Type::AppStart);
        m_store.addObject(record);
        debugLog(QString("AppStart atTime:'%1'").arg(dateText(record.time)));
        uploadOnQueue();
    });
}

void WBStatisticsRecordManager::endApp() {
    m_queue.post([this] {
        const Record record = Record::recordWithEventID({}, {}, {}, Record::Type::AppEnd);
        m_store.addObject(record);
        // The store's own flush for this move is already past, and there may be no other.
        m_store.flushBuffers();
        debugLog(QString("AppEnd atTime:'%1'").arg(dateText(record.time)));
    });
}

void WBStatisticsRecordManager::beginLogPageView(const QString &page) {
    m_queue.post([this, page] {
        m_openPageViews.insert(page,
                               Record::recordWithEventID({}, page, {}, Record::Type::PageView));
        debugLog(QString("Begin PageView:'%1' atTime:'%2'").arg(page, dateText(platform::now())));
    });
}

void WBStatisticsRecordManager::endLogPageView(const QString &page) {
    m_queue.post([this, page] {
        const double now = platform::now();
        const bool wasOpen = m_openPageViews.contains(page);
        Record record = m_openPageViews.take(page);
        if (wasOpen) {
            record.duration = now - record.time;
            m_store.addObject(record);
        }
        debugLog(QString("End PageView:'%1', atTime:'%2', Duration:'%3'")
                     .arg(page, dateText(now), QString::number(record.duration, 'f', 6)));
    });
}

void WBStatisticsRecordManager::event(const QString &eventID, const Text &page,
                                      const std::optional<QVariantMap> &userInfo) {
    m_queue.post([=, this] {
        const Record record =
            Record::recordWithEventID(eventID, page, userInfo, Record::Type::Event);
        m_store.addObject(record);
        debugLog(QString("Event:'%1', inPageView:'%2', atTime:'%3', withUserInfo:'%4'")
                     .arg(eventID, page.value_or("(null)"), dateText(record.time),
                          userInfo ? parameterText(*userInfo) : "(null)"));
    });
}

void WBStatisticsRecordManager::upload() {
    m_queue.post([this] { uploadOnQueue(); });
}

void WBStatisticsRecordManager::uploadOnQueue() {
    const double now = platform::now();
    if (m_uploading || !canUpload(now))
        return;
    m_uploading = true;
    const auto send = [this, now](const Records &records) {
        postLogsToServerWithRecords(records, [this, now, records](bool acknowledged) {
            if (acknowledged) {
                save(kLastUploadKey, now);
                // Not by time: a page view that ended meanwhile is dated before `now` too.
                m_store.deleteObjects(records);
            }
            m_uploading = false;
        });
    };
    m_store.objectsFromTime(now - kWindow, now, [this, send](const Records &records) {
        if (records.isEmpty())
            m_uploading = false;
        else
            m_queue.post([=] { send(records); });
    });
}

void WBStatisticsRecordManager::postLogsToServerWithRecords(const Records &records,
                                                            std::function<void(bool)> done) {
    QVariantMap query;
    platform::insertIfPresent(query, "source", WeiboClient::registeredAppKey());
    const QString body = uploadFormatWithRecords(records, qint64(platform::now()));
    const platform::HttpRequest request{
        .method = "POST",
        .url = serializeURLString(
            platform::serviceAddress("weibo/open_api", "/2/proxy/sdk/statistic.json"), query),
        .headers = {{"Accept-Encoding", "gzip"}, {"Content-Encoding", "gzip"}},
        .body = gzippedData(body.toUtf8()).value_or(""),
        .timeout = kUploadTimeout};
    debugLog("will post log," + request.url);
    platform::sendHttp(request, nullptr, [done](const auto &response) {
        // Qt leaves a reply packed when the request names an encoding itself.
        const QByteArray sent = response ? response->body : QByteArray();
        const QByteArray reply = gunzippedData(sent).value_or(sent);
        debugLog("did receive response," + QString::fromUtf8(reply));
        done(stringForKey(variantFromJSONData(reply).toMap(), "result") == "OK");
    });
}

bool WBStatisticsRecordManager::canUpload(double time) {
    if (time - lastUploadSuccessTimestamp() > kUploadPause)
        return true;
    platform::log(
        "Cannot do the upload process, the time from last uploadTime is not above 30 seconds!");
    return false;
}

double WBStatisticsRecordManager::lastUploadSuccessTimestamp() {
    return defaults().number(kLastUploadKey);
}

bool WBStatisticsRecordManager::enableDebugLog() {
    return defaults().flag(kDebugLogKey);
}

QString WBStatisticsRecordManager::channelID() {
    return storedOr(kChannelKey, "AppStore");
}

QString WBStatisticsRecordManager::versionString() {
    return storedOr(kVersionKey, platform::mainBundle().shortVersion);
}

double WBStatisticsRecordManager::uploadFrequency() {
    const double stored = defaults().number(kFrequencyKey);
    return isValidFrequency(stored) ? stored : kDefaultFrequency;
}

QString WBStatisticsRecordManager::uploadFormatWithRecords(const Records &records,
                                                           qint64 timestamp) {
    QVariantList content;
    for (const Record &record : records) {
        if (const Text text = uploadFormatForRecord(record))
            content.append(*text);
    }
    const QString aid = WeiboClient::getWeiboAid().value_or("");
    const QString appKey = WeiboClient::registeredAppKey().value_or("");
    const QString salt = platform::setting("weibo/statistics_salt");
    QVariantMap body{{"time", timestamp},
                     {"platform", "iOS"},
                     {"content", content},
                     {"length", qint64(content.size())},
                     {"sign", shortSignature(aid + appKey + salt + QString::number(timestamp))}};
    setSafeObject(body, aid, "aid");
    setSafeObject(body, appKey, "appkey");
    setSafeObject(body, platform::mainBundle().identifier, "packagename");
    setSafeObject(body, WeiboClient::hashKey(), "key_hash");
    setSafeObject(body, channelID(), "channel");
    setSafeObject(body, versionString(), "version");
    return JSONStringFromVariant(body).value_or("");
}

Text WBStatisticsRecordManager::uploadFormatForRecord(const Record &record) {
    QVariantMap object{{"type", qint64(record.recordType)}, {"time", qint64(record.time)}};
    setSafeObject(object, record.pageID.value_or(""), "page_id");
    setSafeObject(object, record.eventID.value_or(""), "event_id");
    setSafeObject(object, uploadFormatForRecordUserInfo(record.userInfo.value_or(QVariantMap())),
                  "extend");
    if (record.recordType == Record::Type::PageView)
        object.insert("duration", qint64(record.duration));
    return JSONStringFromVariant(object);
}

QString WBStatisticsRecordManager::uploadFormatForRecordUserInfo(const QVariantMap &userInfo) {
    QStringList pairs;
    for (const auto &[key, value] : userInfo.asKeyValueRange())
        pairs.append(key + ':' + parameterText(value));
    return pairs.join('|');
}

void WeiboClient::setStatisticsEnabled(bool enabled) {
    save(kEnabledKey, enabled);
}

void WeiboClient::setStatisticsLogEnabled(bool enabled) {
    save(kDebugLogKey, enabled);
}

void WeiboClient::setChannelID(const Text &channelID) {
    if (channelID)
        save(kChannelKey, *channelID);
}

void WeiboClient::setVersion(const Text &version) {
    if (version)
        save(kVersionKey, *version);
}

void WeiboClient::setUploadFrequecy(double seconds) {
    if (!isValidFrequency(seconds))
        return platform::log("Can't not be set below 30 seconds or above 8 hours");
    const bool differs = std::abs(seconds - defaults().number(kFrequencyKey)) >= 0.001;
    save(kFrequencyKey, seconds);
    if (differs)
        platform::postNotification(kStatisticsFrequencyDidChange);
}

void WeiboClient::beginLogPageView(const QString &page) {
    if (Manager *manager = Manager::sharedManager())
        manager->beginLogPageView(page);
}

void WeiboClient::endLogPageView(const QString &page) {
    if (Manager *manager = Manager::sharedManager())
        manager->endLogPageView(page);
}

void WeiboClient::event(const QString &eventID, const Text &page,
                        const std::optional<QVariantMap> &userInfo) {
    if (Manager *manager = Manager::sharedManager())
        manager->event(eventID, page, userInfo);
}

void WeiboClient::beginLogEvent(const QString &, const Text &, const std::optional<QVariantMap> &) {
    Manager::sharedManager();
}

void WeiboClient::endLogEvent(const QString &, const Text &, const std::optional<QVariantMap> &) {
    Manager::sharedManager();
}

void WeiboClient::forceUploadRecords() {
    if (Manager *manager = Manager::sharedManager())
        manager->forceUpload();
}

} // namespace weibo
