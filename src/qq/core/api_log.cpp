#include "qq/core/api_log.h"

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/storage/files.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace qq {
namespace {

constexpr qint64 kMaxLogBytes = 1 << 20;
constexpr qint64 kKeptLogBytes = 512 << 10;
constexpr qint64 kCopyBytes = 16 << 10;
constexpr qsizetype kMaxFileNameLength = 63;
constexpr auto kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

QString localTime(const QString &format) {
    return QLocale::c().toString(platform::currentDateTime(), format);
}

bool copyTail(const QString &from, const QString &to) {
    QFile source(from);
    QFile target(to);
    if (!source.open(QFile::ReadOnly) || !source.seek(source.size() - kKeptLogBytes) ||
        !target.open(QFile::WriteOnly | QFile::Truncate, kOwnerOnly))
        return false;
    while (!source.atEnd()) {
        const QByteArray bytes = source.read(kCopyBytes);
        if (bytes.isEmpty() || target.write(bytes) != bytes.size())
            return false;
    }
    return target.flush();
}

void rotate(const QString &path) {
    if (QFileInfo(path).size() <= kMaxLogBytes)
        return;
    const QString temporary = platform::documentsDirectory() + "/QQApiTemp.log";
    QFile::remove(temporary);
    if (copyTail(path, temporary) && QFile::remove(path))
        QFile::rename(temporary, path);
    else
        QFile::remove(temporary);
}

/// Null while the file cannot be opened; each call tries again.
QFile *logFile() {
    static auto *file = new QFile;
    if (file->isOpen())
        return file;
    file->setFileName(platform::documentsDirectory() + "/QQApi.log");
    rotate(file->fileName());
    if (!file->open(QFile::ReadWrite | QFile::Append, kOwnerOnly))
        return nullptr;
    file->write("\n\n\n\n\n********** BEGIN LOG ON " + localTime("yyyy-MM-dd HH:mm:ss").toUtf8() +
                " **********\n");
    return file;
}

} // namespace

void QQApiLog(const QString &sourcePath, int line, const QString &message) {
    const QString stamp = localTime("yyyy-MM-dd:HH:mm:ss:zzz");
    const QString name = sourcePath.section('/', -1).left(kMaxFileNameLength);
    const QString origin = name.isEmpty() ? QString() : name + ':' + QString::number(line) + ' ';
    const QString text = "-QQAPI- " + origin + message;

    platform::log(stamp + ' ' + text);
    if (QFile *file = logFile()) {
        file->write((stamp + text + '\n').toUtf8());
        file->flush();
    }
}

void QQApiLog(const QString &message, std::source_location where) {
    QQApiLog(where.file_name(), int(where.line()), message);
}

} // namespace qq
