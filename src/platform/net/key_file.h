#pragma once

#include <QByteArrayList>
#include <QHash>
#include <QStringList>

#include <optional>

namespace platform {

/// A desktop-style key file, read as the desktop's own library reads the lists of applications
/// and their entries: the desktop starts nothing from a file that its reader refuses, and chooses
/// by the values as that reader gives them, so a lookup that reads the same files must refuse the
/// same files and see the same values. Groups that appear twice are one group, and of a key given
/// twice in a group the last value counts. Any thread.
class KeyFile {
public:
    /// None for a file that the desktop's reader refuses as a whole: one with a line that is no
    /// comment, group or entry, a group or key whose name has the wrong form, an entry before the
    /// first group, or an encoding other than UTF-8 named in its first group.
    static std::optional<KeyFile> parse(QByteArrayView text);

    /// The name of the first group.
    const QByteArray &startGroup() const { return m_startGroup; }
    /// The keys of the group, in no particular order.
    QByteArrayList keys(const QByteArray &group) const;

    /// The value as a text: valid UTF-8, with its escapes undone. An escape that means nothing
    /// stays as it is written, and a backslash at the end is dropped. None where there is no key
    /// or the value is not UTF-8.
    std::optional<QByteArray> string(const QByteArray &group, const QByteArray &key) const;
    /// The value as a list of texts, each item ended by `;` unless it is escaped, with its blanks
    /// kept: " b.desktop" is not "b.desktop". None where `string` would be none, or where an escape
    /// means nothing.
    std::optional<QStringList> stringList(const QByteArray &group, const QByteArray &key) const;
    /// True only for "true" or "1", blanks after them aside; anything else is false.
    bool flag(const QByteArray &group, const QByteArray &key) const;

private:
    const QByteArray *raw(const QByteArray &group, const QByteArray &key) const;

    QByteArray m_startGroup;
    QHash<QByteArray, QHash<QByteArray, QByteArray>> m_groups;
};

} // namespace platform
