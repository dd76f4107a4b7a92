#pragma once

#include "qq/share/objects.h"
#include "share/share_data.h"

#include <functional>

namespace share {

/// Calls `done` with what QQ is sent for `data` on "qq" or "qzone": at once, or later if the
/// picture has to be downloaded. `defaultLink` is for a platform whose data names no link.
void makeQQObject(const REZuzoviData &data, const QString &snsName, const Text &defaultLink,
                  std::function<void(const qq::ObjectPointer &)> done);

} // namespace share
