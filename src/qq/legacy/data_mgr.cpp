#include "qq/legacy/data_mgr.h"

#include "qq/core/archiving.h"

namespace qq {
namespace {

/// The class as which a reader of the archive sees the value.
QString archivedClassName(const QVariant &value) {
    if (const auto object = platform::valueAs<platform::ArchivedObject>(value))
        return object->className();
    if (platform::valueAs<platform::RawUrl>(value))
        return "NSURL";
    switch (value.typeId()) {
    case QMetaType::QString:
        return "NSString";
    case QMetaType::QByteArray:
        return "NSData";
    case QMetaType::QDateTime:
        return "NSDate";
    case QMetaType::QVariantMap:
        return "NSDictionary";
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return "NSArray";
    case QMetaType::Nullptr:
        return "NSNull";
    default:
        return "NSNumber";
    }
}

/// The text before the last "_", which must not be the first character.
Text classOfKey(const QString &key) {
    const qsizetype at = key.lastIndexOf('_');
    return at > 0 ? Text(key.left(at)) : std::nullopt;
}

} // namespace

TencentDataMgr &TencentDataMgr::getInstance() {
    static auto *manager = new TencentDataMgr;
    return *manager;
}

Text TencentDataMgr::addObjectInDataMgr(const QVariant &object) {
    if (!object.isValid() || !platform::archive(object))
        return std::nullopt;
    const QString className = archivedClassName(object);
    QVariantMap &group = m_dataDic[className];
    // A removal leaves fewer keys than numbers handed out, so the count may name a key in use.
    auto number = group.size();
    QString key;
    do
        key = className + '_' + QString::number(number++);
    while (group.contains(key));
    group.insert(key, object);
    return key;
}

QVariant TencentDataMgr::objByKey(const QString &key) const {
    const Text className = classOfKey(key);
    return className ? m_dataDic.value(*className).value(key) : QVariant();
}

bool TencentDataMgr::removeKeyFromDataMgr(const QString &key) {
    const Text className = classOfKey(key);
    if (className && m_dataDic.contains(*className))
        m_dataDic[*className].remove(key);
    return className.has_value();
}

void TencentDataMgr::removeObjectFromDataMgr(const QVariant &object) {
    for (QVariantMap &group : m_dataDic) {
        for (const QString &key : group.keys(object))
            group.remove(key);
    }
}

Text TencentDataMgr::addObjectInPastboard(const QString &key) const {
    const Bytes bytes = archiveOf(key);
    const QString type = "com.tencent.qqapi.data" + key;
    return bytes && platform::Pasteboard::general().setData(type, *bytes) ? type : Text();
}

Bytes TencentDataMgr::archiveOf(const QString &key) const {
    const QVariant object = objByKey(key);
    return object.isValid() ? platform::archive(object) : std::nullopt;
}

} // namespace qq
