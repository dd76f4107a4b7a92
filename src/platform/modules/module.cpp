#include "platform/modules/module.h"

#include "platform/log.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibrary>

namespace platform {

QFunctionPointer loadModule(const QString &name, const char *symbol) {
    QString problem = "it is not installed";
    // Beside the built program, above a benchmark, and where it is installed.
    for (const char *folder : {"/modules/", "/../modules/", "/../lib/quorbela/"}) {
        const QString path = QCoreApplication::applicationDirPath() + folder + name + ".so";
        if (!QFile::exists(path))
            continue;
        QLibrary library(path);
        if (const QFunctionPointer function = library.resolve(symbol))
            return function;
        problem = library.errorString();
    }
    log("quorbela: cannot load " + name + ": " + problem);
    return nullptr;
}

} // namespace platform
