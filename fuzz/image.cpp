// The input is a picture, whole, as the disk cache and the end of a download hand it over.

#include "fuzz/harness.h"
#include "platform/pictures/picture.h"
#include "webimage/image/decoding.h"

void fuzz::run(const QByteArray &input) {
    const QImage decoded = platform::decodeImage(input);
    require(platform::isDecodableImage(input) == !decoded.isNull(),
            "the quick test agrees with decoding");
    std::ignore = webimage::imageWithData(input);
    std::ignore = webimage::imageOrientationFromImageData(input);
    // A download decodes whatever has come so far, picture data cut anywhere.
    std::ignore = webimage::partialImageWithData(input);
    std::ignore = webimage::partialImageWithData(input.left(input.size() / 2));
}
