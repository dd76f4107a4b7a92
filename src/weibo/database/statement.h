#pragma once

#include <QString>
#include <QVariant>

#include <span>
#include <vector>

struct sqlite3_stmt;

namespace weibo {

/// The values for a statement's parameters, borrowed for one call: a list for its question marks,
/// in order, or a map whose keys are its ":name" parameters without the colon.
///
/// An invalid variant is NULL, a `QByteArray` a blob, and a `QDateTime` a double of seconds since
/// 1970. Booleans, `int` and 64-bit integers are integers, `float` and `double` are doubles, and
/// everything else, other integer types too, is bound as its text.
struct WBArguments {
    WBArguments() = default;
    WBArguments(std::initializer_list<QVariant> values) : positional(values) {}
    WBArguments(const QVariantList &values) : positional(values.constData(), values.size()) {}
    WBArguments(const QVariantMap &values) : named(&values) {}

    std::span<const QVariant> positional;
    const QVariantMap *named = nullptr;
};

/// What a value looks like as text, in the log or in a column.
QString descriptionOf(const QVariant &value);

/// A prepared statement, which it finalises.
class WBStatement {
public:
    WBStatement(sqlite3_stmt *statement, QString query);
    ~WBStatement();
    Q_DISABLE_COPY_MOVE(WBStatement)

    /// Null once closed.
    sqlite3_stmt *statement() const { return m_statement; }
    const QString &query() const { return m_query; }
    qint64 useCount() const { return m_useCount; }
    int parameterCount() const { return int(m_boundBytes.size()); }
    QString description() const;

    /// Parameters count from 1. Returns SQLite's code.
    int bindObject(const QVariant &value, int parameter);

    /// A statement is in use from `beginUse` until `reset`.
    void beginUse();
    bool isInUse() const { return m_inUse; }
    /// Returns SQLite's code.
    int reset();
    void close();

private:
    int bindText(const QString &text, int parameter);

    sqlite3_stmt *m_statement;
    QString m_query;
    qint64 m_useCount = 0;
    bool m_inUse = false;
    /// SQLite borrows text and blobs, and a query reads them long after its caller's are gone.
    std::vector<QByteArray> m_boundBytes;
};

} // namespace weibo
