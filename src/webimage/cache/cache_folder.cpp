#include "webimage/cache/cache_folder.h"

#include "platform/clock.h"
#include "platform/storage/files.h"

#include <QDirIterator>
#include <QFile>

namespace webimage {
namespace {

struct Item {
    QString path;
    platform::FileStatus status;
};

std::vector<Item> itemsIn(const QString &folder, HiddenItems hidden) {
    QDir::Filters filters = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
    filters.setFlag(QDir::Hidden, hidden == HiddenItems::Included);
    std::vector<Item> items;
    for (QDirIterator walk(folder, filters, QDirIterator::Subdirectories); walk.hasNext();) {
        QString path = walk.next();
        if (const auto status = platform::fileStatus(path))
            items.push_back({std::move(path), *status});
    }
    return items;
}

} // namespace

FolderUsage folderUsage(const QString &folder, HiddenItems hidden) {
    FolderUsage usage;
    for (const Item &item : itemsIn(folder, hidden)) {
        ++usage.count;
        usage.bytes += item.status.isDirectory ? 0 : item.status.size;
    }
    return usage;
}

void cleanFolder(const QString &folder, qint64 maxAge, quint64 maxSize) {
    const qint64 now = platform::nowMilliseconds();
    std::vector<Item> kept;
    quint64 size = 0;
    for (Item &item : itemsIn(folder, HiddenItems::Skipped)) {
        if (item.status.isDirectory)
            continue;
        if (double(now - item.status.modifiedMilliseconds) / 1000 >= double(maxAge)) {
            QFile::remove(item.path);
        } else {
            size += item.status.allocatedBytes;
            kept.push_back(std::move(item));
        }
    }
    if (maxSize == 0 || size <= maxSize)
        return;

    std::ranges::sort(kept, {}, [](const Item &item) { return item.status.modifiedMilliseconds; });
    for (const Item &item : kept) {
        if (QFile::remove(item.path))
            size -= item.status.allocatedBytes;
        if (size < maxSize / 2)
            break;
    }
}

} // namespace webimage
