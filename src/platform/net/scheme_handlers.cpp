#include "platform/net/scheme_handlers.h"

#include "platform/storage/files.h"

#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace platform {
namespace {

// Lists and desktop entries are small; anything larger is not one.
constexpr qint64 kMaxFileBytes = 1 << 20;

using EntryVisitor =
    std::function<void(QByteArrayView group, QByteArrayView key, QByteArrayView value)>;

/// The entries of a desktop-style key file, in order. Comments, blank lines and lines that are
/// neither a group nor a `key=value` are passed over.
void forEachEntry(const QByteArray &text, const EntryVisitor &visit) {
    QByteArrayView group;
    for (QByteArrayView rest(text); !rest.isEmpty();) {
        const qsizetype end = rest.indexOf('\n');
        const QByteArrayView line = (end < 0 ? rest : rest.first(end)).trimmed();
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            if (line.endsWith(']'))
                group = line.sliced(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            visit(group, line.first(equals).trimmed(), line.sliced(equals + 1).trimmed());
    }
}

QStringList splitList(QByteArrayView value) {
    QStringList items;
    for (const QByteArray &item : value.toByteArray().split(';')) {
        if (const QByteArray trimmed = item.trimmed(); !trimmed.isEmpty())
            items.append(QString::fromUtf8(trimmed));
    }
    return items;
}

/// The absolute folders of a colon-separated variable, or of its default when it is unset or
/// empty. Relative ones are to be ignored.
QStringList folders(const char *variable, const char *fallback) {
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

/// The names of the lists in one folder: each current desktop's own, in order, then the common.
QStringList listNames() {
    QStringList names;
    for (const QString &desktop :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':', Qt::SkipEmptyParts))
        names.append(desktop.toLower() + "-mimeapps.list");
    names.append("mimeapps.list");
    return names;
}

bool isExecutable(const QString &path) {
    struct stat status {};
    const QByteArray name = path.toLocal8Bit();
    return ::stat(name.constData(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(name.constData(), X_OK) == 0;
}

/// A `TryExec` value names a program by path or on the search path.
bool programExists(const QString &program) {
    if (program.contains('/'))
        return program.startsWith('/') && isExecutable(program);
    for (const QString &folder : qEnvironmentVariable("PATH").split(':', Qt::SkipEmptyParts)) {
        if (isExecutable(folder + '/' + program))
            return true;
    }
    return false;
}

/// An entry that can be started: an application with a command or started over the session bus,
/// not hidden, and whose `TryExec` program, if it names one, is there.
bool isUsableEntry(const QByteArray &text) {
    bool application = false;
    bool command = false;
    bool activatable = false;
    bool hidden = false;
    QString tryExec;
    forEachEntry(text, [&](QByteArrayView group, QByteArrayView key, QByteArrayView value) {
        if (group != "Desktop Entry")
            return;
        if (key == "Type")
            application = value == "Application";
        else if (key == "Exec")
            command = !value.isEmpty();
        else if (key == "DBusActivatable")
            activatable = value == "true";
        else if (key == "Hidden")
            hidden = value == "true";
        else if (key == "TryExec")
            tryExec = QString::fromUtf8(value);
    });
    return application && (command || activatable) && !hidden &&
           (tryExec.isEmpty() || programExists(tryExec));
}

bool isDirectory(const QString &path) {
    struct stat status {};
    return ::stat(path.toLocal8Bit().constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

std::optional<QString> SchemeHandlers::handler(const QString &scheme) {
    refresh();
    const QString type = "x-scheme-handler/" + scheme.toLower();
    const auto known = m_answers.constFind(type);
    if (known != m_answers.cend())
        return *known;
    return *m_answers.insert(type, lookUp(type));
}

void SchemeHandlers::refresh() {
    bool changed = !m_read;
    for (qsizetype i = 0; !changed && i < qsizetype(m_watched.size()); ++i) {
        const Stamp &was = m_watched[i];
        struct stat status {};
        const bool exists = ::stat(was.path.constData(), &status) == 0;
        const auto differs = [](const timespec &a, const timespec &b) {
            return a.tv_sec != b.tv_sec || a.tv_nsec != b.tv_nsec;
        };
        changed = exists != was.exists ||
                  (exists &&
                   (differs(status.st_mtim, was.modified) || differs(status.st_ctim, was.changed) ||
                    status.st_size != was.size || status.st_ino != was.inode));
    }
    if (!changed)
        return;
    m_watched.clear();
    m_levels.clear();
    m_usable.clear();
    m_answers.clear();
    read();
    m_read = true;
}

void SchemeHandlers::watch(const QString &path) {
    Stamp stamp{.path = path.toLocal8Bit()};
    struct stat status {};
    if (::stat(stamp.path.constData(), &status) == 0) {
        stamp.exists = true;
        stamp.modified = status.st_mtim;
        stamp.changed = status.st_ctim;
        stamp.size = status.st_size;
        stamp.inode = status.st_ino;
    }
    m_watched.push_back(std::move(stamp));
}

void SchemeHandlers::read() {
    const auto sectionOf = [](List &list, QByteArrayView group) -> Associations * {
        if (group == "Default Applications")
            return &list.defaults;
        if (group == "Added Associations")
            return &list.added;
        if (group == "Removed Associations")
            return &list.removed;
        return nullptr;
    };
    const auto readList = [&](const QString &path) {
        watch(path);
        List list;
        forEachEntry(readFile(path, kMaxFileBytes).value_or(QByteArray()),
                     [&](QByteArrayView group, QByteArrayView key, QByteArrayView value) {
                         if (Associations *section = sectionOf(list, group))
                             (*section)[QString::fromUtf8(key).toLower()] += splitList(value);
                     });
        return list;
    };
    const QStringList names = listNames();
    const auto addLevel = [&](const QString &folder, bool holdsApplications) {
        Level level;
        for (const QString &name : names)
            level.lists.push_back(readList(folder + '/' + name));
        if (holdsApplications) {
            m_applicationFolders.append(folder);
            // A folder's mtime changes when an entry is added to it or removed.
            watch(folder);
            const QString cache = folder + "/mimeinfo.cache";
            watch(cache);
            forEachEntry(readFile(cache, kMaxFileBytes).value_or(QByteArray()),
                         [&](QByteArrayView group, QByteArrayView key, QByteArrayView value) {
                             if (group == "MIME Cache")
                                 level.cache[QString::fromUtf8(key).toLower()] += splitList(value);
                         });
        }
        m_levels.push_back(std::move(level));
    };

    m_applicationFolders.clear();
    addLevel(xdgConfigHome(), false);
    for (const QString &folder : folders("XDG_CONFIG_DIRS", "/etc/xdg"))
        addLevel(folder, false);
    addLevel(xdgDataHome() + "/applications", true);
    for (const QString &folder : folders("XDG_DATA_DIRS", "/usr/local/share/:/usr/share/"))
        addLevel(folder + "/applications", true);
}

std::optional<QString> SchemeHandlers::lookUp(const QString &type) {
    // The first usable default of the most important list wins.
    for (const Level &level : m_levels) {
        for (const List &list : level.lists) {
            for (const QString &id : list.defaults.value(type)) {
                if (usable(id))
                    return id;
            }
        }
    }
    // Otherwise the associations, most important first. A removal hides what less important
    // lists add, and what the caches of its own folder and those below it record.
    QSet<QString> removed;
    for (const Level &level : m_levels) {
        for (const List &list : level.lists) {
            for (const QString &id : list.added.value(type)) {
                if (!removed.contains(id) && usable(id))
                    return id;
            }
            for (const QString &id : list.removed.value(type))
                removed.insert(id);
        }
        for (const QString &id : level.cache.value(type)) {
            if (!removed.contains(id) && usable(id))
                return id;
        }
    }
    return std::nullopt;
}

bool SchemeHandlers::usable(const QString &id) {
    const auto known = m_usable.constFind(id);
    if (known != m_usable.cend())
        return *known;
    bool result = false;
    if (id.endsWith(".desktop") && !id.contains('/')) {
        // The first folder that holds the entry decides, so that a user's hidden copy takes
        // an installed application away.
        for (const QString &folder : std::as_const(m_applicationFolders)) {
            if (const std::optional<QString> path = locate(folder, id)) {
                watch(*path);
                result = isUsableEntry(readFile(*path, kMaxFileBytes).value_or(QByteArray()));
                break;
            }
        }
    }
    m_usable.insert(id, result);
    return result;
}

/// The ID of an entry in a subfolder joins the folders to its name with dashes: "kde-x.desktop"
/// may be "kde/x.desktop".
std::optional<QString> SchemeHandlers::locate(const QString &folder, const QString &id) {
    const QString path = folder + '/' + id;
    struct stat status {};
    if (::stat(path.toLocal8Bit().constData(), &status) == 0 && S_ISREG(status.st_mode))
        return path;
    for (qsizetype dash = id.indexOf('-'); dash > 0; dash = id.indexOf('-', dash + 1)) {
        const QString name = id.left(dash);
        const QString subfolder = folder + '/' + name;
        if (name == "." || name == ".." || !isDirectory(subfolder))
            continue;
        watch(subfolder);
        if (std::optional<QString> found = locate(subfolder, id.mid(dash + 1)))
            return found;
    }
    return std::nullopt;
}

} // namespace platform
