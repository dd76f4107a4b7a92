#include "platform/net/scheme_handlers.h"

#include "platform/net/key_file.h"
#include "platform/net/shell_words.h"
#include "platform/storage/files.h"

#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace platform {
namespace {

// Lists and desktop entries are small; anything larger is not one.
constexpr qint64 kMaxFileBytes = 1 << 20;

/// The terminals that the desktop's library knows, in the order in which it looks for them on the
/// search path when an entry asks for one. It starts nothing when none is there.
constexpr const char *kTerminals[] = {"gnome-terminal", "mate-terminal", "xfce4-terminal", "tilix",
                                      "konsole",        "nxterm",        "color-xterm",    "rxvt",
                                      "dtterm",         "xterm"};

std::optional<KeyFile> readKeyFile(const QString &path) {
    return KeyFile::parse(readFile(path, kMaxFileBytes).value_or(QByteArray()));
}

/// The names of each current desktop's own list, in order.
QStringList desktopListNames() {
    QStringList names;
    for (const QString &desktop : xdgCurrentDesktops())
        names.append(desktop.toLower() + "-mimeapps.list");
    return names;
}

bool isExecutable(const QByteArray &path) {
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(path.constData(), X_OK) == 0;
}

bool isDirectory(const QByteArray &path) {
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

constexpr QByteArrayView kEntryGroup = "Desktop Entry";

/// What decides whether an entry can be started, as the desktop's library reads it.
struct EntryKeys {
    /// A file that the desktop's library reads as an entry: a whole key file whose first group is
    /// the entry's.
    bool readable = false;
    bool application = false;
    bool activatable = false;
    bool hidden = false;
    bool inTerminal = false;
    /// Values that are not UTF-8 are none to the desktop's library: it then has no command to run,
    /// and does not try the program or change to the folder.
    QByteArray command;
    QByteArray tryExec;
    QByteArray folder;
    /// What the command's field codes put in its place.
    QByteArray name;
    std::optional<QByteArray> icon;
};

EntryKeys entryKeys(const std::optional<KeyFile> &file) {
    EntryKeys keys;
    if (!file || file->startGroup() != kEntryGroup)
        return keys;
    const QByteArray group = kEntryGroup.toByteArray();
    keys.readable = true;
    // A type is a text and is compared whole: "Application " is another type.
    keys.application = file->string(group, "Type") == "Application";
    keys.activatable = file->flag(group, "DBusActivatable");
    keys.hidden = file->flag(group, "Hidden");
    keys.inTerminal = file->flag(group, "Terminal");
    keys.command = file->string(group, "Exec").value_or(QByteArray());
    keys.tryExec = file->string(group, "TryExec").value_or(QByteArray());
    keys.folder = file->string(group, "Path").value_or(QByteArray());
    keys.name = file->string(group, "Name").value_or(QByteArray());
    keys.icon = file->string(group, "Icon");
    return keys;
}

/// Whether an entry's file name, without ".desktop", is a name on the session bus: only then does
/// the launch ask the bus to start the application, and otherwise it runs the command, without
/// which it starts nothing. Two or more elements of letters, digits, "_" and "-", joined by dots,
/// none starting with a digit.
bool isBusName(const QString &name) {
    if (name.size() > 255)
        return false;
    const QStringList elements = name.split('.');
    return elements.size() > 1 &&
           std::all_of(elements.begin(), elements.end(), [](const QString &element) {
               return !element.isEmpty() && !element.front().isDigit() &&
                      std::all_of(element.begin(), element.end(), [](QChar c) {
                          return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                 (c >= '0' && c <= '9') || c == '_' || c == '-';
                      });
           });
}

/// A text as one word of a command line, in single quotes.
QByteArray quoted(const QByteArray &text) {
    return '\'' + QByteArray(text).replace('\'', "'\\''") + '\'';
}

/// The command line as the launch runs it: it puts in each field code's place what the code
/// stands for, quoted, and only then splits the line, so a "%%" in a program's name or a quote
/// inside the name that "%c" stands for changes what runs, or whether anything can. A URL stands
/// in for the one that is opened.
QByteArray expandedCommand(const EntryKeys &keys, const QString &path) {
    QByteArray line;
    for (qsizetype i = 0; i < keys.command.size(); ++i) {
        if (keys.command[i] != '%' || i + 1 == keys.command.size()) {
            line += keys.command[i];
            continue;
        }
        switch (keys.command[++i]) {
        case 'u':
        case 'U':
        case 'f':
        case 'F':
            line += quoted("x:");
            break;
        case 'c':
            line += quoted(keys.name);
            break;
        case 'i':
            if (keys.icon && !keys.icon->isEmpty())
                line += "--icon " + quoted(*keys.icon);
            break;
        case 'k':
            line += quoted(QFile::encodeName(path));
            break;
        case '%':
            line += '%';
            break;
        default:
            // The launch drops the codes that it does not know, and those that are no more used.
            break;
        }
    }
    return line;
}

using ProgramFinder = std::function<std::optional<QByteArray>(const QByteArray &)>;

/// A readable entry of an application with a command whose programs are there, or without one but
/// started over the session bus; whose `TryExec` program, if it names one, is there too; whose
/// folder to start in, if it names one, can be entered; and for which there is a terminal if it
/// asks for one. The desktop's library fails the launch of any other. The program is looked for
/// both as the command is written, as the desktop's library does when it reads the entry, and as
/// the launch runs it, with its field codes in place.
bool canStart(const EntryKeys &keys, const QString &path, const ProgramFinder &program) {
    if (!keys.readable || !keys.application || (!keys.tryExec.isEmpty() && !program(keys.tryExec)))
        return false;
    if (!keys.folder.isEmpty()) {
        // A relative folder would be found from wherever this process happens to be.
        if (!keys.folder.startsWith('/') || !isDirectory(keys.folder) ||
            ::access(keys.folder.constData(), X_OK) != 0)
            return false;
    }
    if (keys.inTerminal &&
        std::none_of(std::begin(kTerminals), std::end(kTerminals),
                     [&](const char *terminal) { return program(terminal).has_value(); }))
        return false;
    if (keys.command.isEmpty())
        return keys.activatable && isBusName(QFileInfo(path).completeBaseName());
    const std::optional<QByteArrayList> written = shellWords(keys.command);
    const std::optional<QByteArrayList> programs = programsOf(expandedCommand(keys, path));
    return written && !written->isEmpty() && program(written->first()) && programs &&
           std::all_of(programs->begin(), programs->end(),
                       [&](const QByteArray &name) { return program(name).has_value(); });
}

} // namespace

QByteArrayList SchemeHandlers::searchPath() {
    const QByteArray value = qEnvironmentVariableIsSet("PATH") ? qgetenv("PATH") : "/bin:/usr/bin";
    QByteArrayList folders;
    for (const QByteArray &folder : value.split(':')) {
        if (folder.startsWith('/'))
            folders.append(folder);
    }
    return folders;
}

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
    // A list that the desktop's reader refuses chooses nothing, and of a type given twice in one
    // section the last line counts, as they do for the desktop.
    const auto readSections =
        [&](const QString &path,
            std::initializer_list<std::pair<QByteArray, Associations *>> sections) {
            watch(path);
            const std::optional<KeyFile> file = readKeyFile(path);
            if (!file)
                return;
            for (const auto &[group, section] : sections) {
                for (const QByteArray &key : file->keys(group)) {
                    if (std::optional<QStringList> ids = file->stringList(group, key))
                        section->insert(QString::fromUtf8(key), std::move(*ids));
                }
            }
        };
    const QStringList desktopNames = desktopListNames();
    const auto addLevel = [&](const QString &folder, bool holdsApplications) {
        Level level;
        // A desktop's own list only chooses among the applications: what it adds or takes away
        // is not read, as the desktop's own library does not read it either.
        for (const QString &name : desktopNames)
            readSections(folder + '/' + name,
                         {{"Default Applications", &level.defaults.emplace_back()}});
        Associations &defaults = level.defaults.emplace_back();
        readSections(folder + "/mimeapps.list", {{"Default Applications", &defaults},
                                                 {"Added Associations", &level.added},
                                                 {"Removed Associations", &level.removed}});
        if (holdsApplications) {
            m_applicationFolders.append(folder);
            // A folder's mtime changes when an entry is added to it or removed.
            watch(folder);
            // The list that came before those, which systems still install.
            readSections(folder + "/defaults.list",
                         {{"Default Applications", &level.legacyDefaults}});
            readSections(folder + "/mimeinfo.cache", {{"MIME Cache", &level.cache}});
        }
        m_levels.push_back(std::move(level));
    };

    m_applicationFolders.clear();
    addLevel(xdgConfigHome(), false);
    for (const QString &folder : xdgConfigDirs())
        addLevel(folder, false);
    addLevel(xdgDataHome() + "/applications", true);
    for (const QString &folder : xdgDataDirs())
        addLevel(folder + "/applications", true);
    // A program that is installed or removed changes the folder that holds it.
    for (const QByteArray &folder : searchPath())
        watch(QString::fromLocal8Bit(folder));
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
            const EntryKeys keys = entryKeys(readKeyFile(*path));
            if (keys.hidden)
                break;
            if (!keys.folder.isEmpty())
                watch(QString::fromLocal8Bit(keys.folder));
            if (canStart(keys, *path, [this](const QByteArray &name) { return program(name); })) {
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
std::optional<QByteArray> SchemeHandlers::program(const QByteArray &name) {
    if (name.contains('/')) {
        if (!name.startsWith('/'))
            return std::nullopt;
        watch(QString::fromLocal8Bit(name));
        return isExecutable(name) ? std::optional(name) : std::nullopt;
    }
    if (name.isEmpty())
        return std::nullopt;
    for (const QByteArray &folder : searchPath()) {
        const QByteArray path = folder + '/' + name;
        if (isExecutable(path)) {
            // A change of its mode does not change the folder.
            watch(QString::fromLocal8Bit(path));
            return path;
        }
    }
    return std::nullopt;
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
        if (name == "." || name == ".." || !isDirectory(subfolder.toLocal8Bit()))
            continue;
        watch(subfolder);
        if (std::optional<QString> found = locate(subfolder, id.mid(dash + 1)))
            return found;
    }
    return std::nullopt;
}

} // namespace platform
