#include "codec/string_encoding.h"

#include "support/environment.h"

#include <gtest/gtest.h>

namespace codec {
namespace {

TEST(StringEncoding, ReadyMadeEncodersWriteAndReadKnownTexts) {
    const struct {
        StringEncoding encoding;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {StringEncoding::binaryStringEncoding(), "\xA5", "10100101"},
        {StringEncoding::hexStringEncoding(), "\xAB\x01", "AB01"},
        {StringEncoding::rfc4648Base32StringEncoding(), "f", "MY======"},
        {StringEncoding::rfc4648Base32StringEncoding(), "foobar", "MZXW6YTBOI======"},
        {StringEncoding::rfc4648Base32HexStringEncoding(), "foob", "CPNMUOG="},
        {StringEncoding::crockfordBase32StringEncoding(), "foobar", "CSQPYRK1E8"},
        {StringEncoding::rfc4648Base64StringEncoding(), "", ""},
        {StringEncoding::rfc4648Base64StringEncoding(), "f", "Zg=="},
        {StringEncoding::rfc4648Base64StringEncoding(), "\xFB\xFF\xBF", "+/+/"},
        {StringEncoding::rfc4648Base64WebsafeStringEncoding(), "\xFB\xFF", "-_8="},
    };
    for (const auto &[encoding, bytes, text] : cases) {
        EXPECT_EQ(encoding.encode(bytes), text);
        EXPECT_EQ(encoding.decode(text), bytes);
    }
}

TEST(StringEncoding, DecodingTakesSynonymsButNothingDoubtful) {
    EXPECT_EQ(StringEncoding::hexStringEncoding().decode("aB"), QByteArray("\xAB"));
    EXPECT_EQ(StringEncoding::crockfordBase32StringEncoding().decode("Lo"), QByteArray("\x08"));

    auto base64 = StringEncoding::rfc4648Base64StringEncoding();
    EXPECT_EQ(base64.decode("Zg"), QByteArray("f"));
    for (const char *bad : {"Zh", "Zg=A", "Z g", "Zé"})
        EXPECT_FALSE(base64.decode(bad)) << bad;
    base64.ignoreCharacters(" \n");
    EXPECT_EQ(base64.stringByDecoding("5L 2g\n"), QString("你"));
    EXPECT_FALSE(base64.stringByDecoding("/w=="));
}

TEST(StringEncoding, OwnAlphabets) {
    for (const char *bad : {"", "0", "012", "0120", "0é"})
        EXPECT_FALSE(StringEncoding::stringEncodingWithString(bad)) << bad;

    auto octal = StringEncoding::stringEncodingWithString("01234567").value();
    EXPECT_EQ(octal.encode("\xFF"), "776");
    octal.setPaddingChar('.');
    octal.setDoPad(true);
    EXPECT_EQ(octal.encode("\xFF"), "776.....");
    EXPECT_EQ(octal.description(), "<Base8 StringEncoder: 01234567>");

    QString ascii;
    for (int code = 0; code < 128; ++code)
        ascii += QChar(code);
    const auto widest = StringEncoding::stringEncodingWithString(ascii).value();
    const QByteArray bytes = QByteArray::fromHex("0000ff80017f00aa55");
    EXPECT_EQ(widest.decode(widest.encode(bytes)), bytes);
}

} // namespace
} // namespace codec
