#include "weibo/util/files.h"

#include "platform/data/compression.h"
#include "platform/storage/files.h"

#include <QDirIterator>

namespace weibo {
namespace {

const QString kBundleFolder = ":/data";

QStringList pathsBelow(const QString &folder, QDir::Filters filters) {
    QStringList paths;
    QDirIterator walk(folder, filters | QDir::Hidden | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
        paths.append(walk.next());
    paths.sort();
    return paths;
}

} // namespace

QString pathForItemNamed(const QString &name, const QString &folder) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

QString pathForFileInDocumentNamed(const QString &name) {
    return pathForItemNamed(name, platform::documentsDirectory());
}

QString pathForFileInCacheNamed(const QString &name) {
    return pathForItemNamed(name, platform::cachesDirectory());
}

QString pathForBundleDocumentNamed(const QString &name) {
    return pathForItemNamed(name, kBundleFolder);
}

QStringList filesInFolder(const QString &folder) {
    QStringList files = pathsBelow(folder, QDir::Files);
    for (QString &file : files)
        file = QDir(folder).relativeFilePath(file);
    return files;
}

QStringList pathsForItemsMatchingExtension(const QString &extension, const QString &folder) {
    QStringList paths = pathsBelow(folder, QDir::AllEntries);
    paths.removeIf([&](const QString &path) {
        return QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) != 0;
    });
    return paths;
}

QStringList pathsForDocumentsMatchingExtension(const QString &extension) {
    return pathsForItemsMatchingExtension(extension, platform::documentsDirectory());
}

QStringList pathsForBundleDocumentsMatchingExtension(const QString &extension) {
    return pathsForItemsMatchingExtension(extension, kBundleFolder);
}

platform::Result<void> createDirectoryIfNotExisted(const QString &path) {
    return platform::makeDirectory(path);
}

bool removeFileAtPath(const QString &path) {
    const QFileInfo item(path);
    return item.isDir() && !item.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
}

bool fileExists(const Text &path) {
    return path && QFile::exists(*path);
}

std::optional<QByteArray> gzippedData(const QByteArray &bytes, float level) {
    if (bytes.isEmpty())
        return std::nullopt;
    return platform::gzip(bytes, level < 0 ? platform::kDefaultCompression
                                           : qRound(std::min(level, 1.0f) * 9));
}

std::optional<QByteArray> gunzippedData(const QByteArray &bytes) {
    return bytes.isEmpty() ? std::nullopt : platform::decompress(bytes);
}

} // namespace weibo
