#pragma once

#include <QByteArrayList>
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
/// (a desktop's own list, which only chooses defaults, before the common one), then the legacy
/// `defaults.list` and the `mimeinfo.cache` of each applications folder. The files are read as the
/// desktop's own library reads them (`KeyFile`): one that it refuses counts for nothing, and items
/// keep their blanks. Only an installed desktop entry that can be started counts: a whole entry of
/// an application whose program is there, as is the program that an `env` in its place starts,
/// the folder that it starts in, and a terminal if it asks for one. Types are matched as the lists
/// write them, in lower case. This is the application that the desktop's own library would start,
/// except that an entry that the user has hidden is never one, nor one whose program is missing
/// behind `env`; and none where the library would choose an entry but fail to start it.
///
/// The files are read once and then again only when one of them has changed, so that the checks
/// that the clients make at start cost one pass and a few `stat` calls each. It reads them itself
/// because the desktop library that also launches URLs would cost a megabyte and a half of memory
/// at every start, for a question that these files answer. Main thread.
class SchemeHandlers {
public:
    struct Application {
        /// The desktop file ID.
        QString id;
        /// The copy of the entry that is to be started.
        QString path;
    };

    /// The default application for the scheme if it can be started, else the first one
    /// associated with it that can. The scheme is compared without regard to case.
    std::optional<Application> application(const QString &scheme);
    /// The desktop file ID of that application.
    std::optional<QString> handler(const QString &scheme);

    /// The folders in which programs are looked for: the absolute ones on PATH, or where the
    /// desktop's library looks when PATH is not set. A relative one would be found from whatever
    /// folder the program starts in, which `Path` changes, so it names nothing. The launch looks
    /// for the program on PATH in order, so it is given these folders alone as PATH: a relative
    /// folder before them could otherwise start a program of the same name other than this one.
    static QByteArrayList searchPath();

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
    /// One folder's lists, and the legacy list and the cache of its applications if it is an
    /// applications folder.
    struct Level {
        /// Each current desktop's own, then the common list's.
        std::vector<Associations> defaults;
        /// Only the common list adds and takes away.
        Associations added;
        Associations removed;
        Associations legacyDefaults;
        Associations cache;
    };

    void refresh();
    void read();
    std::optional<Application> lookUp(const QString &type);
    /// The path of the copy of the entry that can be started, if any.
    std::optional<QString> entry(const QString &id);
    std::optional<QByteArray> program(const QByteArray &name);
    std::optional<QString> locate(const QString &folder, const QString &id);
    void watch(const QString &path);

    std::vector<Stamp> m_watched;
    std::vector<Level> m_levels;
    QStringList m_applicationFolders;
    QHash<QString, std::optional<QString>> m_entries;
    QHash<QString, std::optional<Application>> m_answers;
    bool m_read = false;
};

} // namespace platform
