#include "feedback/screen/message_list.h"

#include "feedback/screen/message_cells.h"

namespace feedback {

using views::IndexPath;

MessageList::MessageList(QWidget *parent) : ListView(parent) {
    setSeparatorColor(Qt::transparent);
    setSource({.rowCount = [this](int) { return int(m_records.size()); },
               .rowHeight = [this](IndexPath path) { return heightOf(m_records.at(path.row)); },
               .makeCell = [this](IndexPath path, QSize) { return makeCell(path.row); }});
    connect(this, &ScrollView::dragBegan, this, &MessageList::closeSwipedCell);
    connect(this, &ListView::rowSelected, this, &MessageList::closeSwipedCell);
}

void MessageList::setRecords(const Records &records) {
    const auto selected = selectedRow();
    if (selected && records.value(selected->row) != m_records.value(selected->row))
        selectRow(std::nullopt);
    m_records = records;
    reloadData();
}

void MessageList::scrollToBottom(bool animated) {
    if (m_records.size() >= 2)
        scrollToRow({0, int(m_records.size()) - 1}, Qt::AlignBottom, animated);
}

double MessageList::heightOf(const Record &record) {
    const QString text = textAt(record, kContent);
    if (text.isEmpty())
        return PostTableViewCell::heightFor(record, width());
    if (std::exchange(m_measuredWidth, width()) != width())
        m_textHeights.clear();
    double &height = m_textHeights[text];
    if (height == 0)
        height = PostTableViewCell::heightFor(record, width());
    return height;
}

views::ListCell *MessageList::makeCell(int row) {
    auto *cell = new PostTableViewCell;
    cell->configCell(m_records.at(row));
    connect(cell, &DeletableCell::swipeBegan, this, [this, cell] {
        if (m_swipedCell != cell)
            closeSwipedCell();
        m_swipedCell = cell;
    });
    connect(cell, &DeletableCell::deleteConfirmed, this, [this, row] { deleteRow(row); });
    return cell;
}

void MessageList::closeSwipedCell() {
    if (m_swipedCell)
        m_swipedCell->hideDeleteButton();
}

void MessageList::deleteRow(int row) {
    const double gap = rowRect({0, row}).height();
    const double offset = contentOffset().y();
    Records remaining = m_records;
    const Record record = remaining.takeAt(row);
    setRecords(remaining);

    // The rows start from where they were on the screen, and close the gap.
    for (int i = rowAt(contentOffset().y()).value_or(IndexPath()).row; cellAt({0, i}); ++i) {
        QWidget *cell = cellAt({0, i});
        const double travel = (i >= row ? gap : 0) + contentOffset().y() - offset;
        views::animate(cell, {.duration = 0.25}, [cell, y = cell->y(), travel](double progress) {
            cell->move(0, y + qRound(travel * (1 - progress)));
        });
    }
    Q_EMIT recordDeleted(record);
}

} // namespace feedback
