#pragma once

#include "platform/views/window.h"

namespace views {

struct AlertButton {
    enum class Style {
        Default,
        /// Bold, like `Cancel`, but Escape does not choose it.
        Preferred,
        /// The way out that changes nothing, whatever its action reports.
        Cancel,
        Destructive
    };

    QString title;
    /// Called as the alert starts to leave.
    std::function<void()> action;
    Style style = Style::Default;
};

struct AlertContent {
    QString title;
    QString message;
    QList<AlertButton> buttons;
};

/// A question or a notice over the whole window. It never blocks, and destroys itself when it has
/// left. A newer one hides an older one until it is answered. Escape chooses the `Cancel` button or
/// else one without an action, and never one that acts.
class Alert : public Overlay {
    Q_OBJECT

public:
    /// The actions are dropped once `context` is gone; null is a context that never goes.
    static Alert *show(const AlertContent &content, QObject *context = nullptr);
    /// The same as a sheet that rises from the bottom. A tap beside it is as Escape.
    static Alert *showSheet(const AlertContent &content, QObject *context = nullptr);
    /// The alert that the user sees, or null.
    static Alert *current();

    ~Alert() override;

    const AlertContent &content() const { return m_content; }
    /// Leaves without calling any action.
    void dismiss(bool animated = true);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Alert(const AlertContent &content, QObject *context, bool isSheet);

    int addTexts(QWidget *card);
    int addButtons(QWidget *card, const QList<qsizetype> &indexes, int top, bool sideBySide);
    void buildDialog();
    void buildSheet();
    void reveal(double progress);
    void choose(qsizetype index);
    void escape();
    void leaveStack();

    const AlertContent m_content;
    const bool m_isSheet;
    const std::optional<QPointer<QObject>> m_context;
    View *m_panel;
    QPointer<QWidget> m_earlierFocus;
    Animation m_animation;
};

/// An alert with one button that only closes it.
Alert *showNotice(const QString &title, const QString &message, const QString &button);

} // namespace views
