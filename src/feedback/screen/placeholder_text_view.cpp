#include "feedback/screen/placeholder_text_view.h"

#include "platform/notifications.h"
#include "platform/views/text_field.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>

namespace feedback {
namespace {

constexpr QMargins kInsets(7, 1, 5, 1);
constexpr int kLineHeight = 26;

} // namespace

PlaceholderTextView::PlaceholderTextView(QWidget *parent)
    : QTextEdit(parent),
      placeholderLabel(new views::Label({}, {.color = views::kLightGrayColor}, this)) {
    setAcceptRichText(false);
    setFont(views::font(17));
    setPalette(views::inputPalette());
    setFrameShape(QFrame::NoFrame);
    setContextMenuPolicy(Qt::NoContextMenu);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(kInsets);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    placeholderLabel->lower();

    connect(this, &QTextEdit::textChanged, this, &PlaceholderTextView::updatePlaceholder);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF &size) {
                if (std::exchange(m_contentSize, size) == size)
                    return;
                Q_EMIT contentSizeChanged();
                platform::postNotification(kTextViewContentSizeNotification, this);
            });
}

void PlaceholderTextView::setPlaceholder(const QString &placeholder) {
    placeholderLabel->setText(placeholder);
    setAccessibleName(placeholder);
    updatePlaceholder();
}

int PlaceholderTextView::contentHeight() const {
    return qRound(document()->size().height()) + kInsets.top() + kInsets.bottom();
}

void PlaceholderTextView::updatePlaceholder() {
    // What an input method is still composing is shown, but is not yet part of the text.
    const QTextLayout *line = document()->firstBlock().layout();
    placeholderLabel->setVisible(document()->isEmpty() && line->preeditAreaText().isEmpty());
}

bool PlaceholderTextView::event(QEvent *event) {
    // `paintEvent` is the viewport's; this one is for the whole view, behind it.
    if (event->type() != QEvent::Paint)
        return QTextEdit::event(event);
    QPainter painter(this);
    views::Backdrop{Qt::white, 5, views::kLightGrayColor, 0.5}.paint(painter, rect());
    return true;
}

void PlaceholderTextView::keyPressEvent(QKeyEvent *event) {
    const bool isLineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!isLineBreak || !shouldInsertLineBreak || shouldInsertLineBreak())
        QTextEdit::keyPressEvent(event);
}

void PlaceholderTextView::inputMethodEvent(QInputMethodEvent *event) {
    QTextEdit::inputMethodEvent(event);
    updatePlaceholder();
}

void PlaceholderTextView::resizeEvent(QResizeEvent *event) {
    QTextEdit::resizeEvent(event);
    placeholderLabel->setGeometry(kInsets.left() + 1, kInsets.top(), viewport()->width() - 1,
                                  kLineHeight);
}

} // namespace feedback
