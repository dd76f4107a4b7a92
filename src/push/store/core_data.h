#pragma once

#include "platform/serial_queue.h"
#include "push/store/hash_array.h"
#include "push/store/location.h"

namespace push {

/// What is sent when the token has not changed. Any other stored value sends nothing.
enum class ReportPolicy : qint64 { Daily = 0, Never = 1, Always = 2 };
enum class TagPolicy : qint64 { On = 0, Off = 1 };

/// What a report says of one click, with the seconds of its session if that was timed.
QVariantMap clickAction(const QString &msgId, double ts, double duration = 0);

/// What the client keeps between launches, in the user defaults. A change starts on its way to the
/// disk at once, without the caller waiting for it. Main thread, but for the click cache, which any
/// thread may use.
///
/// The click cache is touched only on its own queue, so that a save and the building of a report
/// never overlap, whichever threads they come from, and its archive is written in the order of its
/// changes. Saving and dropping post their work there and return; reading waits for it.
class PushCoreData {
public:
    static PushCoreData &sharedInstance();
    Q_DISABLE_COPY_MOVE(PushCoreData)

    /// The token last registered; empty before the first.
    QByteArray token() const;
    /// An empty token is ignored.
    void setToken(const QByteArray &token);

    const std::optional<Location> &location() const { return m_location; }
    /// One that is not finite counts as none.
    void setLocation(const std::optional<Location> &location);
    void clearLocation() { setLocation(std::nullopt); }
    void updateLocationSendedDate();

    ReportPolicy reportPolicy() const { return m_reportPolicy; }
    void setReportPolicy(ReportPolicy policy);
    TagPolicy tagPolicy() const { return m_tagPolicy; }
    void setTagPolicy(TagPolicy policy);

    /// Whether a registration or a launch has been reported on this calendar day.
    bool launchDailySended() const;
    void updateRegisterSendedDate();
    void clearRegisterSendedDate();

    /// The clicks that wait for a report, by message id: the latest 20, as the saves made so far
    /// leave them.
    HashArray msgCache() const;
    /// Where the cache is kept and read. A job there may use the cache without waiting for it.
    platform::SerialQueue &msgCacheQueue() const { return m_msgCacheQueue; }
    /// A click without a positive `duration` never replaces a timed one.
    void saveMsgId(const QString &msgId, std::optional<double> ts, double duration = 0);
    /// The cache as actions, newest first. Only an untimed entry of `msgId` is left out.
    QVariantList cacheMsgsArrayExceptMsgId(const QString &msgId) const;
    /// Drops what an earlier copy of the cache held, and keeps what has been saved since.
    void removeCacheMsgs(const HashArray &reported);
    void clearCacheMsgs();

    void clearAllData();
    /// Waits until everything is on the disk.
    void sync();

private:
    PushCoreData();
    /// On the cache's queue.
    void storeMsgCache();

    HashArray m_msgCache;
    std::optional<Location> m_location;
    ReportPolicy m_reportPolicy;
    TagPolicy m_tagPolicy;
    mutable platform::SerialQueue m_msgCacheQueue{"rav.arazo.rerered.cache.msg.queue"};
};

} // namespace push
