#include "platform/storage/files.h"

#include "platform/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

tl::unexpected<Error> fileFailure(const QString &path, int code) {
    return failure(kFileErrorDomain, code, path + ": " + qt_error_string(code));
}

QString xdgHome(const char *variable, const QString &fallback) {
    const QString given = qEnvironmentVariable(variable);
    return given.startsWith('/') ? QDir::cleanPath(given) : QDir::homePath() + fallback;
}

QStringList xdgFolders(const char *variable, const char *fallback) {
    QString value = qEnvironmentVariable(variable);
    if (value.isEmpty())
        value = fallback;
    QStringList result;
    for (QString folder : value.split(':', Qt::SkipEmptyParts)) {
        if (!folder.startsWith('/'))
            continue;
        while (folder.size() > 1 && folder.endsWith('/'))
            folder.chop(1);
        if (!result.contains(folder))
            result.append(folder);
    }
    return result;
}

// A folder that cannot be made is reported by the write that needs it.
QString made(const QString &path) {
    std::ignore = makeDirectory(path);
    return path;
}

bool writeAll(int file, QByteArrayView bytes) {
    while (!bytes.isEmpty()) {
        const ssize_t written = write(file, bytes.data(), bytes.size());
        if (written < 0 && errno != EINTR)
            return false;
        bytes = bytes.sliced(std::max<ssize_t>(written, 0));
    }
    return true;
}

// Renaming over a file makes ext4 write the new file's pages out at once, since programs that
// forget fsync rely on it, and that flush is most of what replacing a small file costs. Exchanging
// the two names is as atomic and flushes nothing; the old file then lies under the draft's name.
// Only a regular file is exchanged, so that a folder in the way still fails the write.
bool replaceFile(const char *draft, const char *path, bool synced) {
    struct stat target = {};
    if (!synced && lstat(path, &target) == 0 && S_ISREG(target.st_mode) &&
        renameat2(AT_FDCWD, draft, AT_FDCWD, path, RENAME_EXCHANGE) == 0) {
        unlink(draft);
        return true;
    }
    return rename(draft, path) == 0;
}

void syncFolder(const QString &path) {
    const int folder = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (folder < 0)
        return;
    fsync(folder);
    close(folder);
}

} // namespace

QString xdgDataHome() {
    return xdgHome("XDG_DATA_HOME", "/.local/share");
}

QString xdgConfigHome() {
    return xdgHome("XDG_CONFIG_HOME", "/.config");
}

QStringList xdgConfigDirs() {
    return xdgFolders("XDG_CONFIG_DIRS", "/etc/xdg");
}

QStringList xdgDataDirs() {
    return xdgFolders("XDG_DATA_DIRS", "/usr/local/share/:/usr/share/");
}

QStringList xdgCurrentDesktops() {
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':', Qt::SkipEmptyParts);
}

QString dataDirectory() {
    return made(xdgDataHome() + "/quorbela");
}

QString documentsDirectory() {
    return made(xdgDataHome() + "/quorbela/Documents");
}

QString cachesDirectory() {
    return made(xdgHome("XDG_CACHE_HOME", "/.cache") + "/quorbela");
}

Result<void> makeDirectory(const QString &path) {
    const QFileInfo info(QDir::cleanPath(path));
    if (info.isDir())
        return {};
    if (const Result<void> parent = makeDirectory(info.absolutePath()); !parent)
        return parent;
    if (mkdir(QFile::encodeName(path).constData(), 0700) == 0)
        return {};
    const int code = errno;
    // Another thread may have made it meanwhile.
    if (QFileInfo(path).isDir())
        return {};
    return fileFailure(path, code);
}

Result<QByteArray> readFile(const QString &path, qint64 maxBytes) {
    // Without O_NONBLOCK a pipe in the file's place would hold the caller for ever.
    const int file = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0)
        return fileFailure(path, errno);
    const auto closer = qScopeGuard([file] { close(file); });

    struct stat status = {};
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode))
        return fileFailure(path, EINVAL);
    if (status.st_size > maxBytes)
        return fileFailure(path, EFBIG);

    QByteArray bytes(status.st_size, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count = read(file, bytes.data() + filled, bytes.size() - filled);
        if (count == 0)
            break;
        if (count < 0 && errno != EINTR)
            return fileFailure(path, errno);
        filled += std::max<ssize_t>(count, 0);
    }
    bytes.truncate(filled);
    return bytes;
}

Result<void> writeFile(const QString &path, const QByteArray &bytes, Durability durability) {
    return writeFileInChunks(path, {bytes}, durability);
}

Result<void> writeFileInChunks(const QString &path, const QByteArrayList &chunks,
                               Durability durability) {
    const QString folder = QFileInfo(path).absolutePath();
    // The draft is hidden, so that whoever lists the folder never takes it for a finished file.
    const QByteArray pattern = QFile::encodeName(folder) + "/.draft-XXXXXX";
    QByteArray draft = pattern;
    int file = mkostemp(draft.data(), O_CLOEXEC);
    // The folder is nearly always there already, and asking first would cost every write a look-up.
    if (file < 0 && errno == ENOENT) {
        if (const Result<void> ready = makeDirectory(folder); !ready)
            return ready;
        draft = pattern;
        file = mkostemp(draft.data(), O_CLOEXEC);
    }
    if (file < 0)
        return fileFailure(path, errno);
    const bool synced = durability == Durability::Synced;
    const bool replaced =
        std::ranges::all_of(chunks, std::bind_front(writeAll, file)) &&
        (!synced || fsync(file) == 0) &&
        replaceFile(draft.constData(), QFile::encodeName(path).constData(), synced);
    const int code = errno;
    close(file);
    if (!replaced) {
        unlink(draft.constData());
        return fileFailure(path, code);
    }
    if (synced)
        syncFolder(folder);
    return {};
}

std::optional<FileStatus> fileStatus(const QString &path) {
    constexpr quint64 kBlockBytes = 512;
    struct stat status = {};
    if (lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileStatus{.isDirectory = S_ISDIR(status.st_mode),
                      .size = quint64(status.st_size),
                      .allocatedBytes = quint64(status.st_blocks) * kBlockBytes,
                      .modifiedMilliseconds =
                          status.st_mtim.tv_sec * 1000 + status.st_mtim.tv_nsec / 1'000'000};
}

void createOwnerOnlyFile(const QString &path) {
    ::mknod(QFile::encodeName(path).constData(), S_IFREG | S_IRUSR | S_IWUSR, 0);
}

void moveAside(const QString &path) {
    QString aside = path + ".damaged";
    for (int number = 2; QFile::exists(aside); ++number)
        aside = path + '.' + QString::number(number) + ".damaged";
    if (QDir().rename(path, aside))
        log("quorbela: " + path + " is damaged and was moved to " + aside);
}

bool isPathComponent(const QString &name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') &&
           !name.contains(QChar(0));
}

} // namespace platform
