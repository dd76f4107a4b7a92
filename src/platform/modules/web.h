#pragma once

#include "platform/web/engine.h"

namespace platform {

/// Loads the web module on first use, and keeps it; null when that fails. Screens use
/// `views::WebView`, which makes the one engine. Main thread.
web::EngineFactory webEngineFactory();

} // namespace platform
