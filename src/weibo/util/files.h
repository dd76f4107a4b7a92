#pragma once

#include "platform/error.h"
#include "weibo/util/text.h"

/// Paths and compression. The bundle's folder is resources/data. Any thread.
namespace weibo {

QString pathForItemNamed(const QString &name, const QString &folder);
QString pathForFileInDocumentNamed(const QString &name);
QString pathForFileInCacheNamed(const QString &name);
QString pathForBundleDocumentNamed(const QString &name);

/// The files at any depth, relative to the folder and sorted.
QStringList filesInFolder(const QString &folder);
/// The whole paths of the files and folders at any depth, sorted. Letter case is ignored.
QStringList pathsForItemsMatchingExtension(const QString &extension, const QString &folder);
QStringList pathsForDocumentsMatchingExtension(const QString &extension);
QStringList pathsForBundleDocumentsMatchingExtension(const QString &extension);

platform::Result<void> createDirectoryIfNotExisted(const QString &path);
/// Removes a folder too, with all that it holds.
bool removeFileAtPath(const QString &path);
bool fileExists(const Text &path);

/// `level` is from 0 to 1, or negative for the default. Both give nothing for no bytes.
std::optional<QByteArray> gzippedData(const QByteArray &bytes, float level = -1);
std::optional<QByteArray> gunzippedData(const QByteArray &bytes);

} // namespace weibo
