#pragma once

#include "qq/core/values.h"

/// Puts the user's encrypted token where QZone's pages look for it: in their local storage, under
/// "OPENID_APPID". It loads their root page out of sight to do so. Main thread.
namespace qq::TCWebViewLoadJs {

/// Does nothing unless all three are there. It replaces a load that is still running, and tells
/// nobody how it ends.
void loadJS(const Text &appId, const Text &openId, const Text &key);

bool isLoading();
/// Ends a running load.
void clear();

} // namespace qq::TCWebViewLoadJs
