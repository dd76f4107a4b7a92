#pragma once

#include <QByteArrayList>

#include <optional>

/// The command lines of desktop entries, which the desktop splits as a shell would but runs
/// through none. Any thread.
namespace platform {

/// The words of a command line, split and unquoted as a shell would, without expanding anything.
/// None when a quote or an escape does not end, since the line then cannot be run at all.
std::optional<QByteArrayList> shellWords(const QByteArray &line);

/// The programs that a command line needs: its first word, and when that is `env` setting
/// variables, the program that `env` then starts, which is the application itself. None when the
/// line cannot be run.
std::optional<QByteArrayList> programsOf(const QByteArray &line);

} // namespace platform
