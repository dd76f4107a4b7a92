#include "platform/notifications.h"

#include <QPointer>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {
namespace {

struct Observation {
    QString name;
    QPointer<QObject> observer;
    std::function<void(const Notification &)> handler;
    /// Cleared when it is stopped, since a post that is under way still has it on its list.
    std::atomic<bool> active = true;
};

struct Centre {
    std::recursive_mutex mutex;
    std::vector<std::shared_ptr<Observation>> observations;
};

Centre &centre() {
    static auto *centre = new Centre;
    return *centre;
}

} // namespace

void observe(const QString &name, QObject *observer,
             std::function<void(const Notification &)> handler) {
    auto observation = std::make_shared<Observation>();
    observation->name = name;
    observation->observer = observer;
    observation->handler = std::move(handler);

    const std::lock_guard lock(centre().mutex);
    std::erase_if(centre().observations, [](const auto &other) { return !other->observer; });
    centre().observations.push_back(std::move(observation));
}

void stopObserving(QObject *observer, const QString &name) {
    const std::lock_guard lock(centre().mutex);
    std::erase_if(centre().observations, [&](const auto &observation) {
        if (observation->observer == observer && (name.isEmpty() || observation->name == name))
            observation->active = false;
        return !observation->active;
    });
}

void postNotification(const QString &name, const void *sender, const QVariantMap &userInfo) {
    std::vector<std::shared_ptr<Observation>> interested;
    {
        const std::lock_guard lock(centre().mutex);
        for (const auto &observation : centre().observations) {
            if (observation->name == name)
                interested.push_back(observation);
        }
    }
    const Notification notification{name, sender, userInfo};
    for (const auto &observation : interested) {
        if (observation->active && observation->observer)
            observation->handler(notification);
    }
}

} // namespace platform
