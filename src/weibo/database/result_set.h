#pragma once

#include "weibo/database/statement.h"

#include <QDateTime>
#include <QHash>
#include <QObject>

#include <memory>
#include <optional>
#include <variant>

namespace weibo {

class WBDatabase;

/// A cursor over the rows of one query. It may outlive its database, whose `close` closes it.
class WBResultSet final {
public:
    /// An index from 0, or a name in any letter case.
    using Column = std::variant<int, QString>;

    WBResultSet(std::shared_ptr<WBStatement> statement, WBDatabase &parent);
    ~WBResultSet();
    Q_DISABLE_COPY_MOVE(WBResultSet)

    /// A query made in a loop takes the memory of the result set that the last one gave back.
    static void *operator new(std::size_t size);
    static void operator delete(void *memory, std::size_t size);

    /// Moves to the next row. At the end, and on an error, it closes the set and is false.
    bool next();
    /// Whether the last thing that the connection did was to yield a row.
    bool hasAnotherRow() const;
    void close();

    const QString &query() const { return m_statement ? m_statement->query() : m_query; }
    /// Null once closed.
    const WBStatement *statement() const { return m_statement.get(); }

    int columnCount() const;
    /// -1, with a warning, for a name that no column has. Of equal names the last one counts.
    int columnIndexForName(const QString &name) const;
    QString columnNameForIndex(int index) const;
    /// The names are in lower case.
    const QHash<QString, int> &columnNameToIndexMap() const;

    /// NULL and a column that is not there read as 0 or nothing.
    int intForColumn(const Column &column) const;
    qint64 longForColumn(const Column &column) const;
    qint64 longLongIntForColumn(const Column &column) const { return longForColumn(column); }
    quint64 unsignedLongLongIntForColumn(const Column &column) const;
    bool boolForColumn(const Column &column) const;
    double doubleForColumn(const Column &column) const;
    std::optional<QString> stringForColumn(const Column &column) const;
    /// From seconds since 1970, to the millisecond.
    std::optional<QDateTime> dateForColumn(const Column &column) const;
    std::optional<QByteArray> dataForColumn(const Column &column) const;
    /// These two point into SQLite's own bytes, which last until `next` or `close`.
    std::optional<QByteArrayView> dataNoCopyForColumn(const Column &column) const;
    const char *UTF8StringForColumn(const Column &column) const;
    bool columnIsNull(const Column &column) const;
    /// A `qint64`, `double`, `QByteArray` or `QString`; for NULL, a variant that holds `nullptr`.
    QVariant objectForColumn(const Column &column) const;

    // The same by index and by name alone, for callers that say which they mean.
    int intForColumnIndex(int index) const { return intForColumn(index); }
    qint64 longForColumnIndex(int index) const { return longForColumn(index); }
    qint64 longLongIntForColumnIndex(int index) const { return longForColumn(index); }
    quint64 unsignedLongLongIntForColumnIndex(int index) const {
        return unsignedLongLongIntForColumn(index);
    }
    bool boolForColumnIndex(int index) const { return boolForColumn(index); }
    double doubleForColumnIndex(int index) const { return doubleForColumn(index); }
    std::optional<QString> stringForColumnIndex(int index) const { return stringForColumn(index); }
    std::optional<QDateTime> dateForColumnIndex(int index) const { return dateForColumn(index); }
    std::optional<QByteArray> dataForColumnIndex(int index) const { return dataForColumn(index); }
    std::optional<QByteArrayView> dataNoCopyForColumnIndex(int index) const {
        return dataNoCopyForColumn(index);
    }
    const char *UTF8StringForColumnIndex(int index) const { return UTF8StringForColumn(index); }
    const char *UTF8StringForColumnName(const QString &name) const {
        return UTF8StringForColumn(name);
    }
    bool columnIndexIsNull(int index) const { return columnIsNull(index); }
    QVariant objectForColumnIndex(int index) const { return objectForColumn(index); }
    QVariant objectForColumnName(const QString &name) const { return objectForColumn(name); }

    /// The row under lower-case names. All three are nothing, with a warning, off a row.
    std::optional<QVariantMap> resultDict() const;
    /// The row under the names as SQLite reports them.
    std::optional<QVariantMap> resultDictionary() const;
    /// The row as text under lower-case names, without its NULLs.
    std::optional<QMap<QString, QString>> stringResultDict() const;
    /// Sets the property named like each column that is not NULL to that column's text.
    void kvcMagic(QObject &object) const;

private:
    sqlite3_stmt *handle() const { return m_statement ? m_statement->statement() : nullptr; }
    void release();
    int indexOf(const Column &column) const;
    bool requireRow() const;

    std::shared_ptr<WBStatement> m_statement;
    /// Null once closed.
    WBDatabase *m_parent;
    /// Taken over from the statement at closing.
    QString m_query;
    mutable QHash<QString, int> m_columnIndexes;
};

} // namespace weibo
