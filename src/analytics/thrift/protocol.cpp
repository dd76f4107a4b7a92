#include "analytics/thrift/protocol.h"

#include "platform/data/text.h"

#include <QStringEncoder>

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

namespace analytics::wire {

using apache::thrift::protocol::TBinaryProtocolT;
using apache::thrift::protocol::TProtocolException;
using apache::thrift::protocol::TType;
using apache::thrift::transport::TMemoryBuffer;

struct Protocol {
    /// A limit of 0 is none.
    Protocol(std::shared_ptr<TMemoryBuffer> memory, int32_t limit)
        : buffer(std::move(memory)),
          binary(buffer, limit, limit, /*strict_read=*/false, /*strict_write=*/true) {}

    std::shared_ptr<TMemoryBuffer> buffer;
    TBinaryProtocolT<TMemoryBuffer> binary;
};

Writer::Writer() : m_protocol(std::make_unique<Protocol>(std::make_shared<TMemoryBuffer>(), 0)) {}

Writer::~Writer() = default;

void Writer::writeFieldBegin(Type type, qint16 id) {
    m_protocol->binary.writeFieldBegin("", TType(type), id);
}

void Writer::writeFieldStop() {
    m_protocol->binary.writeFieldStop();
}

void Writer::writeListBegin(Type element, qsizetype count) {
    m_protocol->binary.writeListBegin(TType(element), uint32_t(count));
}

void Writer::writeMapBegin(Type value, qsizetype count) {
    m_protocol->binary.writeMapBegin(TType(Type::String), TType(value), uint32_t(count));
}

void Writer::write(qint32 value) {
    m_protocol->binary.writeI32(value);
}

void Writer::write(qint64 value) {
    m_protocol->binary.writeI64(value);
}

void Writer::write(double value) {
    m_protocol->binary.writeDouble(value);
}

void Writer::write(const QByteArray &value) {
    m_protocol->binary.writeString(value);
}

void Writer::write(const QString &value) {
    // One buffer for all texts: an entry has tens of thousands of short ones.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    m_utf8.resize(std::max(m_utf8.size(), encoder.requiredSpace(value.size())));
    char *const start = m_utf8.data();
    m_protocol->binary.writeString(std::string_view(start, encoder.appendToBuffer(start, value)));
}

QByteArrayView Writer::bytes() const {
    uint8_t *start = nullptr;
    uint32_t size = 0;
    m_protocol->buffer->getBuffer(&start, &size);
    return {reinterpret_cast<const char *>(start), qsizetype(size)};
}

Reader::Reader(const QByteArray &bytes)
    : m_bytes(bytes),
      m_protocol(std::make_unique<Protocol>(
          std::make_shared<TMemoryBuffer>(reinterpret_cast<uint8_t *>(m_bytes.data()),
                                          uint32_t(m_bytes.size())),
          int32_t(m_bytes.size()))) {}

Reader::~Reader() = default;

Reader::FieldHeader Reader::readFieldBegin() {
    std::string name;
    TType type{};
    int16_t id = 0;
    m_protocol->binary.readFieldBegin(name, type, id);
    return {Type(type), id};
}

quint32 Reader::readListBegin() {
    TType element{};
    uint32_t count = 0;
    m_protocol->binary.readListBegin(element, count);
    return count;
}

quint32 Reader::readMapBegin() {
    TType key{};
    TType value{};
    uint32_t count = 0;
    m_protocol->binary.readMapBegin(key, value, count);
    return count;
}

QString Reader::readMapKey() {
    const auto key = readText();
    if (!key)
        throw TProtocolException(TProtocolException::INVALID_DATA, "A map key is not UTF-8");
    return *key;
}

void Reader::skip(Type type) {
    m_protocol->binary.skip(TType(type));
}

void Reader::read(qint32 &value) {
    m_protocol->binary.readI32(value);
}

void Reader::read(qint64 &value) {
    int64_t number = 0;
    m_protocol->binary.readI64(number);
    value = number;
}

void Reader::read(double &value) {
    m_protocol->binary.readDouble(value);
}

void Reader::read(QByteArray &value) {
    std::string bytes;
    m_protocol->binary.readBinary(bytes);
    value = QByteArray::fromStdString(bytes);
}

std::optional<QString> Reader::readText() {
    QByteArray bytes;
    read(bytes);
    return platform::decodeUtf8(bytes);
}

} // namespace analytics::wire
