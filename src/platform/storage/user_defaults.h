#pragma once

#include "platform/error.h"
#include "platform/serial_queue.h"

#include <mutex>
#include <optional>

namespace platform {

/// Small values that outlive the process, kept in one property list. A change is visible at once
/// and reaches the disk moments later, off the caller's thread. Any thread.
class UserDefaults {
public:
    /// A damaged file is moved aside, and the defaults start empty.
    explicit UserDefaults(QString path);

    static UserDefaults &standard();

    bool contains(const QString &key) const;
    /// Invalid when absent.
    QVariant value(const QString &key) const;
    QVariantMap all() const;

    /// A text, or a number in decimal.
    std::optional<QString> text(const QString &key) const;
    /// These three read numbers and texts alike, and give zero for anything else.
    bool flag(const QString &key) const;
    qint64 integer(const QString &key) const;
    double number(const QString &key) const;

    /// An invalid value removes the key. One that a property list cannot hold is logged and
    /// refused, so that it cannot stop the others from being saved.
    void set(const QString &key, const QVariant &value);
    void remove(const QString &key);

    /// Writes what has changed before it returns.
    Result<void> synchronize();

private:
    const QString m_path;
    mutable std::mutex m_mutex;
    QVariantMap m_values;
    bool m_changed = false;
    bool m_writeQueued = false;
    SerialQueue m_queue{"defaults"};
};

} // namespace platform
