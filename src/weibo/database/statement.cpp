#include "weibo/database/statement.h"

#include <QDateTime>
#include <QDebug>
#include <QStringEncoder>

#include <sqlite3.h>

namespace weibo {
namespace {

/// For a variant that is known to hold a `T`: its conversions cost as much as the binding.
template <typename T>
const T &held(const QVariant &value) {
    return *static_cast<const T *>(value.constData());
}

} // namespace

QString descriptionOf(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QString::number(value.toInt());
    default:
        return value.canConvert<QString>() ? value.toString() : QDebug::toString(value);
    }
}

QVariant WBValue::toVariant() const {
    switch (m_kind) {
    case Kind::Integer:
        return m_integer;
    case Kind::Real:
        return m_real;
    case Kind::Text:
        return *m_text;
    default:
        return variant();
    }
}

WBStatement::WBStatement(sqlite3_stmt *statement, QString query)
    : m_statement(statement), m_query(std::move(query)),
      m_parameterCount(sqlite3_bind_parameter_count(statement)), m_boundBytes(m_parameterCount) {}

WBStatement::~WBStatement() {
    close();
}

QString WBStatement::description() const {
    return QString::asprintf("<WBStatement: %p> %lld hit(s) for query ",
                             static_cast<const void *>(this), m_useCount) +
           m_query;
}

int WBStatement::bindObject(const QVariant &value, int parameter) {
    if (parameter < 1 || parameter > parameterCount())
        return SQLITE_RANGE;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return sqlite3_bind_null(m_statement, parameter);
    case QMetaType::QByteArray: {
        const QByteArray &blob = m_boundBytes[parameter - 1] = held<QByteArray>(value);
        return sqlite3_bind_blob64(m_statement, parameter, blob.constData(), blob.size(),
                                   SQLITE_STATIC);
    }
    case QMetaType::QDateTime:
        return sqlite3_bind_double(m_statement, parameter,
                                   held<QDateTime>(value).toMSecsSinceEpoch() / 1000.0);
    case QMetaType::Bool:
    case QMetaType::Long:
        return sqlite3_bind_int64(m_statement, parameter, value.toLongLong());
    case QMetaType::Int:
        return sqlite3_bind_int64(m_statement, parameter, held<int>(value));
    case QMetaType::LongLong:
        return sqlite3_bind_int64(m_statement, parameter, held<qint64>(value));
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(m_statement, parameter, qint64(value.toULongLong()));
    case QMetaType::Float:
        return sqlite3_bind_double(m_statement, parameter, held<float>(value));
    case QMetaType::Double:
        return sqlite3_bind_double(m_statement, parameter, held<double>(value));
    case QMetaType::QString:
        return bindText(held<QString>(value), parameter);
    default:
        return bindText(descriptionOf(value), parameter);
    }
}

int WBStatement::bindValue(const WBValue &value, int parameter) {
    if (parameter < 1 || parameter > parameterCount())
        return SQLITE_RANGE;
    // As `bindObject` binds the variant of each.
    switch (value.kind()) {
    case WBValue::Kind::Integer:
        return sqlite3_bind_int64(m_statement, parameter, value.integer());
    case WBValue::Kind::Real:
        return sqlite3_bind_double(m_statement, parameter, value.real());
    case WBValue::Kind::Text:
        return bindText(value.text(), parameter);
    default:
        return bindObject(value.variant(), parameter);
    }
}

int WBStatement::bindText(const QString &text, int parameter) {
    // The buffer serves every run of a cached statement.
    QByteArray &buffer = m_boundBytes[parameter - 1];
    // Most texts are ASCII, which takes two plain loops that the compiler vectorises, where the
    // encoder would keep state for every unit.
    const auto *units = reinterpret_cast<const ushort *>(text.constData());
    const qsizetype size = text.size();
    ushort all = 0;
    for (qsizetype i = 0; i < size; ++i)
        all |= units[i];
    if (all < 0x80) {
        if (buffer.size() < size + 1)
            buffer.resize(size + 1);
        char *bytes = buffer.data();
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char(units[i]);
        bytes[size] = '\0';
        return sqlite3_bind_text(m_statement, parameter, bytes, -1, SQLITE_STATIC);
    }
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    if (const qsizetype room = encoder.requiredSpace(text.size()) + 1; buffer.size() < room)
        buffer.resize(room);
    *encoder.appendToBuffer(buffer.data(), text) = '\0';
    return sqlite3_bind_text(m_statement, parameter, buffer.constData(), -1, SQLITE_STATIC);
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
    m_parameterCount = 0;
}

} // namespace weibo
