#include "push/store/hash_array.h"

#include "platform/data/json.h"
#include "platform/storage/keyed_archive.h"
#include "push/utils.h"

namespace push {
namespace {

const QString kClassName = "HashArray";
const QString kObjectsKey = "arrayForObjects";
const QString kIndexesKey = "dictForKeyID";
const QString kKeysKey = "dictForIdKey";

} // namespace

HashArray HashArray::fromArchive(const QByteArray &bytes) {
    const auto root = platform::unarchive(bytes, {kClassName})
                          .value_or(QVariant())
                          .value<platform::ArchivedObject>();
    const QVariantMap keys = root.value(kKeysKey).toMap();
    HashArray array;
    array.m_objects = root.value(kObjectsKey).toList();
    // The reader gives index numbers back in decimal, so an archive written with the indexes as
    // texts, as older versions did, reads the same.
    for (qsizetype index = 0; index < array.count(); ++index)
        array.m_keys.append(keys.value(QString::number(index)).toString());

    const QVariantMap indexes = array.dictForKeyID();
    if (indexes.size() != array.count() || indexes != root.value(kIndexesKey).toMap())
        return {};
    return array;
}

QByteArray HashArray::toArchive() const {
    const platform::ArchivedObject root{.classes = {kClassName},
                                        .fields = {{kObjectsKey, m_objects},
                                                   {kIndexesKey, dictForKeyID()},
                                                   {kKeysKey, archivedKeys()}}};
    return platform::archive(QVariant::fromValue(root)).value_or(QByteArray());
}

void HashArray::addObject(const QVariant &object, const QString &key) {
    if (!object.isValid() || key.isEmpty())
        return outLog("HashArray object or key nil");
    if (const qsizetype index = m_keys.indexOf(key); index >= 0) {
        outLog("replace Object at [%1]", index);
        m_objects[index] = object;
        return;
    }
    outLog("    add Object at [%1]", count());
    m_keys.append(key);
    m_objects.append(object);
}

QVariant HashArray::objectForKey(const QString &key) const {
    return objectAtIndex(m_keys.indexOf(key));
}

void HashArray::removeObjectForKey(const QString &key) {
    if (const qsizetype index = m_keys.indexOf(key); index >= 0)
        removeObjectAtIndex(index);
}

void HashArray::removeObjectAtIndex(qsizetype index) {
    if (index < 0 || index >= count())
        return outLog(
            "updateObjectIndexAfterRemove index error index is over arrayForObjects count");
    m_keys.removeAt(index);
    m_objects.removeAt(index);
}

QString HashArray::description() const {
    // The numbers in their own order, which their texts would not keep past 9.
    QStringList keys;
    for (const auto &[index, key] : dictForIdKey().asKeyValueRange())
        keys << QString("\"%1\":%2").arg(index).arg(QString::fromUtf8(platform::toJson(key)));
    return QString("[%1][%2][{%3}]")
        .arg(logText(m_objects), logText(dictForKeyID()), keys.join(','));
}

QVariantMap HashArray::dictForKeyID() const {
    QVariantMap indexes;
    for (qsizetype index = 0; index < count(); ++index)
        indexes.insert(m_keys[index], index);
    return indexes;
}

QVariant HashArray::archivedKeys() const {
    // Readers look the keys up by index number, not by its text.
    platform::ArchivedDictionary archived;
    for (const auto &[index, key] : dictForIdKey().asKeyValueRange()) {
        archived.keys.append(index);
        archived.values.append(key);
    }
    return QVariant::fromValue(archived);
}

QMap<qsizetype, QString> HashArray::dictForIdKey() const {
    QMap<qsizetype, QString> keys;
    for (qsizetype index = 0; index < count(); ++index)
        keys.insert(index, m_keys[index]);
    return keys;
}

} // namespace push
