#pragma once

#include <QStringList>
#include <QVariant>

namespace push {

/// Values by key, in the order in which their keys were first added. A cheap value.
class HashArray {
public:
    /// Empty for an archive that is damaged or whose containers disagree.
    static HashArray fromArchive(const QByteArray &bytes);
    /// Its values must be such as a keyed archive can hold.
    QByteArray toArchive() const;

    /// A key that is known keeps its place. An invalid object or an empty key is refused.
    void addObject(const QVariant &object, const QString &key);

    /// Each is invalid when there is no such entry.
    QVariant objectForKey(const QString &key) const;
    QVariant objectAtIndex(qsizetype index) const { return m_objects.value(index); }

    void removeObjectForKey(const QString &key);
    void removeObjectAtIndex(qsizetype index);
    void removeAllObjects() { *this = {}; }

    qsizetype count() const { return m_objects.size(); }
    const QStringList &keys() const { return m_keys; }
    /// The key at each index, by the index's number, as the archive keeps them.
    QMap<qsizetype, QString> dictForIdKey() const;
    QString description() const;

private:
    QVariantMap dictForKeyID() const;
    QVariant archivedKeys() const;

    // Side by side. There are so few that searching the keys beats keeping an index of them.
    QStringList m_keys;
    QVariantList m_objects;
};

} // namespace push
