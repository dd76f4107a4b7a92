#include "analytics/game_analytics.h"

#include "analytics/core/event.h"
#include "analytics/core/session.h"
#include "analytics/util.h"
#include "platform/application/lifecycle.h"
#include "platform/log.h"
#include "platform/notifications.h"

namespace analytics {
namespace {

using Game = AnalyticsGameAnalytics;

/// A level's time is the sum of its stretches of play.
struct GameLevel {
    /// False while it is paused.
    bool running = true;
    /// The seconds of the closed stretches.
    double du = 0;
    /// When the open stretch began.
    std::optional<double> ts;
};

struct GameState {
    GameState() {
        platform::observe(platform::kDidBecomeActive, &observer, [this](const auto &) {
            active = true;
            openStretch(runningLevel);
        });
        for (const QString &name : {platform::kWillResignActive, platform::kWillTerminate}) {
            platform::observe(name, &observer, [this](const auto &) {
                active = false;
                closeStretch(runningLevel);
            });
        }
    }

    void openStretch(const QString &name) {
        const auto level = levels.find(name);
        if (level != levels.end() && level->running && active && !level->ts)
            level->ts = platform::now();
    }

    void closeStretch(const QString &name) {
        const auto level = levels.find(name);
        if (level == levels.end() || !level->ts)
            return;
        if (const double seconds = platform::now() - *level->ts; seconds > 0.001)
            level->du += seconds;
        level->ts.reset();
    }

    QObject observer;
    QHash<QString, GameLevel> levels;
    /// The level last started or resumed, also when it has ended, and the one before it.
    QString runningLevel;
    QString lastLevel;
    QString userLevel;
    bool active = true;
    double levelBeginTime = 0;
    double lastLevelBeginTime = 0;
};

GameState &game() {
    static auto &state = *new GameState;
    return state;
}

/// A line end is not a blank here.
bool isBlank(const QString &text) {
    return std::all_of(text.begin(), text.end(), [](QChar character) {
        return character == '\t' || character.category() == QChar::Separator_Space;
    });
}

qint64 hundredths(double money) {
    return truncated(money * 100);
}

bool validGoods(const QString &item, int amount, double price) {
    return !isBlank(item) && amount >= 1 && price >= 0;
}

void record(const QString &event, QVariantMap attributes) {
    Game::setUserLevelIfNeeded(attributes);
    AnalyticsEvent::gameEvent(event, attributes);
}

void recordMoney(const QString &event, QVariantMap attributes) {
    Game::setGameLevelIfNeeded(attributes);
    record(event, attributes);
}

void recordGoods(const QString &event, const QString &item, int amount, double price) {
    if (validGoods(item, amount, price))
        recordMoney(event, {{"coin", amount * price * 100}, {"item", item}, {"amount", amount}});
}

} // namespace

void Game::levelFinish(const std::optional<QString> &given, bool completed) {
    const QString name = given.value_or(game().runningLevel);
    if (!validLevel(name))
        return;
    const qint64 duration = calculateLevelDuration(name);
    record("level", {{"level", name}, {"status", completed ? "1" : "-1"}, {"duration", duration}});
    cleanUpCurrentLevelTime(name);
}

qint64 Game::calculateLevelDuration(const QString &name) {
    if (!game().levels.contains(name))
        return 0;
    updateLevelDuration(name);
    return toMilliseconds(game().levels.value(name).du);
}

void Game::updateLevelDuration(const std::optional<QString> &given) {
    const QString name = given.value_or(game().runningLevel);
    game().closeStretch(name);
    game().openStretch(name);
}

void Game::updateLevelTimestamp(const std::optional<QString> &given) {
    game().openStretch(given.value_or(game().runningLevel));
}

void Game::cleanUpCurrentLevelTime(const QString &name) {
    game().levels.remove(name);
}

void Game::setUserLevelIfNeeded(QVariantMap &attributes) {
    if (!game().userLevel.isEmpty())
        attributes.insert("user_level", game().userLevel);
}

void Game::setGameLevelIfNeeded(QVariantMap &attributes) {
    if (!game().runningLevel.isEmpty())
        attributes.insert("level", game().runningLevel);
}

void Game::startLevel(const QString &name) {
    if (!validLevel(name))
        return;
    GameState &state = game();
    if (state.runningLevel != name || state.lastLevel.isEmpty())
        state.lastLevel = state.runningLevel;
    state.closeStretch(std::exchange(state.runningLevel, name));
    state.levels.insert(name, {});
    state.openStretch(name);
    record("level", {{"level", name}, {"status", "0"}});
}

void Game::finishLevel(const std::optional<QString> &name) {
    levelFinish(name, true);
}

void Game::failLevel(const std::optional<QString> &name) {
    levelFinish(name, false);
}

void Game::pauseLevel(const QString &name) {
    if (!game().levels.contains(name))
        return;
    game().closeStretch(name);
    game().levels[name].running = false;
}

void Game::resumeLevel(const QString &name) {
    GameState &state = game();
    if (!state.levels.contains(name))
        return;
    state.levels[name].running = true;
    state.openStretch(name);
    if (state.runningLevel != name)
        state.lastLevel = std::exchange(state.runningLevel, name);
    if (state.lastLevel != name)
        pauseLevel(state.lastLevel);
}

bool Game::validLevel(const QString &name) {
    return !isBlank(name);
}

void Game::clean() {
    game().levelBeginTime = 0;
    game().levels.clear();
}

double Game::levelBeginTime() {
    return game().levelBeginTime;
}

void Game::setLevelBeginTime(double seconds) {
    game().levelBeginTime = seconds;
}

double Game::lastLevelBeginTime() {
    return game().lastLevelBeginTime;
}

void Game::setLastLevelBeginTime(double seconds) {
    game().lastLevelBeginTime = seconds;
}

bool Game::validPay(double cash, double coin) {
    return hundredths(cash) >= 1 && hundredths(coin) >= 0;
}

void Game::pay(double cash, int source, double coin) {
    if (validPay(cash, coin))
        recordMoney("pay",
                    {{"cash", hundredths(cash)}, {"source", source}, {"coin", hundredths(coin)}});
}

void Game::pay(double cash, int source, const QString &item, int amount, double price) {
    if (!validPay(cash, amount * price))
        return;
    pay(cash, source, amount * price);
    buy(item, amount, price);
}

void Game::buy(const QString &item, int amount, double price) {
    recordGoods("buy", item, amount, price);
}

void Game::use(const QString &item, int amount, double price) {
    recordGoods("use", item, amount, price);
}

void Game::bonus(double coin, int source) {
    if (hundredths(coin) >= 0)
        recordMoney("bonus", {{"coin", hundredths(coin)}, {"bonus_source", source}});
}

void Game::bonus(const QString &item, int amount, double price, int source) {
    if (!validGoods(item, amount, price))
        return;
    bonus(amount * price, source);
    buy(item, amount, price);
}

void Game::setUserLevelId(int level) {
    game().userLevel = QString::number(level);
}

QString Game::userLevel() {
    return game().userLevel;
}

void Game::setUserLevel(const QString &) {
    platform::log("RDLOG: WARNING setUserLevel is deprecated, please use setUserLevelId: API");
}

void Game::setUserID(const QString &, int, int, const QString &) {
    platform::log("RDLOG: WARNING setUserID: is deprecated, please use active user relevant APIs");
}

void Game::profileSignInWithPUID(const QString &puid, const QString &provider) {
    AnalyticsSession::profileSignInPUID(puid, provider);
}

void Game::profileSignOff() {
    AnalyticsSession::profileSignOff();
}

} // namespace analytics
