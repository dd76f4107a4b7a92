#pragma once

#include "qq/core/values.h"

namespace qq {

/// Keeps archivable values in memory under keys such as "NSString_0", and can leave one on the
/// general pasteboard for another application. Main thread.
class TencentDataMgr {
public:
    /// The values by key, grouped by the class part of their keys.
    using DataDic = QMap<QString, QVariantMap>;

    static TencentDataMgr &getInstance();

    /// The key, which no stored value has. Nothing for a value that cannot be archived.
    Text addObjectInDataMgr(const QVariant &object);
    /// Invalid when nothing is stored under the key.
    QVariant objByKey(const QString &key) const;

    /// False only for a key without a class name and "_" at its start.
    bool removeKeyFromDataMgr(const QString &key);
    /// Removes every value equal to `object`.
    void removeObjectFromDataMgr(const QVariant &object);
    void removeAllObject() { m_dataDic.clear(); }

    /// The bytes of the value's archive; 0 when there is none.
    qsizetype objSize(const QString &key) const { return lengthOf(archiveOf(key)); }
    /// The pasteboard type under which the archive now lies.
    Text addObjectInPastboard(const QString &key) const;

    const DataDic &dataDic() const { return m_dataDic; }
    void setDataDic(DataDic dataDic) { m_dataDic = std::move(dataDic); }

private:
    Bytes archiveOf(const QString &key) const;

    DataDic m_dataDic;
};

} // namespace qq
