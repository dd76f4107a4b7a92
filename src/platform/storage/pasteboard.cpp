#include "platform/storage/pasteboard.h"

#include "platform/data/text.h"
#include "platform/data/url_coding.h"
#include "platform/storage/files.h"
#include "platform/storage/property_list.h"

#include <QFile>
#include <QFileInfo>

#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

Pasteboard::Pasteboard(const QString &fileName)
    : m_path(xdgDataHome() + "/pasteboards/" + fileName + ".plist") {}

Pasteboard Pasteboard::general() {
    return Pasteboard("@general");
}

Pasteboard Pasteboard::named(const QString &name) {
    return Pasteboard(percentEncode(name, "._-"));
}

bool Pasteboard::exists() const {
    return QFile::exists(m_path);
}

Result<void> Pasteboard::create() const {
    return exists() ? Result<void>() : clear();
}

void Pasteboard::remove() const {
    QFile::remove(m_path);
}

QList<Pasteboard::Item> Pasteboard::items() const {
    const auto root = parsePropertyList(readFile(m_path).value_or(""));
    QList<Item> items;
    for (const QVariant &entry : root.value_or(QVariant()).toList()) {
        const QVariantMap stored = entry.toMap();
        Item item;
        for (const auto &[type, value] : stored.asKeyValueRange()) {
            if (const auto data = valueAs<QByteArray>(value))
                item.insert(type, *data);
        }
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}

std::optional<QByteArray> Pasteboard::data(const QString &type) const {
    for (const Item &item : items()) {
        if (item.contains(type))
            return item.value(type);
    }
    return std::nullopt;
}

std::optional<QString> Pasteboard::text() const {
    const auto bytes = data(kTextType);
    return bytes ? decodeUtf8(*bytes) : std::nullopt;
}

Result<void> Pasteboard::setItems(const QList<Item> &items) const {
    QVariantList root;
    for (const Item &item : items) {
        QVariantMap stored;
        for (const auto &[type, data] : item.asKeyValueRange())
            stored.insert(type, data);
        root.append(stored);
    }
    // What the general one holds is a hand-over, which nobody waits for after a power cut.
    return writePropertyList(m_path, root, PropertyListFormat::Binary,
                             m_path == general().m_path ? Durability::Cached : Durability::Synced);
}

Result<void> Pasteboard::setData(const QString &type, const QByteArray &data) const {
    return setItems({Item{{type, data}}});
}

Result<void> Pasteboard::setText(const QString &text) const {
    return setData(kTextType, text.toUtf8());
}

Result<void> Pasteboard::clear() const {
    return setItems({});
}

PasteboardChanges::PasteboardChanges() : m_watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // Boards are replaced by renaming, and other programs may write them in place.
    constexpr uint32_t kChanges = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                                  IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                  IN_ONLYDIR;
    const QString folder = QFileInfo(Pasteboard::general().path()).path();
    if (m_watch >= 0 && inotify_add_watch(m_watch, QFile::encodeName(folder), kChanges) < 0) {
        close(m_watch);
        m_watch = -1;
    }
}

PasteboardChanges::~PasteboardChanges() {
    if (m_watch >= 0)
        close(m_watch);
}

bool PasteboardChanges::takeChanged(const Pasteboard &board) {
    drain();
    if (m_watch < 0)
        return true;
    const QString name = QFileInfo(board.path()).fileName();
    const bool changed = !m_unchanged.contains(name);
    m_unchanged.insert(name);
    return changed;
}

void PasteboardChanges::drain() {
    alignas(inotify_event) char buffer[4096];
    ssize_t length = 0;
    while (m_watch >= 0 && (length = read(m_watch, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event)) + event->len;
            if (event->mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                // Lost events, or a folder that is no longer the boards' own: trust nothing.
                m_unchanged.clear();
                if (!(event->mask & IN_Q_OVERFLOW)) {
                    close(m_watch);
                    m_watch = -1;
                }
            } else if (event->len) {
                m_unchanged.remove(QFile::decodeName(event->name));
            }
        }
    }
}

} // namespace platform
