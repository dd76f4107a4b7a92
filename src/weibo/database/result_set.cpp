#include "weibo/database/result_set.h"

#include "platform/log.h"
#include "weibo/database/busy_retry.h"
#include "weibo/database/database.h"

#include <sanitizer/asan_interface.h>

#include <cmath>

namespace weibo {
namespace {

constexpr BusySite kNextSite{"-[WBResultSet next]", 184};

/// Beyond this, milliseconds do not fit 64 bits.
constexpr double kMaxDateSeconds = 9e15;

void logStepFailure(int code, const QString &message) {
    const bool known = code == SQLITE_ERROR || code == SQLITE_MISUSE;
    platform::log(QString::asprintf("%s calling sqlite3_step (%d: %s) rs",
                                    known ? "Error" : "Unknown error", code,
                                    qUtf8Printable(message)));
}

/// One result set's memory, kept for the thread's next query. A result set that dies after the
/// thread's own objects, at the end of the program, leaves its memory here unused. While it waits
/// the address sanitizer counts it as freed, so that a result set used after its end is still seen.
struct SpareMemory {
    void *block = nullptr;
    ~SpareMemory() {
        if (void *memory = std::exchange(block, nullptr)) {
            ASAN_UNPOISON_MEMORY_REGION(memory, sizeof(WBResultSet));
            ::operator delete(memory, sizeof(WBResultSet));
        }
    }
};
thread_local SpareMemory t_spare;

} // namespace

void *WBResultSet::operator new(std::size_t size) {
    if (void *block = std::exchange(t_spare.block, nullptr)) {
        ASAN_UNPOISON_MEMORY_REGION(block, size);
        return block;
    }
    return ::operator new(size);
}

void WBResultSet::operator delete(void *memory, std::size_t size) {
    if (!t_spare.block) {
        ASAN_POISON_MEMORY_REGION(memory, size);
        t_spare.block = memory;
    } else {
        ::operator delete(memory, size);
    }
}

WBResultSet::WBResultSet(std::shared_ptr<WBStatement> statement, WBDatabase &parent)
    : m_statement(std::move(statement)), m_parent(&parent) {
    m_statement->beginUse();
    parent.m_openResultSets.push_back(this);
}

WBResultSet::~WBResultSet() {
    release();
}

bool WBResultSet::next() {
    if (!m_parent) {
        logStepFailure(SQLITE_MISUSE, sqlite3_errstr(SQLITE_MISUSE));
        return false;
    }
    const bool wasStepping = std::exchange(m_parent->m_isSteppingQuery, true);
    const int code = stepRetryingWhileBusy(*m_parent, handle(), kNextSite, "rs");
    m_parent->m_isSteppingQuery = wasStepping;
    if (code == SQLITE_ROW)
        return true;
    if (code != SQLITE_DONE && !isBusy(code))
        logStepFailure(code, m_parent->lastErrorMessage());
    close();
    return false;
}

bool WBResultSet::hasAnotherRow() const {
    return m_parent && m_parent->lastErrorCode() == SQLITE_ROW;
}

void WBResultSet::close() {
    m_query = query();
    release();
}

void WBResultSet::release() {
    if (!m_parent)
        return;
    m_statement->reset();
    m_statement = nullptr;
    std::exchange(m_parent, nullptr)->resultSetDidClose(this);
}

int WBResultSet::columnCount() const {
    return sqlite3_column_count(handle());
}

const QHash<QString, int> &WBResultSet::columnNameToIndexMap() const {
    if (m_columnIndexes.isEmpty()) {
        for (int index = 0; index < columnCount(); ++index)
            m_columnIndexes.insert(columnNameForIndex(index).toLower(), index);
    }
    return m_columnIndexes;
}

int WBResultSet::columnIndexForName(const QString &name) const {
    const QString lowerCase = name.toLower();
    const int index = columnNameToIndexMap().value(lowerCase, -1);
    if (index < 0)
        platform::log(QString("Warning: I could not find the column named '%1'.").arg(lowerCase));
    return index;
}

QString WBResultSet::columnNameForIndex(int index) const {
    return index >= 0 && index < columnCount() ? sqlite3_column_name(handle(), index) : QString();
}

int WBResultSet::indexOf(const Column &column) const {
    const int *index = std::get_if<int>(&column);
    return index ? *index : columnIndexForName(std::get<QString>(column));
}

int WBResultSet::intForColumn(const Column &column) const {
    return sqlite3_column_int(handle(), indexOf(column));
}

qint64 WBResultSet::longForColumn(const Column &column) const {
    return sqlite3_column_int64(handle(), indexOf(column));
}

quint64 WBResultSet::unsignedLongLongIntForColumn(const Column &column) const {
    return quint64(longForColumn(column));
}

bool WBResultSet::boolForColumn(const Column &column) const {
    return intForColumn(column) != 0;
}

double WBResultSet::doubleForColumn(const Column &column) const {
    return sqlite3_column_double(handle(), indexOf(column));
}

std::optional<QString> WBResultSet::stringForColumn(const Column &column) const {
    const char *text = UTF8StringForColumn(column);
    return text ? std::optional(QString::fromUtf8(text)) : std::nullopt;
}

std::optional<QDateTime> WBResultSet::dateForColumn(const Column &column) const {
    const int index = indexOf(column);
    if (columnIsNull(index))
        return std::nullopt;
    const double seconds = std::clamp(doubleForColumn(index), -kMaxDateSeconds, kMaxDateSeconds);
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000), Qt::UTC);
}

std::optional<QByteArray> WBResultSet::dataForColumn(const Column &column) const {
    const auto bytes = dataNoCopyForColumn(column);
    return bytes ? std::optional(bytes->toByteArray()) : std::nullopt;
}

std::optional<QByteArrayView> WBResultSet::dataNoCopyForColumn(const Column &column) const {
    const int index = indexOf(column);
    if (columnIsNull(index))
        return std::nullopt;
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(handle(), index));
    return QByteArrayView(bytes, sqlite3_column_bytes(handle(), index));
}

const char *WBResultSet::UTF8StringForColumn(const Column &column) const {
    return reinterpret_cast<const char *>(sqlite3_column_text(handle(), indexOf(column)));
}

bool WBResultSet::columnIsNull(const Column &column) const {
    return sqlite3_column_type(handle(), indexOf(column)) == SQLITE_NULL;
}

QVariant WBResultSet::objectForColumn(const Column &column) const {
    const int index = indexOf(column);
    switch (sqlite3_column_type(handle(), index)) {
    case SQLITE_INTEGER:
        return longForColumn(index);
    case SQLITE_FLOAT:
        return doubleForColumn(index);
    case SQLITE_BLOB:
        return *dataForColumn(index);
    default:
        const auto text = stringForColumn(index);
        return text ? QVariant(*text) : QVariant::fromValue(nullptr);
    }
}

bool WBResultSet::requireRow() const {
    if (sqlite3_data_count(handle()) > 0)
        return true;
    platform::log("Warning: There seem to be no columns in this set.");
    return false;
}

std::optional<QVariantMap> WBResultSet::resultDict() const {
    if (!requireRow())
        return std::nullopt;
    QVariantMap row;
    for (const auto &[name, index] : columnNameToIndexMap().asKeyValueRange())
        row.insert(name, objectForColumn(index));
    return row;
}

std::optional<QVariantMap> WBResultSet::resultDictionary() const {
    if (!requireRow())
        return std::nullopt;
    QVariantMap row;
    for (int index = 0; index < columnCount(); ++index)
        row.insert(columnNameForIndex(index), objectForColumn(index));
    return row;
}

std::optional<QMap<QString, QString>> WBResultSet::stringResultDict() const {
    if (!requireRow())
        return std::nullopt;
    QMap<QString, QString> row;
    for (const auto &[name, index] : columnNameToIndexMap().asKeyValueRange()) {
        if (const auto text = stringForColumn(index))
            row.insert(name, *text);
    }
    return row;
}

void WBResultSet::kvcMagic(QObject &object) const {
    for (int index = 0; index < columnCount(); ++index) {
        if (const auto text = stringForColumn(index))
            object.setProperty(sqlite3_column_name(handle(), index), *text);
    }
}

} // namespace weibo
