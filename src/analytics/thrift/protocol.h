#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

/// The Thrift library's binary protocol over a memory buffer, in Qt's types. It is compiled once,
/// here, rather than into everything that uses a record.
namespace analytics::wire {

enum class Type : quint8 {
    Stop = 0,
    Double = 4,
    I32 = 8,
    I64 = 10,
    String = 11,
    Struct = 12,
    Map = 13,
    List = 15
};

struct Protocol;

class Writer {
public:
    Writer();
    ~Writer();

    void writeFieldBegin(Type type, qint16 id);
    void writeFieldStop();
    void writeListBegin(Type element, qsizetype count);
    /// The keys are texts.
    void writeMapBegin(Type value, qsizetype count);

    void write(qint32 value);
    void write(qint64 value);
    void write(double value);
    void write(const QByteArray &value);
    void write(const QString &value);

    /// Valid until the next write.
    QByteArrayView bytes() const;

private:
    std::unique_ptr<Protocol> m_protocol;
    QByteArray m_utf8;
};

/// Every call throws a `std::exception` for input that is cut or malformed. No length or count may
/// exceed that of the input, so memory stays in proportion to it.
class Reader {
public:
    struct FieldHeader {
        Type type = Type::Stop;
        qint16 id = 0;
    };

    explicit Reader(const QByteArray &bytes);
    ~Reader();

    FieldHeader readFieldBegin();
    /// Both give the count. The types that the header names are not looked at.
    quint32 readListBegin();
    quint32 readMapBegin();
    /// Also throws for a key that is not UTF-8.
    QString readMapKey();
    void skip(Type type);

    void read(qint32 &value);
    void read(qint64 &value);
    void read(double &value);
    void read(QByteArray &value);
    /// Nothing when the bytes are not UTF-8.
    std::optional<QString> readText();

private:
    QByteArray m_bytes;
    std::unique_ptr<Protocol> m_protocol;
};

} // namespace analytics::wire
