#pragma once

#include "platform/error.h"

#include <QMap>
#include <QSet>

#include <optional>

namespace platform {

/// A board on which programs leave data for each other. It is a file, read afresh at each use, and
/// has nothing to do with the desktop's clipboard. A damaged one reads as empty. Any thread.
class Pasteboard {
public:
    /// Data by type.
    using Item = QMap<QString, QByteArray>;

    static inline const QString kTextType = QStringLiteral("public.utf8-plain-text");

    static Pasteboard general();
    /// Naming a board does not create it; writing to it does.
    static Pasteboard named(const QString &name);

    bool exists() const;
    /// Makes an empty board unless there is one.
    Result<void> create() const;
    void remove() const;

    QList<Item> items() const;
    /// From the first item that has this type.
    std::optional<QByteArray> data(const QString &type) const;
    std::optional<QString> text() const;

    /// Each of these replaces all that the board held.
    [[nodiscard]] Result<void> setItems(const QList<Item> &items) const;
    [[nodiscard]] Result<void> setData(const QString &type, const QByteArray &data) const;
    [[nodiscard]] Result<void> setText(const QString &text) const;
    Result<void> clear() const;

    const QString &path() const { return m_path; }

private:
    explicit Pasteboard(const QString &fileName);

    QString m_path;
};

/// Tells whether a board may have been written, replaced or removed, by any program, since it was
/// last asked about it. A file's size and times cannot: a write in place within one tick of the
/// file clock leaves them as they were. The creating thread's.
class PasteboardChanges {
public:
    PasteboardChanges();
    ~PasteboardChanges();
    Q_DISABLE_COPY_MOVE(PasteboardChanges)

    /// True at the first question about a board, and always when the boards cannot be watched.
    bool takeChanged(const Pasteboard &board);

private:
    void drain();

    int m_watch = -1;
    /// File names of the boards asked about that nothing has touched since.
    QSet<QString> m_unchanged;
};

} // namespace platform
