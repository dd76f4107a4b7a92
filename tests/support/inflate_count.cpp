#include "support/png_files.h"

#include <zlib.h>

#include <dlfcn.h>

#include <atomic>

// Apart from the files, so that only a program that asks for the count puts itself in front of
// zlib.
namespace {
std::atomic<qint64> g_inflated = 0;
} // namespace

// Every reader of picture data, ours, Qt's or libpng's, inflates through here.
extern "C" int inflate(z_streamp stream, int flush) {
    using Inflate = int (*)(z_streamp, int);
    static const auto real = reinterpret_cast<Inflate>(dlsym(RTLD_NEXT, "inflate"));
    const uLong before = stream->total_out;
    const int result = real(stream, flush);
    g_inflated += qint64(stream->total_out - before);
    return result;
}

namespace support {

qint64 inflatedBytes() {
    return g_inflated;
}

void resetInflatedBytes() {
    g_inflated = 0;
}

} // namespace support
