#pragma once

#include "platform/views/text_field.h"

namespace weibo {

class WBTextField : public views::TextField {
    Q_OBJECT

public:
    explicit WBTextField(QWidget *parent = nullptr);

    /// Refuses to cut, copy, paste and select all.
    bool forbiddenCopy = false;

    QColor placeholderColor() const;
    void setPlaceholderColor(const QColor &color);
    void setTextColor(const QColor &color);
    /// Offers a button that empties the field while it has the keyboard and holds some text.
    void showClearButtonWhileEditing();

    /// Whether it has the keyboard, or would if the window were the active one.
    bool isEditing() const;

Q_SIGNALS:
    void didBeginEditing();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setColor(QPalette::ColorRole role, const QColor &color);
    void updateClearButton();

    QWidget *m_clearButton = nullptr;
};

} // namespace weibo
