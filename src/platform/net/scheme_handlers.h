#pragma once

#include <QString>

namespace platform {

/// Whether an installed application opens addresses of `scheme`, as the desktop's application
/// lists and entries say: the answer that GIO gives, without its index of every application, its
/// watches on their folders and the library code behind them, which stay for the rest of the
/// process. A launch asks this of several companions. Reads the files anew at every call.
bool hasSchemeHandler(const QString &scheme);

} // namespace platform
