#include "platform/storage/user_defaults.h"

#include "platform/data/text.h"
#include "platform/log.h"
#include "platform/storage/files.h"
#include "platform/storage/property_list.h"

namespace platform {

UserDefaults::UserDefaults(QString path)
    : m_path(std::move(path)),
      m_values(readPropertyList(m_path, QMetaType::QVariantMap).value_or(QVariant()).toMap()) {}

UserDefaults &UserDefaults::standard() {
    static auto *defaults = new UserDefaults(dataDirectory() + "/defaults.plist");
    return *defaults;
}

bool UserDefaults::contains(const QString &key) const {
    return value(key).isValid();
}

QVariant UserDefaults::value(const QString &key) const {
    const std::lock_guard lock(m_mutex);
    return m_values.value(key);
}

QVariantMap UserDefaults::all() const {
    const std::lock_guard lock(m_mutex);
    return m_values;
}

std::optional<QString> UserDefaults::text(const QString &key) const {
    return textOf(value(key));
}

bool UserDefaults::flag(const QString &key) const {
    return boolOf(value(key));
}

qint64 UserDefaults::integer(const QString &key) const {
    return integerOf(value(key));
}

double UserDefaults::number(const QString &key) const {
    return doubleOf(value(key));
}

void UserDefaults::set(const QString &key, const QVariant &value) {
    // The value is kept as it will read after a restart, so that both runs see the same types.
    QVariant stored;
    if (value.isValid()) {
        const auto bytes = serializePropertyList(QVariantList(1, value));
        stored = parsePropertyList(bytes.value_or("")).value_or(QVariant()).toList().value(0);
        if (!stored.isValid())
            return log("quorbela: the value for the default " + key + " is not a property list");
    }

    const std::lock_guard lock(m_mutex);
    if (stored.isValid())
        m_values.insert(key, stored);
    else if (m_values.remove(key) == 0)
        return;
    m_changed = true;
    if (!std::exchange(m_writeQueued, true))
        m_queue.post([this] { std::ignore = synchronize(); });
}

void UserDefaults::remove(const QString &key) {
    set(key, {});
}

Result<void> UserDefaults::synchronize() {
    return m_queue.run([this]() -> Result<void> {
        std::unique_lock lock(m_mutex);
        m_writeQueued = false;
        if (!std::exchange(m_changed, false))
            return {};
        const QVariantMap values = m_values;
        lock.unlock();

        const Result<void> written = writePropertyList(m_path, values);
        if (!written) {
            log("quorbela: cannot save " + written.error().description());
            lock.lock();
            m_changed = true;
        }
        return written;
    });
}

} // namespace platform
