#include "wechat/metrics/metrics.h"

#include "platform/application/lifecycle.h"
#include "platform/clock.h"
#include "platform/data/json.h"
#include "platform/data/text.h"
#include "platform/notifications.h"
#include "wechat/metrics/config.h"
#include "wechat/metrics/config_holder.h"
#include "wechat/metrics/dispatcher.h"
#include "wechat/metrics/helper.h"
#include "wechat/metrics/session.h"
#include "wechat/metrics/store.h"

#include <QHash>

namespace wechat::metrics::WXMetrics {
namespace {

using Check = Session::Check;

/// Things that have begun and not yet ended. Any thread.
class Stopwatches {
public:
    enum class Start { Started, Duplicate, TooMany };

    Start start(const QString &key) {
        const std::lock_guard lock(m_mutex);
        if (m_starts.contains(key))
            return Start::Duplicate;
        if (m_starts.size() >= WXMetricsConfig::getInstance()->maxParallelTimingEvents)
            return Start::TooMany;
        m_starts.insert(key, qint64(platform::now()));
        return Start::Started;
    }

    /// The whole seconds since the start, at least 1; nothing if there was none.
    std::optional<quint32> stop(const QString &key) {
        const std::lock_guard lock(m_mutex);
        if (!m_starts.contains(key))
            return std::nullopt;
        return quint32(std::max<qint64>(qint64(platform::now()) - m_starts.take(key), 1));
    }

private:
    std::mutex m_mutex;
    QHash<QString, qint64> m_starts;
};

/// A text, or none. Any thread.
class GuardedText {
public:
    Text get() const {
        const std::lock_guard lock(m_mutex);
        return m_name;
    }
    Text exchange(const Text &name) {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_name, name);
    }

private:
    mutable std::mutex m_mutex;
    Text m_name;
};

struct State {
    Stopwatches openPages;
    Stopwatches openEvents;
    GuardedText currentPage;
    GuardedText lastPage;
    GuardedText keyForKeyChain;
};

State &state() {
    static auto *state = new State;
    return *state;
}

Session &session() {
    return Session::current();
}

bool isEnabled() {
    return WXMetricsConfig::getInstance()->statEnable;
}

bool mayReport() {
    return isEnabled() && WXMetricsHelper::checkMetricsEnable();
}

/// Whether `condition` holds; `complaint` goes to the debug log if not.
bool require(bool condition, const char *complaint) {
    if (!condition)
        WXMetricsDebugLog(complaint);
    return condition;
}

bool hasStarted() {
    return require(session().isStarted(), "[WARN]Metrics's init method is NOT invoked.");
}

bool isPage(const QString &page) {
    return require(!page.isEmpty(), "[ERROR]Failed to trace nil/empty page.");
}

bool mayReportEvent(const QString &eventId) {
    return mayReport() && require(!eventId.isEmpty(), "[ERROR]Failed to trace nil/empty event_id.");
}

void followApplication() {
    static auto *observer = new QObject;
    const auto whileEnabled = [](const QString &name, void (*handler)()) {
        platform::observe(name, observer, [handler](const platform::Notification &) {
            if (isEnabled())
                handler();
        });
    };
    whileEnabled(platform::kWillResignActive, onWillApplicationResignActive);
    whileEnabled(platform::kDidBecomeActive, onDidApplicationBecomeActive);
    whileEnabled(platform::kDidEnterBackground, onWillApplicationEnterBackground);
    whileEnabled(platform::kWillEnterForeground, onWillApplicationEnterForeground);
    platform::observe(platform::kWillTerminate, observer,
                      [](const platform::Notification &) { onWillApplicationWillTerminate(); });
}

void startUp() {
    WXMetricsStore &store = WXMetricsStore::getInstance();
    WXMetricsHelper::setMetricsEnableFlag(true);
    WXMetricsDataConfigHolder::initSingleton();
    WXMetricsHelper::getUser();
    WXMetricsHelper::restoreIndex();
    store.launch();
    if (WXMetricsConfig::getInstance()->reportStrategy == ReportStrategy::AppLaunch)
        store.sendCachedEvents(WXMetricsStore::kAll);
    const Text token = WXMetricsHelper::getXGDeviceToken();
    WXMetricsConfig::update([&](WXMetricsConfig &config) { config.pushDeviceToken = token; });
    followApplication();
    session().setStarted();
}

// Custom events

QString textOfValue(const QVariant &value) {
    if (const Text text = platform::textOf(value))
        return *text;
    return QString::fromUtf8(platform::toJson(value));
}

QString timingKey(const QString &eventId, const Args &args) {
    QString key = eventId + '[';
    for (const QVariant &value : args.value_or(QVariantList()))
        key += textOfValue(value);
    return key;
}

QString timingKey(const QString &eventId, const Props &props) {
    QString key = eventId + '{';
    for (const auto &[name, value] : props.value_or(QVariantMap()).asKeyValueRange())
        key += name + textOfValue(value);
    return key;
}

template <typename Values>
void reportCustom(const QString &eventId, const Values &values, quint32 duration,
                  const Delivery &delivery) {
    const auto event = std::make_shared<WXMetricsCustomEvent>();
    event->eventID = eventId;
    event->duration = duration;
    if constexpr (std::is_same_v<Values, Args>)
        event->args = values;
    else
        event->kvs = values;
    session().checkAndReport(event, delivery);
}

void beginCustom(const QString &eventId, const auto &values, const Text &appkey) {
    if (!mayReportEvent(eventId))
        return;
    session().reportQQOnce(appkey);
    const QString key = timingKey(eventId, values);
    const auto start = state().openEvents.start(key);
    if (start == Stopwatches::Start::Duplicate)
        WXMetricsDebugLog("[ERROR]Duplicate key " + key + " for event_id:" + eventId);
    else if (start == Stopwatches::Start::TooMany)
        WXMetricsDebugLog("[ERROR]Too many parallel events in memory.");
}

void endCustom(const QString &eventId, const auto &values, const Delivery &delivery) {
    if (!mayReportEvent(eventId))
        return;
    const QString key = timingKey(eventId, values);
    if (const auto duration = state().openEvents.stop(key))
        reportCustom(eventId, values, *duration, delivery);
    else
        WXMetricsDebugLog("[ERROR]NULL key " + key + " for event_id:" + eventId);
}

} // namespace

void startWithAppkey(const QString &appkey) {
    if (!isEnabled() ||
        !require(!appkey.isEmpty(), "[ERROR]Failed to start metrics sdk with nil/empty appkey."))
        return;
    WXMetricsConfig::update([&](WXMetricsConfig &config) {
        config.appkey = config.appkey ? *config.appkey + '|' + appkey : appkey;
    });
    WXMetricsDebugLog("Metrics instance started");
    if (!session().isStarted())
        startUp();
    session().check(Check::Forced);
}

bool startWithAppkey(const QString &appkey, const QString &checkedSdkVersion) {
    if (compareWithSdkVersion(checkedSdkVersion) > 0) {
        WXMetricsDebugLog("[ERROR]Current SDK's version " + kSdkVersion +
                          " is lower than expected " + checkedSdkVersion +
                          ", use latest Metrics SDK instead.");
        WXMetricsConfig::update([](WXMetricsConfig &config) { config.statEnable = false; });
        return false;
    }
    startWithAppkey(appkey);
    return true;
}

void commitCachedStats(qint32 count) {
    if (isEnabled() && hasStarted())
        WXMetricsStore::getInstance().sendCachedEvents(count);
}

void startNewSession(bool isRealTime) {
    if (isEnabled())
        session().check(Check::Forced, {.isRealTime = isRealTime});
}

void stopSession() {
    if (hasStarted())
        session().stop();
}

QString getMetricsUDID() {
    return WXMetricsStore::getInstance().getMetricsSharedUDID();
}

Session &getInstance() {
    return Session::current();
}

platform::SerialQueue &getTaskQueue() {
    return Session::current().taskQueue();
}

void handleCrashReport() {}

void onWillApplicationResignActive() {
    session().check(Check::Plain);
    if (const Text page = state().currentPage.get()) {
        WXMetricsDebugLog("nil != [[Metrics getInstance] currentPage] ,currentPage is " + *page);
        trackDirectPageViewEnd(*page);
    }
}

void onDidApplicationBecomeActive() {
    session().check(Check::Forced);
    if (const Text page = state().currentPage.get())
        trackDirectPageViewBegin(*page);
}

void onWillApplicationEnterBackground() {
    session().check(Check::Plain);
}

void onWillApplicationEnterForeground() {
    session().check(Check::Forced);
}

void onWillApplicationWillTerminate() {
    WXMetricsDebugLog("Metrics shutdown.");
    // In the order in which an event passes them, so that each hands on all that it has.
    session().drain();
    // The store stays open for what the last answer decides.
    WXMetricsDispatcher::getInstance().close([] { WXMetricsStore::getInstance().close(); });
    WXMetricsHelper::saveIndex();
}

Text keyForKeyChain() {
    return state().keyForKeyChain.get();
}

void setKeyForKeyChain(const Text &key) {
    state().keyForKeyChain.exchange(key);
}

void trackPageViewBegin(const QString &page, const Text &appkey) {
    if (!mayReport() || !isPage(page))
        return;
    state().currentPage.exchange(page);
    trackDirectPageViewBegin(page, appkey);
}

void trackPageViewEnd(const QString &page, const Delivery &delivery) {
    if (!mayReport() || !isPage(page))
        return;
    trackDirectPageViewEnd(page, delivery);
    state().currentPage.exchange(std::nullopt);
}

void trackDirectPageViewBegin(const QString &page, const Text &appkey) {
    if (!isEnabled() || !isPage(page))
        return;
    WXMetricsDebugLog("Trace begin page:" + page);
    session().reportQQOnce(appkey);
    switch (state().openPages.start(page)) {
    case Stopwatches::Start::Duplicate:
        return WXMetricsDebugLog("[ERROR]Duplicate entry page " + page);
    case Stopwatches::Start::TooMany:
        return WXMetricsDebugLog("[ERROR]Too many parallel page events in memory.");
    case Stopwatches::Start::Started:
        WXMetricsDebugLog("set timedPageDis success," + page);
        session().check(Check::Forced, {.appkey = appkey});
    }
}

void trackDirectPageViewEnd(const QString &page, const Delivery &delivery) {
    if (!isEnabled() || !isPage(page))
        return;
    const auto duration = state().openPages.stop(page);
    if (!duration)
        return WXMetricsDebugLog("[ERROR]NULL entry for page:" + page);
    const auto event = std::make_shared<WXMetricsPageView>();
    event->page = page;
    event->refer = state().lastPage.exchange(page);
    event->duration = *duration;
    session().checkAndReport(event, delivery);
}

void trackError(const QString &error, const Delivery &delivery) {
    if (!mayReport() || !require(!error.isEmpty(), "[ERROR]Failed to trace nil/empty error."))
        return;
    const auto event = std::make_shared<WXMetricsErrorEvent>();
    event->error = error;
    session().checkAndReport(event, delivery);
}

void trackException(const Exception &exception, const Delivery &delivery) {
    if (!mayReport())
        return;
    const auto event = std::make_shared<WXMetricsErrorEvent>();
    event->error = exception.description + '\n' + exception.callStackSymbols.join('\n');
    event->attr = 1;
    session().report(event, session().drawId(), delivery);
}

void trackCustomEvent(const QString &eventId, const Args &args, const Delivery &delivery) {
    if (!mayReport())
        return;
    session().reportQQOnce(std::nullopt);
    reportCustom(eventId, args, 0, delivery);
}

void trackCustomEventBegin(const QString &eventId, const Args &args, const Text &appkey) {
    beginCustom(eventId, args, appkey);
}

void trackCustomEventEnd(const QString &eventId, const Args &args, const Delivery &delivery) {
    endCustom(eventId, args, delivery);
}

void trackCustomKeyValueEvent(const QString &eventId, const Props &props,
                              const Delivery &delivery) {
    if (!mayReportEvent(eventId))
        return;
    session().reportQQOnce(std::nullopt);
    reportCustom(eventId, props, 0, delivery);
}

void trackCustomKeyValueEventBegin(const QString &eventId, const Props &props, const Text &appkey) {
    beginCustom(eventId, props, appkey);
}

void trackCustomKeyValueEventEnd(const QString &eventId, const Props &props,
                                 const Delivery &delivery) {
    endCustom(eventId, props, delivery);
}

void trackCustomKeyValueEventDuration(quint32 seconds, const QString &eventId, const Props &props,
                                      const Delivery &delivery) {
    if (!mayReportEvent(eventId))
        return;
    if (seconds == 0)
        return WXMetricsDebugLog("[ERROR] event:" + eventId + " duration should not be zero");
    reportCustom(eventId, props, seconds, delivery);
}

void reportQQ(const Text &qq, const Delivery &delivery) {
    if (!mayReport())
        return;
    WXMetricsConfig::update([&](WXMetricsConfig &config) { config.qq = qq; });
    session().check(Check::Plain, {.appkey = delivery.appkey});
    session().reportQQ(delivery);
}

void reportAccount(const Text &account, quint32 type, const Text &ext, const Delivery &delivery) {
    if (!mayReport())
        return;
    WXMetricsConfig::update([&](WXMetricsConfig &config) {
        config.account = account;
        config.accountType = qint8(type);
        config.accountExt = ext;
    });
    const quint32 sid = session().check(Check::Plain, {.appkey = delivery.appkey});
    if (account)
        session().report(std::make_shared<WXMetricsAccountEvent>(), sid, delivery);
}

void reportAppMonitorStat(const WXMetricsAppMonitorStat &stat, const Delivery &delivery) {
    if (!mayReport() || !require(stat.interface.has_value(),
                                 "[ERROR]Invalid arguments for reportAppMonitorStat:NULL stat "
                                 "object or null interface name in stat object."))
        return;
    const auto event = std::make_shared<WXMetricsMonitorStatEvent>();
    event->stat = stat;
    session().checkAndReport(event, delivery);
}

void trackGameUser(const Text &uid, const Text &world, const Text &level,
                   const Delivery &delivery) {
    if (!mayReport() ||
        !require(uid.has_value(), "[ERROR]Invalid arguments for trackGameUser: null uid."))
        return;
    const auto event = std::make_shared<WXMetricsGameUserEvent>();
    event->uid = uid;
    event->world = world;
    event->level = level;
    session().checkAndReport(event, delivery);
}

} // namespace wechat::metrics::WXMetrics
