#pragma once

#include "platform/client/utilities.h"

namespace share {

/// A text of the table "REZuzoviLocalizable".
QString localized(const QString &key, const QString &fallback);

/// Off until it is opened. It never gets a token.
platform::ConsoleLog &shareLog();

/// A line of text near the bottom of the window that goes by itself. It replaces an earlier one.
void showToast(const QString &text);

/// The progress indicator over the window stays until each `showHUD` has had its `hideHUD`.
void showHUD();
void hideHUD();

} // namespace share
