#pragma once

#include "platform/error.h"

#include <QStringList>

#include <optional>

/// The application's folders, and files that are never left half written. Folders are 0700 and
/// files 0600. Any thread.
namespace platform {

/// The codes of this domain are `errno` values.
inline const QString kFileErrorDomain = QStringLiteral("FileErrorDomain");

/// $XDG_DATA_HOME and $XDG_CONFIG_HOME, or what stands for them when they are not set.
QString xdgDataHome();
QString xdgConfigHome();
/// $XDG_CONFIG_DIRS and $XDG_DATA_DIRS, most important first: their absolute folders, without
/// trailing slashes or repeats, or the defaults when unset or empty. A relative folder would depend
/// on the folder that the process happens to start in, so it is ignored.
QStringList xdgConfigDirs();
QStringList xdgDataDirs();
/// The names in $XDG_CURRENT_DESKTOP, in order.
QStringList xdgCurrentDesktops();

/// Each is created when asked for, and has no trailing slash.
QString dataDirectory();
QString documentsDirectory();
QString cachesDirectory();

/// Creates the folder with its parents.
[[nodiscard]] Result<void> makeDirectory(const QString &path);

/// Fails for a missing file (ENOENT), for anything but a regular file, and above `maxBytes`.
Result<QByteArray> readFile(const QString &path, qint64 maxBytes = 256 << 20);

enum class Durability {
    /// On the disk when the call returns.
    Synced,
    /// Survives the process, but not a power cut: for what can be fetched or made again.
    Cached
};

/// Replaces the file atomically, creating its folder. On failure the old file is whole.
[[nodiscard]] Result<void> writeFile(const QString &path, const QByteArray &bytes,
                                     Durability durability = Durability::Synced);

/// The same for content that lies in several chunks, which are not copied together first.
[[nodiscard]] Result<void> writeFileInChunks(const QString &path, const QByteArrayList &chunks,
                                             Durability durability = Durability::Synced);

struct FileStatus {
    bool isDirectory = false;
    quint64 size = 0;
    /// What it takes of the disk, which a sparse or a small file makes differ from its size.
    quint64 allocatedBytes = 0;
    qint64 modifiedMilliseconds = 0;
};

/// Of the entry itself, not of what a link leads to; nothing when it cannot be read.
std::optional<FileStatus> fileStatus(const QString &path);

/// Creates an empty file that only its owner can read, unless something of that name is there
/// already. It opens no descriptor: closing one would drop the locks that other connections of the
/// process, such as SQLite's, hold on the file.
void createOwnerOnlyFile(const QString &path);

/// Renames a damaged file to a free name ending in ".damaged", and logs that.
void moveAside(const QString &path);

/// Whether `name` can be appended to a folder's path without leaving that folder.
bool isPathComponent(const QString &name);

} // namespace platform
