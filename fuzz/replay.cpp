// Stands in for libFuzzer: runs a target once on each file of a folder.

#include "fuzz/harness.h"
#include "platform/storage/files.h"
#include "support/environment.h"

#include <QDir>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv) {
    const QFileInfoList files = QDir(argc > 1 ? argv[1] : ".").entryInfoList(QDir::Files);
    LLVMFuzzerInitialize(&argc, &argv);
    for (const QFileInfo &file : files) {
        qInfo("%s", qUtf8Printable(file.fileName()));
        const QByteArray input = platform::readFile(file.filePath()).value();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()),
                               size_t(input.size()));
    }
    support::exitWith(files.isEmpty() ? 1 : 0);
}
