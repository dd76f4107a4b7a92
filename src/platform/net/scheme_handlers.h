#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <ctime>
#include <optional>
#include <vector>

namespace platform {

/// Which application the desktop has recorded for a URL scheme, as the MIME type
/// `x-scheme-handler/<scheme>`: the `mimeapps.list` files of the configuration and data folders
/// (a desktop's own list before the common one), and the `mimeinfo.cache` of each applications
/// folder. Only an installed, usable desktop entry counts.
///
/// The files are read once and then again only when one of them has changed, so that the checks
/// that the clients make at start cost one pass and a few `stat` calls each. It reads them itself
/// because the desktop library that also launches URLs would cost a megabyte and a half of memory
/// at every start, for a question that these files answer. Main thread.
class SchemeHandlers {
public:
    /// The desktop file ID of the default application for the scheme if it is usable, else of the
    /// first usable one associated with it. The scheme is compared without regard to case.
    std::optional<QString> handler(const QString &scheme);

private:
    struct Stamp {
        QByteArray path;
        bool exists = false;
        timespec modified{};
        // Also the change time, which no tool can set back: `cp -p` and restores keep the bytes'
        // size and the modification time of what they replace.
        timespec changed{};
        off_t size = 0;
        ino_t inode = 0;
    };
    using Associations = QHash<QString, QStringList>;
    struct List {
        Associations defaults;
        Associations added;
        Associations removed;
    };
    /// One folder's lists, a desktop's own first, and the cache of its applications if it is an
    /// applications folder.
    struct Level {
        std::vector<List> lists;
        Associations cache;
    };

    void refresh();
    void read();
    std::optional<QString> lookUp(const QString &type);
    bool usable(const QString &id);
    std::optional<QString> locate(const QString &folder, const QString &id);
    void watch(const QString &path);

    std::vector<Stamp> m_watched;
    std::vector<Level> m_levels;
    QStringList m_applicationFolders;
    QHash<QString, bool> m_usable;
    QHash<QString, std::optional<QString>> m_answers;
    bool m_read = false;
};

} // namespace platform
