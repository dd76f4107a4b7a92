#pragma once

#include <QString>

#include <optional>

namespace analytics {

/// What it takes to turn the addresses of a crash back into symbols.
struct ImageFacts {
    QString image_name;
    /// Where the executable's first segment is now, and where it was linked to be.
    QString image_base_address;
    QString slide_address;
    /// The start of the build id, written as a UUID.
    std::optional<QString> binary_uuid;
    QString cpu_arch;
};

/// Of the running executable. Nothing, with a line in the log, if its header cannot be found.
std::optional<ImageFacts> readImageFacts();

} // namespace analytics
