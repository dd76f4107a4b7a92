#pragma once

#include <QVariantMap>

#include <optional>

namespace analytics {

/// Statistics for games: levels with the time spent in them, and money. A level's time counts only
/// while the application is active. A call with a blank name or item, or with a sum that makes no
/// sense, records nothing. Main thread.
struct AnalyticsGameAnalytics {
    /// Counts from zero, also for a level that was started or paused before.
    static void startLevel(const QString &name);
    /// Without a name these two end the level that was last started or resumed.
    static void finishLevel(const std::optional<QString> &name = {});
    static void failLevel(const std::optional<QString> &name = {});
    static void pauseLevel(const QString &name);
    /// Pauses the level that was running.
    static void resumeLevel(const QString &name);
    static bool validLevel(const QString &name);
    /// Records the end of the level, as finished or as failed, and forgets its time.
    static void levelFinish(const std::optional<QString> &name, bool completed);
    /// The level's time so far, in milliseconds; 0 for a level that has none.
    static qint64 calculateLevelDuration(const QString &name);
    /// Adds the time since the level's stretch of play began; the stretch goes on from now.
    static void updateLevelDuration(const std::optional<QString> &name = {});
    /// Begins a stretch of play of the level now, if it is running.
    static void updateLevelTimestamp(const std::optional<QString> &name = {});
    static void cleanUpCurrentLevelTime(const QString &name);
    /// Add the user's level, and the running level, to an event's attributes if there are any.
    static void setUserLevelIfNeeded(QVariantMap &attributes);
    static void setGameLevelIfNeeded(QVariantMap &attributes);
    /// Forgets the time of all levels, and the begin time.
    static void clean();
    /// Seconds since 1970 that the host may keep here; the levels' own times do not use them.
    static double levelBeginTime();
    static void setLevelBeginTime(double seconds);
    static double lastLevelBeginTime();
    static void setLastLevelBeginTime(double seconds);

    /// Real money for coins: at least 0.01 of it.
    static void pay(double cash, int source, double coin);
    /// Real money for items, which counts as a payment and a purchase.
    static void pay(double cash, int source, const QString &item, int amount, double price);
    static bool validPay(double cash, double coin);
    static void buy(const QString &item, int amount, double price);
    static void use(const QString &item, int amount, double price);
    static void bonus(double coin, int source);
    /// A gift of items, which counts as a bonus and a purchase.
    static void bonus(const QString &item, int amount, double price, int source);

    /// Goes with every later event.
    static void setUserLevelId(int level);
    /// These two only log that they are deprecated.
    static void setUserLevel(const QString &level);
    /// The text of the level that `setUserLevelId` set; empty before.
    static QString userLevel();
    static void setUserID(const QString &userId, int sex, int age, const QString &platform);
    static QVariantMap userInfo() { return {}; }

    static void profileSignInWithPUID(const QString &puid, const QString &provider = {});
    static void profileSignOff();
};

} // namespace analytics
