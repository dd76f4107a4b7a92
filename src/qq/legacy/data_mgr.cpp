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

} // namespace

TencentDataMgr &TencentDataMgr::getInstance() {
    static auto *manager = new TencentDataMgr;
    return *manager;
}

Text TencentDataMgr::addObjectInDataMgr(const QVariant &object) {
    if (!object.isValid() || !platform::archive(object))
        return std::nullopt;
    const QString className = archivedClassName(object);
    auto number = std::count_if(m_objects.keyBegin(), m_objects.keyEnd(), [&](const QString &key) {
        return key.section('_', 0, -2) == className;
    });
    QString key;
    do
        key = className + '_' + QString::number(number++);
    while (m_objects.contains(key));
    m_objects.insert(key, object);
    return key;
}

bool TencentDataMgr::removeKeyFromDataMgr(const QString &key) {
    m_objects.remove(key);
    return key.lastIndexOf('_') > 0;
}

void TencentDataMgr::removeObjectFromDataMgr(const QVariant &object) {
    for (const QString &key : m_objects.keys(object))
        m_objects.remove(key);
}

Text TencentDataMgr::addObjectInPastboard(const QString &key) const {
    const Bytes bytes = archiveOf(key);
    const QString type = "com.tencent.qqapi.data" + key;
    return bytes && platform::Pasteboard::general().setData(type, *bytes) ? type : Text();
}

Bytes TencentDataMgr::archiveOf(const QString &key) const {
    return m_objects.contains(key) ? platform::archive(m_objects[key]) : std::nullopt;
}

} // namespace qq
