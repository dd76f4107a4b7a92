#pragma once

#include <QString>
#include <QVariant>

#include <optional>
#include <span>
#include <type_traits>
#include <vector>

struct sqlite3_stmt;

namespace weibo {

/// One value of a list written out at the call. Integers, doubles and texts, the values of nearly
/// every statement, are bound from where they stand; anything else is first made the variant that
/// a list of variants would hold, and bound alike.
class WBValue {
public:
    enum class Kind { Integer, Real, Text, Variant, Owned };

    WBValue(int value) : m_kind(Kind::Integer), m_integer(value) {}
    WBValue(double value) : m_kind(Kind::Real), m_real(value) {}
    WBValue(const QString &value) : m_kind(Kind::Text), m_text(&value) {}
    WBValue(const QVariant &value) : m_kind(Kind::Variant), m_variant(&value) {}
    template <typename T>
    requires(std::is_convertible_v<T &&, QVariant> &&
             !std::is_same_v<std::remove_cvref_t<T>, QVariant> &&
             !std::is_same_v<std::remove_cvref_t<T>, QString> &&
             !std::is_same_v<std::remove_cvref_t<T>, int> &&
             !std::is_same_v<std::remove_cvref_t<T>, double>) WBValue(T &&value)
        : m_kind(Kind::Owned), m_owned(implicitly(std::forward<T>(value))) {}
    Q_DISABLE_COPY_MOVE(WBValue)

    Kind kind() const { return m_kind; }
    int integer() const { return m_integer; }
    double real() const { return m_real; }
    const QString &text() const { return *m_text; }
    /// For `Variant` and `Owned`.
    const QVariant &variant() const { return m_kind == Kind::Owned ? *m_owned : *m_variant; }
    /// The variant that a list of variants would hold.
    QVariant toVariant() const;

private:
    /// As the element of a list of variants is made: only by implicit conversions.
    template <typename T>
    static QVariant implicitly(T &&value) {
        return std::forward<T>(value);
    }

    Kind m_kind;
    union {
        int m_integer;
        double m_real;
        const QString *m_text;
        const QVariant *m_variant;
    };
    std::optional<QVariant> m_owned;
};

/// The values for a statement's parameters, borrowed for one call: a list for its question marks,
/// in order, or a map whose keys are its ":name" parameters without the colon.
///
/// An invalid variant is NULL, a `QByteArray` a blob, and a `QDateTime` a double of seconds since
/// 1970. Booleans, `int` and 64-bit integers are integers, `float` and `double` are doubles, and
/// everything else, other integer types too, is bound as its text.
struct WBArguments {
    WBArguments() = default;
    WBArguments(std::initializer_list<WBValue> values) : listed(values.begin(), values.size()) {}
    WBArguments(const QVariantList &values) : positional(values.constData(), values.size()) {}
    WBArguments(const QVariantMap &values) : named(&values) {}

    std::span<const QVariant> positional;
    /// A list written out at the call, bound after `positional`.
    std::span<const WBValue> listed;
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
    int parameterCount() const { return m_parameterCount; }
    QString description() const;

    /// Parameters count from 1. Returns SQLite's code.
    int bindObject(const QVariant &value, int parameter);
    int bindValue(const WBValue &value, int parameter);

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
    /// Asked for every value bound: SQLite's answer, kept, and 0 once closed.
    int m_parameterCount;
    bool m_inUse = false;
    /// SQLite borrows text and blobs, and a query reads them long after its caller's are gone.
    std::vector<QByteArray> m_boundBytes;
};

} // namespace weibo
