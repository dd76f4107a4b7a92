#pragma once

#include "platform/data/raw_url.h"

#include <QByteArray>

/// Each target feeds arbitrary bytes to one reader of outside input, in the tests' environment.
namespace fuzz {

/// Defined by each target. The log is off, and no real application can be opened.
void run(const QByteArray &input);

/// Ends the process, as a crash would, unless `condition` holds.
void require(bool condition, const char *expectation);

/// For a companion's answer. The input's first line is the URL. The second names a pasteboard
/// ("general" or any other) and a type, with a blank between them; the rest is put there.
platform::RawUrl stageCallback(const QByteArray &input);

} // namespace fuzz
