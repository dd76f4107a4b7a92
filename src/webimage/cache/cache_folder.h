#pragma once

#include <QString>

/// Measuring and thinning out a folder of cached files, with all that lies below it. Errors are
/// ignored, and a missing folder is an empty one.
namespace webimage {

struct FolderUsage {
    /// Files and folders.
    quint64 count = 0;
    /// The lengths of the files.
    quint64 bytes = 0;
};

enum class HiddenItems { Included, Skipped };

FolderUsage folderUsage(const QString &folder, HiddenItems hidden);

/// Removes the files that are `maxAge` seconds old or older. If the rest take more than `maxSize`
/// bytes of the disk, and that is not 0, the oldest go until less than half of it is taken. Hidden
/// files are left alone.
void cleanFolder(const QString &folder, qint64 maxAge, quint64 maxSize);

} // namespace webimage
