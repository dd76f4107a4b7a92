#pragma once

#include "platform/data/raw_url.h"
#include "platform/views/animation.h"
#include "webimage/operation.h"

#include <QHash>

namespace webimage {

/// What the loader keeps about one view, under a key for each kind of load. It lives as long as the
/// view. Main thread.
class ViewLoads : public QObject {
public:
    using Operations = QList<std::shared_ptr<WebImageOperation>>;

    struct Slot {
        /// They stay after they have finished.
        Operations operations;
        /// Goes up with each cancel, so that a load can tell that it has been replaced.
        quint64 generation = 0;
        platform::RawUrl url;
        /// Plays the animated image that was loaded last.
        views::Animation playback;
    };

    /// Made on first use.
    static ViewLoads &of(QWidget *view);

    /// Cancels whatever the key held.
    void setImageLoadOperation(Operations operations, const QString &key);
    void cancelImageLoadOperationWithKey(const QString &key);
    /// Forgets the operations and lets them run.
    void removeImageLoadOperationWithKey(const QString &key);

    /// Valid until the next call with another key.
    Slot &slot(const QString &key) { return m_slots[key]; }

private:
    ViewLoads() = default;

    QHash<QString, Slot> m_slots;
};

} // namespace webimage
