#include <zlib.h>

// zlib's compressor fails to start in this way when it is short of memory.
extern "C" int deflateInit2_(z_streamp, int, int, int, int, int, const char *, int) {
    return Z_MEM_ERROR;
}
