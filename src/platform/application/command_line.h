#pragma once

#include "platform/error.h"

#include <optional>

namespace platform {

struct CommandLine {
    /// The answer to --help or --version, which is to be printed instead of starting.
    std::optional<QString> answer;
    std::optional<QString> url;
};

/// Reads the arguments after the program's name, and applies the settings file and then each --set.
/// An error's text is one line for the user.
Result<CommandLine> applyCommandLine(const QStringList &arguments);

} // namespace platform
