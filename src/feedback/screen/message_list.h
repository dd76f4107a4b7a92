#pragma once

#include "feedback/model/record.h"
#include "feedback/screen/deletable_cell.h"

namespace feedback {

/// Shows a conversation. It keeps its own copy, so that a row means the same message until the next
/// `setRecords` whatever the service has answered meanwhile.
class MessageList : public views::ListView {
    Q_OBJECT

public:
    explicit MessageList(QWidget *parent = nullptr);

    const Records &records() const { return m_records; }
    void setRecords(const Records &records);
    /// Only with two rows or more.
    void scrollToBottom(bool animated);

Q_SIGNALS:
    /// The user has removed this row from the list.
    void recordDeleted(const feedback::Record &record);

private:
    double heightOf(const Record &record);
    views::ListCell *makeCell(int row);
    void closeSwipedCell();
    void deleteRow(int row);

    Records m_records;
    /// Laying a text out is most of the cost of a reload, and nearly all texts stay the same.
    QHash<QString, double> m_textHeights;
    int m_measuredWidth = 0;
    QPointer<DeletableCell> m_swipedCell;
};

} // namespace feedback
