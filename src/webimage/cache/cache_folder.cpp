#include "webimage/cache/cache_folder.h"

#include "platform/clock.h"

#include <QDirIterator>

#include <sys/stat.h>
#include <unistd.h>

namespace webimage {
namespace {

struct Item {
    QByteArray path;
    bool isFolder;
    quint64 length;
    quint64 allocated;
    qint64 modifiedMilliseconds;
};

std::vector<Item> itemsIn(const QString &folder, HiddenItems hidden) {
    constexpr quint64 kBlockBytes = 512;
    QDir::Filters filters = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
    filters.setFlag(QDir::Hidden, hidden == HiddenItems::Included);
    std::vector<Item> items;
    for (QDirIterator walk(folder, filters, QDirIterator::Subdirectories); walk.hasNext();) {
        const QByteArray path = QFile::encodeName(walk.next());
        struct stat status = {};
        if (lstat(path.constData(), &status) == 0)
            items.push_back({path, S_ISDIR(status.st_mode), quint64(status.st_size),
                             status.st_blocks * kBlockBytes,
                             status.st_mtim.tv_sec * 1000 + status.st_mtim.tv_nsec / 1'000'000});
    }
    return items;
}

} // namespace

FolderUsage folderUsage(const QString &folder, HiddenItems hidden) {
    FolderUsage usage;
    for (const Item &item : itemsIn(folder, hidden)) {
        ++usage.count;
        usage.bytes += item.isFolder ? 0 : item.length;
    }
    return usage;
}

void cleanFolder(const QString &folder, qint64 maxAge, quint64 maxSize) {
    const qint64 now = platform::nowMilliseconds();
    std::vector<Item> kept;
    quint64 size = 0;
    for (Item &item : itemsIn(folder, HiddenItems::Skipped)) {
        if (item.isFolder)
            continue;
        if (double(now - item.modifiedMilliseconds) / 1000 >= double(maxAge)) {
            unlink(item.path.constData());
        } else {
            size += item.allocated;
            kept.push_back(std::move(item));
        }
    }
    if (maxSize == 0 || size <= maxSize)
        return;

    std::ranges::sort(kept, {}, &Item::modifiedMilliseconds);
    for (const Item &item : kept) {
        if (unlink(item.path.constData()) == 0)
            size -= item.allocated;
        if (size < maxSize / 2)
            break;
    }
}

} // namespace webimage
