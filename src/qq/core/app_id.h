#pragma once

#include "qq/core/values.h"

#include <QList>

/// The two forms of the application's QQ id. There is one record for the process.
namespace qq::TXAppidConvert {

/// An early application, which the QQ application knows under another number than its id.
struct Alias {
    quint32 qqAppId;
    quint32 connectionId;
};

/// Reads lines of "QQ-APP-ID CONNECTION-ID", passing over any other.
QList<Alias> parseAliases(const QByteArray &table);
/// Those of resources/data/qq/app_ids.txt.
const QList<Alias> &shippedAliases();

/// False, leaving the record empty, unless `appId` is at most ten digits that fit 32 bits.
bool InitWithAppId(const QString &appId, const QList<Alias> &aliases = shippedAliases());

/// The id in decimal, without leading zeros.
Text GetConnectionAppId();
/// "QQ" and eight hexadecimal digits: the scheme on which QQ answers a share.
Text GetMQQAppId();

} // namespace qq::TXAppidConvert
