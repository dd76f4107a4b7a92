#include "platform/settings.h"

#include "platform/resources.h"
#include "platform/storage/files.h"

#include <QRegularExpression>
#include <QUrl>

#include <mutex>

namespace platform {
namespace {

const QString kDomain = "SettingsErrorDomain";

struct Entry {
    QString key;
    QString value;
    /// From the comment "; Takes: ..." above the key.
    QString kinds;
};

// QSettings is not used: it splits values at commas and passes over lines that it cannot read.
Result<QList<Entry>> parseIni(const QString &text) {
    static const QString kKindsMark = "; Takes:";
    QList<Entry> entries;
    QString section;
    QString kinds;
    int number = 0;
    for (const QString &rawLine : text.split('\n')) {
        ++number;
        const QString line = rawLine.trimmed();
        const qsizetype equals = line.indexOf('=');
        if (line.startsWith(kKindsMark)) {
            kinds = line.mid(kKindsMark.size()).trimmed();
        } else if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) {
            continue;
        } else if (line.startsWith('[') && line.endsWith(']')) {
            section = line.mid(1, line.size() - 2);
        } else if (equals > 0) {
            QString value = line.mid(equals + 1).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            entries.append(
                {section + '/' + line.left(equals).trimmed(), value, std::exchange(kinds, {})});
        } else {
            return failure(kDomain, 1, QString("line %1 is not KEY = VALUE").arg(number));
        }
    }
    return entries;
}

bool isOfKind(const QString &value, const QString &kind) {
    bool ok = false;
    if (kind == "text") {
        ok = true;
    } else if (kind == "integer") {
        value.toLongLong(&ok);
    } else if (kind == "number") {
        ok = qIsFinite(value.toDouble(&ok)) && ok;
    } else if (kind == "size") {
        static const QRegularExpression size("^[1-9]\\d{2,3}x[1-9]\\d{2,3}$");
        ok = size.match(value).hasMatch();
    } else if (kind == "address") {
        const QUrl url(value, QUrl::StrictMode);
        ok = url.isValid() && !url.host().isEmpty() && !url.hasQuery() && !url.hasFragment() &&
             (url.scheme() == "http" || url.scheme() == "https");
    } else {
        ok = value == kind;
    }
    return ok;
}

struct Settings {
    Settings() {
        const QString defaults = QString::fromUtf8(resourceData("settings.example.ini").value());
        const QList<Entry> declared = parseIni(defaults).value();
        for (const Entry &entry : declared)
            entries.insert(entry.key, entry);
    }

    std::mutex mutex;
    QHash<QString, Entry> entries;
};

Settings &settings() {
    static auto *settings = new Settings;
    return *settings;
}

} // namespace

QString setting(const QString &key) {
    const std::lock_guard lock(settings().mutex);
    const auto entry = settings().entries.constFind(key);
    if (entry == settings().entries.constEnd())
        qFatal("The setting %s is not declared", qPrintable(key));
    return entry->value;
}

QString serviceAddress(const QString &key, const QString &path) {
    QString base = setting(key);
    // Without the port that the scheme implies.
    using Default = std::pair<QStringView, QStringView>;
    for (const auto &[scheme, port] :
         {Default(u"http://", u":80"), Default(u"https://", u":443")}) {
        if (!base.startsWith(scheme))
            continue;
        const qsizetype end = base.indexOf(u'/', scheme.size());
        const QStringView server = QStringView(base).first(end < 0 ? base.size() : end);
        if (server.endsWith(port) && server.size() > scheme.size() + port.size())
            base.remove(server.size() - port.size(), port.size());
    }
    if (path.isEmpty())
        return base;
    if (base.endsWith('/'))
        base.chop(1);
    return path.startsWith('/') ? base + path : base + '/' + path;
}

Result<void> changeSetting(const QString &key, const QString &value) {
    const std::lock_guard lock(settings().mutex);
    const auto entry = settings().entries.find(key);
    if (entry == settings().entries.end())
        return failure(kDomain, 2, "unknown setting " + key);
    if (std::ranges::none_of(entry->kinds.split('|'),
                             [&](const QString &kind) { return isOfKind(value, kind.trimmed()); }))
        return failure(kDomain, 3, "bad value for " + key + ", which takes: " + entry->kinds);
    entry->value = value;
    return {};
}

Result<void> loadSettingsFile(const QString &path) {
    const Result<QByteArray> bytes = readFile(path);
    if (!bytes)
        return failure(bytes.error());
    const auto inFile = [&](const Error &error) {
        return failure(kDomain, error.code, path + ": " + error.description());
    };
    const Result<QList<Entry>> entries = parseIni(QString::fromUtf8(*bytes));
    if (!entries)
        return inFile(entries.error());
    for (const Entry &entry : *entries) {
        if (const Result<void> changed = changeSetting(entry.key, entry.value); !changed)
            return inFile(changed.error());
    }
    return {};
}

} // namespace platform
