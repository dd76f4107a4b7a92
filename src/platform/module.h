#pragma once

#include <QString>

namespace platform {

/// The C function `symbol` of the module `name`, which is loaded now and stays. Null, with one line
/// in the log, when the module or a library that it needs is missing.
///
/// The web engine and the multimedia stack live in modules because linking them would double the
/// start time and the memory of an application that seldom needs them.
QFunctionPointer loadModule(const QString &name, const char *symbol);

} // namespace platform
