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

/// The names of each current desktop's own list, in order.
QStringList desktopListNames() {
    QStringList names;
    for (const QString &desktop :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':', Qt::SkipEmptyParts))
        names.append(desktop.toLower() + "-mimeapps.list");
    return names;
}

bool isExecutable(const QByteArray &path) {
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(path.constData(), X_OK) == 0;
}

/// A value as the key file means it, with its escapes undone.
QByteArray unescaped(QByteArrayView value) {
    QByteArray text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c != '\\' || i + 1 == value.size()) {
            text += c;
            continue;
        }
        switch (const char next = value[++i]) {
        case 's':
            text += ' ';
            break;
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case 'r':
            text += '\r';
            break;
        case '\\':
            text += '\\';
            break;
        default:
            text += '\\';
            text += next;
        }
    }
    return text;
}

/// The program that a command line starts: its first word, split and unquoted as a shell would,
/// without expanding anything. None when the line has no word or a quote or an escape that does
/// not end, since the line then cannot be run at all.
std::optional<QByteArray> programOf(const QByteArray &line) {
    std::optional<QByteArray> first;
    QByteArray word;
    bool inWord = false;
    const qsizetype size = line.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord && !first)
                first = word;
            inWord = false;
            continue;
        }
        if (c == '#' && !inWord) {
            while (i + 1 < size && line[i + 1] != '\n')
                ++i;
            continue;
        }
        if (c == '\\') {
            if (++i == size)
                return std::nullopt;
            // An escaped line break joins the lines.
            if (line[i] != '\n') {
                word += line[i];
                inWord = true;
            }
            continue;
        }
        inWord = true;
        if (c == '\'') {
            const qsizetype end = line.indexOf('\'', i + 1);
            if (end < 0)
                return std::nullopt;
            word += line.sliced(i + 1, end - i - 1);
            i = end;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i == size)
                    return std::nullopt;
                if (line[i] == '"')
                    break;
                if (line[i] == '\\' && i + 1 < size &&
                    QByteArrayView("\"\\$`\n").contains(line[i + 1])) {
                    if (line[++i] != '\n')
                        word += line[i];
                } else {
                    word += line[i];
                }
            }
        } else {
            word += c;
        }
    }
    if (inWord && !first)
        first = word;
    return first;
}

/// What decides whether an entry can be started.
struct EntryKeys {
    bool application = false;
    bool activatable = false;
    bool hidden = false;
    QByteArray command;
    QByteArray tryExec;
};

EntryKeys entryKeys(const QByteArray &text) {
    EntryKeys keys;
    forEachEntry(text, [&](QByteArrayView group, QByteArrayView key, QByteArrayView value) {
        if (group != "Desktop Entry")
            return;
        if (key == "Type")
            keys.application = value == "Application";
        else if (key == "Exec")
            keys.command = unescaped(value);
        else if (key == "DBusActivatable")
            keys.activatable = value == "true";
        else if (key == "Hidden")
            keys.hidden = value == "true";
        else if (key == "TryExec")
            keys.tryExec = unescaped(value);
    });
    return keys;
}

/// An application with a command whose program is there, or without one but started over the
/// session bus; and whose `TryExec` program, if it names one, is there too.
bool canStart(const EntryKeys &keys, const std::function<bool(const QByteArray &)> &exists) {
    if (!keys.application || (!keys.tryExec.isEmpty() && !exists(keys.tryExec)))
        return false;
    if (keys.command.isEmpty())
        return keys.activatable;
    const std::optional<QByteArray> program = programOf(keys.command);
    return program && exists(*program);
}

bool isDirectory(const QString &path) {
    struct stat status {};
    return ::stat(path.toLocal8Bit().constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

std::optional<QString> SchemeHandlers::handler(const QString &scheme) {
    const std::optional<Application> found = application(scheme);
    return found ? std::optional(found->id) : std::nullopt;
}

std::optional<SchemeHandlers::Application> SchemeHandlers::application(const QString &scheme) {
    refresh();
    // The lists are written in lower case, and are read as they are written.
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
    m_entries.clear();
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
    const auto readSections = [&](const QString &path, Associations *defaults, Associations *added,
                                  Associations *removed) {
        watch(path);
        forEachEntry(readFile(path, kMaxFileBytes).value_or(QByteArray()),
                     [&](QByteArrayView group, QByteArrayView key, QByteArrayView value) {
                         Associations *section = group == "Default Applications"   ? defaults
                                                 : group == "Added Associations"   ? added
                                                 : group == "Removed Associations" ? removed
                                                                                   : nullptr;
                         if (section)
                             (*section)[QString::fromUtf8(key)] += splitList(value);
                     });
    };
    const QStringList desktopNames = desktopListNames();
    const auto addLevel = [&](const QString &folder, bool holdsApplications) {
        Level level;
        // A desktop's own list only chooses among the applications: what it adds or takes away
        // is not read, as the desktop's own library does not read it either.
        for (const QString &name : desktopNames)
            readSections(folder + '/' + name, &level.defaults.emplace_back(), nullptr, nullptr);
        readSections(folder + "/mimeapps.list", &level.defaults.emplace_back(), &level.added,
                     &level.removed);
        if (holdsApplications) {
            m_applicationFolders.append(folder);
            // A folder's mtime changes when an entry is added to it or removed.
            watch(folder);
            // The list that came before those, which systems still install.
            readSections(folder + "/defaults.list", &level.legacyDefaults, nullptr, nullptr);
            const QString cache = folder + "/mimeinfo.cache";
            watch(cache);
            forEachEntry(readFile(cache, kMaxFileBytes).value_or(QByteArray()),
                         [&](QByteArrayView group, QByteArrayView key, QByteArrayView value) {
                             if (group == "MIME Cache")
                                 level.cache[QString::fromUtf8(key)] += splitList(value);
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
    // A program that is installed or removed changes the folder that holds it.
    for (const QString &folder : qEnvironmentVariable("PATH").split(':', Qt::SkipEmptyParts))
        watch(folder);
}

std::optional<SchemeHandlers::Application> SchemeHandlers::lookUp(const QString &type) {
    const auto first = [&](const QStringList &ids,
                           const QSet<QString> &removed = {}) -> std::optional<Application> {
        for (const QString &id : ids) {
            if (removed.contains(id))
                continue;
            if (std::optional<QString> path = entry(id))
                return Application{.id = id, .path = std::move(*path)};
        }
        return std::nullopt;
    };
    // The first usable default of the most important list wins, then that of the legacy lists.
    for (const Level &level : m_levels) {
        for (const Associations &defaults : level.defaults) {
            if (std::optional<Application> found = first(defaults.value(type)))
                return found;
        }
    }
    for (const Level &level : m_levels) {
        if (std::optional<Application> found = first(level.legacyDefaults.value(type)))
            return found;
    }
    // Otherwise the associations, most important first. A removal hides what less important
    // lists add, and what the caches of its own folder and those below it record.
    QSet<QString> removed;
    for (const Level &level : m_levels) {
        if (std::optional<Application> found = first(level.added.value(type), removed))
            return found;
        for (const QString &id : level.removed.value(type))
            removed.insert(id);
        if (std::optional<Application> found = first(level.cache.value(type), removed))
            return found;
    }
    return std::nullopt;
}

std::optional<QString> SchemeHandlers::entry(const QString &id) {
    const auto known = m_entries.constFind(id);
    if (known != m_entries.cend())
        return *known;
    std::optional<QString> result;
    if (id.endsWith(".desktop") && !id.contains('/')) {
        // The first copy that can be started is the application. A hidden copy is how a user
        // takes an installed application away, so it ends the search; one that cannot start,
        // such as a user's copy whose program has gone, leaves the next copy its place.
        for (const QString &folder : std::as_const(m_applicationFolders)) {
            const std::optional<QString> path = locate(folder, id);
            if (!path)
                continue;
            watch(*path);
            const EntryKeys keys = entryKeys(readFile(*path, kMaxFileBytes).value_or(QByteArray()));
            if (keys.hidden)
                break;
            if (canStart(keys,
                         [this](const QByteArray &program) { return programExists(program); })) {
                result = path;
                break;
            }
        }
    }
    m_entries.insert(id, result);
    return result;
}

/// A program named by its path or found on the search path. A relative path would depend on the
/// folder that the launch happens to start in, so it names nothing.
bool SchemeHandlers::programExists(const QByteArray &program) {
    if (program.contains('/')) {
        if (!program.startsWith('/'))
            return false;
        watch(QString::fromLocal8Bit(program));
        return isExecutable(program);
    }
    if (program.isEmpty())
        return false;
    for (const QByteArray &folder : qgetenv("PATH").split(':')) {
        if (folder.isEmpty())
            continue;
        const QByteArray path = folder + '/' + program;
        if (isExecutable(path)) {
            // A change of its mode does not change the folder.
            watch(QString::fromLocal8Bit(path));
            return true;
        }
    }
    return false;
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
