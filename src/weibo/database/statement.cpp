#include "weibo/database/statement.h"

#include <QDateTime>
#include <QDebug>

#include <sqlite3.h>

namespace weibo {

QString descriptionOf(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QString::number(value.toInt());
    default:
        return value.canConvert<QString>() ? value.toString() : QDebug::toString(value);
    }
}

WBStatement::WBStatement(sqlite3_stmt *statement, QString query)
    : m_statement(statement), m_query(std::move(query)),
      m_boundBytes(sqlite3_bind_parameter_count(statement)) {}

WBStatement::~WBStatement() {
    close();
}

QString WBStatement::description() const {
    return QString::asprintf("<WBStatement: %p> %lld hit(s) for query ",
                             static_cast<const void *>(this), m_useCount) +
           m_query;
}

int WBStatement::bindObject(const QVariant &value, int parameter) {
    if (parameter < 1 || size_t(parameter) > m_boundBytes.size())
        return SQLITE_RANGE;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return sqlite3_bind_null(m_statement, parameter);
    case QMetaType::QByteArray: {
        const QByteArray &blob = keep(value.toByteArray(), parameter);
        return sqlite3_bind_blob64(m_statement, parameter, blob.constData(), blob.size(),
                                   SQLITE_STATIC);
    }
    case QMetaType::QDateTime:
        return sqlite3_bind_double(m_statement, parameter,
                                   value.toDateTime().toMSecsSinceEpoch() / 1000.0);
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(m_statement, parameter, value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(m_statement, parameter, qint64(value.toULongLong()));
    case QMetaType::Float:
    case QMetaType::Double:
        return sqlite3_bind_double(m_statement, parameter, value.toDouble());
    default:
        const QByteArray &text = keep(descriptionOf(value).toUtf8(), parameter);
        return sqlite3_bind_text(m_statement, parameter, text.constData(), -1, SQLITE_STATIC);
    }
}

const QByteArray &WBStatement::keep(QByteArray bytes, int parameter) {
    return m_boundBytes[parameter - 1] = std::move(bytes);
}

void WBStatement::beginUse() {
    m_inUse = true;
    ++m_useCount;
}

int WBStatement::reset() {
    m_inUse = false;
    return sqlite3_reset(m_statement);
}

void WBStatement::close() {
    sqlite3_finalize(std::exchange(m_statement, nullptr));
    m_boundBytes.clear();
}

} // namespace weibo
