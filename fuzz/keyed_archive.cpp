#include "platform/storage/keyed_archive.h"
#include "fuzz/harness.h"

void fuzz::run(const QByteArray &input) {
    using platform::UnknownClass;
    for (const UnknownClass unknown :
         {UnknownClass::Refuse, UnknownClass::ReadAsAcceptedAncestor}) {
        if (const auto value = platform::unarchive(input, {"Item"}, "root", unknown))
            platform::archive(*value);
    }
}
