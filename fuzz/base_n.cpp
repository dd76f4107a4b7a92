#include "codec/string_encoding.h"
#include "fuzz/harness.h"

void fuzz::run(const QByteArray &input) {
    using E = codec::StringEncoding;
    static const std::array kEncodings = {E::binaryStringEncoding(),
                                          E::hexStringEncoding(),
                                          E::rfc4648Base32StringEncoding(),
                                          E::rfc4648Base32HexStringEncoding(),
                                          E::crockfordBase32StringEncoding(),
                                          E::rfc4648Base64StringEncoding(),
                                          E::rfc4648Base64WebsafeStringEncoding()};
    for (const E &encoding : kEncodings) {
        encoding.stringByDecoding(input);
        require(encoding.decode(encoding.encode(input)) == input,
                "what was encoded decodes to itself");
    }
    if (const auto custom = E::stringEncodingWithString(input.left(4)))
        custom->decode(input.mid(4));
}
