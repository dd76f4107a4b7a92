#pragma once

#include "platform/views/label.h"

#include <QTextEdit>

namespace feedback {

/// Posted by a `PlaceholderTextView` along with its `contentSizeChanged`.
inline const QString kTextViewContentSizeNotification =
    QStringLiteral("com.rudor.TextViewController.TextView.DidChangeContentSize");

/// Lines of plain text in a rounded border, with a hint while there are none. `textChanged` follows
/// the program's changes as well as the user's.
class PlaceholderTextView : public QTextEdit {
    Q_OBJECT

public:
    explicit PlaceholderTextView(QWidget *parent = nullptr);

    void setPlaceholder(const QString &placeholder);
    QColor placeholderColor() const { return placeholderLabel->textStyle().color; }
    void setPlaceholderColor(const QColor &color) { placeholderLabel->setTextColor(color); }

    /// The height at which all of the text shows.
    int contentHeight() const;

    /// Asked before a typed line break goes in.
    std::function<bool()> shouldInsertLineBreak;
    views::Label *const placeholderLabel;

Q_SIGNALS:
    void contentSizeChanged();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updatePlaceholder();

    QSizeF m_contentSize;
};

} // namespace feedback
