#include "platform/modules/web.h"

#include "platform/modules/module.h"
#include "platform/quiet_warnings.h"

namespace platform {

web::EngineFactory webEngineFactory() {
    static const auto factory = [] {
        // Drawing through OpenGL would need a context to be shared from the program's start, which
        // costs every launch the graphics driver's memory. Qt asks for that context as the module
        // is loaded, even when it is not going to use it.
        qputenv("QT_QUICK_BACKEND", "software");
        const QuietWarnings quiet;
        return reinterpret_cast<web::EngineFactory>(loadModule(web::kModuleName, web::kEntryName));
    }();
    return factory;
}

} // namespace platform
