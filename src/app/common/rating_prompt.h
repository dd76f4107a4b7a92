#pragma once

namespace app {

/// Asks the user to rate the application, and opens its page in the store if they agree.
void showRatingPrompt();

} // namespace app
