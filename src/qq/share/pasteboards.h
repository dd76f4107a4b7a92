#pragma once

#include "platform/storage/pasteboard.h"

#include <QVariant>

/// The pasteboards shared with QQ. Each holds a keyed archive under a type that is its own name,
/// and reads only objects of the one class that it is made for. Main thread.
namespace qq {

class QQPasteboard {
public:
    /// `acceptedClass` is empty for a board of plain values.
    explicit QQPasteboard(QString name, QString acceptedClass = {});

    const QString &name() const { return m_name; }
    /// Also takes its type off the general pasteboard.
    void clear() const;

protected:
    QVariant read(const platform::Pasteboard &board, const QString &acceptedClass) const;
    bool write(const platform::Pasteboard &board, const QVariant &value) const;
    platform::Pasteboard ownBoard() const { return platform::Pasteboard::named(m_name); }

    QString m_name;
    QString m_acceptedClass;
};

/// One value. Reading gives an invalid one when there is none, and writing one removes it.
class QQObjectPasteboard : public QQPasteboard {
public:
    using QQPasteboard::QQPasteboard;

    QVariant object() const;
    QVariant objectFromGeneralPastboard() const;
    [[nodiscard]] bool setObject(const QVariant &object) const;
    [[nodiscard]] bool setObjectByGeneralPastboard(const QVariant &object) const;
};

/// A list whose elements are archived one by one, so that a program can change its own and pass on
/// those that it cannot read. An element that cannot be archived is kept as a null.
class QQDataArray {
public:
    QQDataArray() = default;
    explicit QQDataArray(const QVariantList &objects);
    static QQDataArray arrayWithObjectArray(const QVariantList &objects) {
        return QQDataArray(objects);
    }

    /// An element that is a null, or cannot be read as `acceptedClass` when one is named, is a
    /// null.
    QVariantList objectArray(const QString &acceptedClass = {}) const;
    qsizetype count() const { return m_archives.size(); }

    void addObject(const QVariant &object);
    /// False, and nothing changes, for an index outside the list.
    bool replaceObjectAtIndex(qsizetype index, const QVariant &object);
    bool removeObjectAtIndex(qsizetype index);
    void removeAllObjects() { m_archives.clear(); }

    /// In the keyed archive's form, under the class name that QQ reads.
    QVariant archived() const;
    /// Nothing for what is not such an array.
    static std::optional<QQDataArray> fromArchived(const QVariant &value);

private:
    QVariantList m_archives;
};

class QQArrayPasteboard : public QQPasteboard {
public:
    using QQPasteboard::QQPasteboard;

    /// An element that cannot be read is a null. Nothing when there is no list.
    std::optional<QVariantList> objectArray() const;

    /// False, and nothing changes, for an invalid object or an index outside the list.
    [[nodiscard]] bool addObject(const QVariant &object) const;
    [[nodiscard]] bool replaceObjectAtIndex(qsizetype index, const QVariant &object) const;
    [[nodiscard]] bool removeObjectAtIndex(qsizetype index) const;

private:
    std::optional<QQDataArray> storedArray() const;
    bool store(const QQDataArray &array) const;
};

/// The boards made so far. Null for an empty name, and for one that is taken by the other kind.
namespace QQPasteboardMgr {

const QQObjectPasteboard *getObjectPasteboardByName(const QString &name,
                                                    const QString &acceptedClass = {});
const QQArrayPasteboard *getArrayPasteboardByName(const QString &name,
                                                  const QString &acceptedClass = {});

} // namespace QQPasteboardMgr
} // namespace qq
