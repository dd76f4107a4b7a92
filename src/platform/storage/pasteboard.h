#pragma once

#include "platform/error.h"

#include <QMap>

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

} // namespace platform
