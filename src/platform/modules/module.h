#pragma once

#include <QString>

namespace platform {

/// The C function `symbol` of the module `name`, which is loaded now and stays. Null, with one line
/// in the log, when the module or a library that it needs is missing.
///
/// The web engine and the multimedia stack live in modules because linking them would double the
/// start time and the memory of an application that seldom needs them, and OpenSSL, GIO and
/// libsecret because most starts need none of them. The module NAME is the folder platform/NAME/,
/// whose header says what crosses into it; platform/modules/NAME.h loads it, and only that file
/// calls this.
QFunctionPointer loadModule(const QString &name, const char *symbol);

} // namespace platform
