#include "platform/data/text.h"

#include <QStringDecoder>

#include <cmath>
#include <limits>

namespace platform {
namespace {

using Limits = std::numeric_limits<qint64>;

bool isText(const QVariant &value) {
    return value.typeId() == QMetaType::QString;
}

bool isFloating(const QVariant &value) {
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

qint64 truncated(double number) {
    if (std::isnan(number))
        return 0;
    if (number >= double(Limits::max()))
        return Limits::max();
    return number <= double(Limits::min()) ? Limits::min() : qint64(number);
}

} // namespace

qint64 integerValue(const QString &text) {
    QStringView rest = QStringView(text).trimmed();
    const bool negative = rest.startsWith('-');
    if (negative || rest.startsWith('+'))
        rest = rest.mid(1);
    qint64 value = 0;
    for (const QChar character : rest) {
        const int digit = character.unicode() - '0';
        if (digit < 0 || digit > 9)
            break;
        if (value > (Limits::max() - digit) / 10)
            return negative ? Limits::min() : Limits::max();
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

double doubleValue(const QString &text) {
    // The longest start of the text that reads as a decimal number, after white space.
    const auto isDigit = [&](qsizetype at) {
        return at < text.size() && text[at] >= u'0' && text[at] <= u'9';
    };
    const auto skipDigits = [&](qsizetype at) {
        while (isDigit(at))
            ++at;
        return at;
    };
    qsizetype at = 0;
    while (at < text.size() && QStringView(u" \t\n\v\f\r").contains(text[at]))
        ++at;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        ++at;
    qsizetype end = -1;
    if (isDigit(at)) {
        end = skipDigits(at);
        if (end < text.size() && text[end] == u'.')
            end = skipDigits(end + 1);
    } else if (at < text.size() && text[at] == u'.' && isDigit(at + 1)) {
        end = skipDigits(at + 1);
    }
    if (end < 0)
        return 0;
    if (end < text.size() && (text[end] == u'e' || text[end] == u'E')) {
        qsizetype exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == u'-' || text[exponent] == u'+'))
            ++exponent;
        if (isDigit(exponent))
            end = skipDigits(exponent);
    }
    return QStringView(text).first(end).toDouble();
}

bool isNumber(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return isFloating(value);
    }
}

qint64 integerOf(const QVariant &value) {
    if (isText(value))
        return integerValue(value.toString());
    if (isFloating(value))
        return truncated(value.toDouble());
    return isNumber(value) ? value.toLongLong() : 0;
}

double doubleOf(const QVariant &value) {
    if (isText(value))
        return doubleValue(value.toString());
    return isNumber(value) ? value.toDouble() : 0;
}

bool boolOf(const QVariant &value) {
    if (!isText(value))
        return doubleOf(value) != 0;
    const QString text = value.toString().trimmed();
    return !text.isEmpty() && (QStringView(u"YyTt").contains(text[0]) || integerValue(text) != 0);
}

std::optional<QString> textOf(const QVariant &value) {
    if (value.typeId() == QMetaType::Bool)
        return QString::number(value.toInt());
    if (isText(value) || isNumber(value))
        return value.toString();
    return std::nullopt;
}

std::optional<QString> decodeUtf8(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    // A character that is cut off at the very end is dropped without an error.
    const qsizetype mark = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (decoder.hasError() || text.toUtf8().size() + mark < bytes.size())
        return std::nullopt;
    return text;
}

QByteArray utf8Prefix(const QString &text, qsizetype maxBytes) {
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    qsizetype end = std::max<qsizetype>(maxBytes, 0);
    while (end > 0 && (bytes[end] & 0xC0) == 0x80)
        --end;
    return bytes.left(end);
}

QString utf16Prefix(const QString &text, qsizetype maxUnits) {
    if (text.size() <= maxUnits)
        return text;
    if (maxUnits <= 0)
        return "";
    return text.left(text[maxUnits - 1].isHighSurrogate() ? maxUnits - 1 : maxUnits);
}

QString encodeBase64(const QByteArray &bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

std::optional<QByteArray> decodeBase64(const QString &text) {
    QString packed = text;
    packed.removeIf([](QChar character) { return character.isSpace(); });
    const auto result =
        QByteArray::fromBase64Encoding(packed.toUtf8(), QByteArray::AbortOnBase64DecodingErrors);
    return result ? std::optional(*result) : std::nullopt;
}

} // namespace platform
