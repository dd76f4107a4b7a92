#pragma once

#include "feedback/model/record.h"
#include "feedback/screen/deletable_cell.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

namespace feedback {

/// "Just now", minutes, hours, two periods of 24 hours, and then the date as "MM-dd".
QString humanableInfoFromDate(const QDateTime &date);

/// A row of the chat: who wrote, the text or the thumbnail, and when.
class PostTableViewCell : public DeletableCell {
    Q_OBJECT

public:
    PostTableViewCell();

    static double heightFor(const Record &record, double listWidth);

    void configCell(const Record &record);
    /// Shows whole seconds in `durationLabel`.
    void setDuration(double seconds);

    views::View *const lineView;
    views::Label *const timeLabel;
    views::Label *const topLabel;
    views::ImageView *const iconImageView;
    views::ImageView *const thumbImageView;
    views::Label *const failureLabel;
    /// For an owner that shows voice messages.
    QPointer<views::Label> durationLabel;

protected:
    void layoutSubviews() override;
};

/// A message as a speech bubble, for a host that builds its own list.
class ChatTableViewCell : public views::ListCell {
    Q_OBJECT

public:
    ChatTableViewCell();

    void configCell(const Record &record);
    void setIsRightAlign(bool isRightAlign);
    QWidget *messageBackgroundView() const { return m_bubble; }
    /// Takes `view`, which may be null, and destroys the one before.
    void setMessageBackgroundView(QWidget *view);

    views::Label *const messageLabel;
    views::Label *const timestampLabel;

protected:
    void resizeEvent(QResizeEvent *) override { layoutSubviews(); }

private:
    void layoutSubviews();

    QPointer<QWidget> m_bubble;
    bool m_isRightAlign = false;
};

} // namespace feedback
