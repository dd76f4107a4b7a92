#pragma once

#include "platform/client/utilities.h"

namespace share {

/// A text of the table "REZuzoviLocalizable".
QString localized(const QString &key, const QString &fallback);

/// Off until it is opened. It never gets a token.
platform::ConsoleLog &shareLog();

/// A line of text near the bottom of the window that goes by itself. It replaces an earlier one.
class REZuzoviToast {
public:
    static REZuzoviToast makeText(QString text) { return REZuzoviToast(std::move(text)); }
    void show() const;

private:
    explicit REZuzoviToast(QString text) : m_text(std::move(text)) {}

    QString m_text;
};

/// The progress indicator over the window stays until each `showHUD` has had its `hideHUD`.
void showHUD();
void hideHUD();

} // namespace share
