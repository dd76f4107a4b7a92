#pragma once

#include <QString>
#include <QVariant>

namespace weibo {

struct BoundSQL {
    QString sql;
    QVariantList arguments;
};

/// Turns each printf-like conversion of `format` into a question mark, and the next of `values`
/// into its argument, of the type that the conversion names: %@ %c %s %d %D %i %u %U %f %g %hi %hu
/// %qi %qu %ld %lu %lld %llu. "%%" is a percent sign; any other percent sign is dropped.
BoundSQL extractSQL(const QString &format, const QVariantList &values);

/// In single quotes, for the places where SQL takes no parameter.
QString quotedName(QString name);

} // namespace weibo
