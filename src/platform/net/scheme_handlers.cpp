#include "platform/net/scheme_handlers.h"

#include "platform/storage/files.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace platform {
namespace {

QStringList searchPath(const char *variable, const QString &fallback) {
    const QString value = qEnvironmentVariable(variable);
    return (value.isEmpty() ? fallback : value).split(':', Qt::SkipEmptyParts);
}

/// The keys of one group of a desktop entry or an application list, each with its value.
QHash<QString, QString> group(const QString &path, QStringView name) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QHash<QString, QString> keys;
    bool inGroup = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith('[')) {
            inGroup = line.size() == name.size() + 2 && line.endsWith(']') &&
                      QStringView(line).mid(1, name.size()) == name;
        } else if (inGroup && !line.startsWith('#')) {
            const qsizetype equals = line.indexOf('=');
            if (equals > 0)
                keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
        }
    }
    return keys;
}

QStringList listed(const QString &value) {
    return value.split(';', Qt::SkipEmptyParts);
}

bool isProgram(const QString &name) {
    if (name.contains('/')) {
        const QFileInfo file(name);
        return file.isFile() && file.isExecutable();
    }
    return !QStandardPaths::findExecutable(name).isEmpty();
}

/// The program that a command line starts: its first word, which may be quoted.
QString programOf(const QString &command) {
    if (command.startsWith('"'))
        return command.mid(1).section('"', 0, 0);
    return command.section(' ', 0, 0, QString::SectionSkipEmpty);
}

/// Whether the entry is an application whose programs are present. GIO takes a hidden one too.
bool starts(const QString &path) {
    const QHash<QString, QString> entry = group(path, u"Desktop Entry");
    const QString tryExec = entry.value("TryExec");
    const QString program = programOf(entry.value("Exec"));
    return entry.value("Type") == "Application" && (tryExec.isEmpty() || isProgram(tryExec)) &&
           (program.isEmpty() || isProgram(program));
}

/// The files that a desktop identifier may name in one folder: "a-b.desktop" is also b.desktop
/// in the folder a.
QStringList namedBy(const QString &id) {
    QStringList names{id};
    for (qsizetype dash = id.indexOf('-'); dash > 0 && names.size() < 64;
         dash = id.indexOf('-', dash + 1)) {
        for (qsizetype each = 0, known = names.size(); each < known; ++each)
            names.append(QString(names[each]).replace(dash, 1, '/'));
    }
    return names;
}

} // namespace

bool hasSchemeHandler(const QString &scheme) {
    if (scheme.isEmpty())
        return false;
    const QString type = "x-scheme-handler/" + scheme.toLower();
    QStringList applications{xdgDataHome() + "/applications"};
    for (const QString &data : searchPath("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        applications.append(data + "/applications");
    // The first folder in which the identifier names an application that starts.
    const auto found = [&](const QString &id) {
        return std::ranges::any_of(applications, [&](const QString &folder) {
            return std::ranges::any_of(namedBy(id), [&](const QString &name) {
                return QFile::exists(folder + '/' + name) && starts(folder + '/' + name);
            });
        });
    };

    // The lists in the order in which they count: the user's, the system's, then those that stand
    // beside the applications. A desktop's own list comes before the common one in each folder,
    // and the cache of what the folder's applications declare comes last; GIO reads what they
    // declare from that cache alone.
    QList<std::pair<QString, QStringView>> lists;
    QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower().split(':');
    desktops.removeAll({});
    QStringList folders{xdgConfigHome()};
    folders += searchPath("XDG_CONFIG_DIRS", "/etc/xdg");
    folders += applications;
    for (const QString &folder : folders) {
        for (const QString &desktop : desktops)
            lists.append({folder + '/' + desktop + "-mimeapps.list", u"Added Associations"});
        lists.append({folder + "/mimeapps.list", u"Added Associations"});
        if (applications.contains(folder))
            lists.append({folder + "/mimeinfo.cache", u"MIME Cache"});
    }

    for (const auto &[list, additions] : lists) {
        for (const QString &id : listed(group(list, u"Default Applications").value(type))) {
            if (found(id))
                return true;
        }
    }
    // A list takes away what it removes from itself and from the lists after it.
    QSet<QString> removed;
    for (const auto &[list, additions] : lists) {
        for (const QString &id : listed(group(list, u"Removed Associations").value(type)))
            removed.insert(id);
        for (const QString &id : listed(group(list, additions).value(type))) {
            if (!removed.contains(id) && found(id))
                return true;
        }
    }
    return false;
}

} // namespace platform
