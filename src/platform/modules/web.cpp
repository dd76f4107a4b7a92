#include "platform/modules/web.h"

#include "platform/modules/module.h"

#include <QLoggingCategory>

namespace platform {

web::EngineFactory webEngineFactory() {
    static const auto factory = [] {
        // Drawing through OpenGL would need a context to be shared from the program's start, which
        // costs every launch the graphics driver's memory. Qt asks for that context as the module
        // is loaded, even when it is not going to use it.
        qputenv("QT_QUICK_BACKEND", "software");
        QLoggingCategory::defaultCategory()->setEnabled(QtWarningMsg, false);
        const QFunctionPointer factory = loadModule(web::kModuleName, web::kFactoryName);
        QLoggingCategory::defaultCategory()->setEnabled(QtWarningMsg, true);
        return reinterpret_cast<web::EngineFactory>(factory);
    }();
    return factory;
}

} // namespace platform
