#pragma once

#include "platform/data/raw_url.h"

#include <QStringList>

#include <functional>

namespace support {

/// Another application, in this process, that owns URL schemes for as long as it lives. It shares
/// the real pasteboards, and answers through `platform::openUrl` or `platform::deliverUrl`.
class Companion {
public:
    explicit Companion(const QStringList &schemes);
    ~Companion();
    Q_DISABLE_COPY_MOVE(Companion)

    /// The schemes that it owns, compared without regard to case.
    QStringList schemes;
    /// The texts of the URLs that it was opened with, oldest first.
    QStringList opened;
    /// The schemes of its own that someone asked whether an application takes, oldest first.
    QStringList asked;
    /// False makes it an application that is installed but does not start.
    bool starts = true;
    /// Called, later, for each URL that it was opened with.
    std::function<void(const platform::RawUrl &)> onOpen;
};

/// A real program that the desktop of the temporary home starts for these schemes, and that writes
/// down its URL. Make it before anything asks the desktop, which caches its handlers.
class DesktopCompanion {
public:
    /// `moreLines` end its desktop entry; a key given again there replaces the entry's own.
    DesktopCompanion(const QString &name, const QStringList &schemes,
                     const QByteArray &moreLines = {});

    QStringList opened() const;

private:
    QString m_recordPath;
};

} // namespace support
