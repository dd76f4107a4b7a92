#include "platform/views/list_view.h"

#include "platform/views/label.h"

#include <QPainter>

namespace views {
namespace {

constexpr double kDefaultRowHeight = 44;
constexpr int kHeaderRow = -1;
constexpr int kIndent = 15;

// The cell may be the one whose tap is being handled.
void discard(QWidget *widget) {
    widget->hide();
    widget->deleteLater();
}

} // namespace

ListCell::ListCell(const QString &title) {
    setAccessibleName(title);
    setFocusPolicy(Qt::NoFocus);
}

void ListCell::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor);
    if (showsSelection && (isDown() || m_selected))
        paintSelection(painter);
    painter.fillRect(kIndent, height() - 1, width() - kIndent, 1, m_separatorColor);
    if (!showsDisclosure)
        return;
    const QPointF tip(width() - 16, height() / 2.0);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kSeparatorColor, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({tip + QPointF(-5, -5), tip, tip + QPointF(-5, 5)}));
}

void ListCell::paintSelection(QPainter &painter) {
    painter.fillRect(rect(), QColor(217, 217, 217));
}

ListView::ListView(QWidget *parent) : ScrollView(parent) {
    alwaysBouncesVertically = true;
    connect(this, &ScrollView::scrolled, this, &ListView::showVisibleEntries);
}

void ListView::setSource(ListSource source) {
    m_source = std::move(source);
    reloadData();
}

void ListView::reloadData() {
    for (const auto &[path, widget] : std::exchange(m_widgets, {}))
        discard(widget);
    m_entries.clear();
    m_loadedWidth = width();
    if (!m_source.rowCount)
        return;

    double y = 0;
    const auto append = [&](IndexPath path, double height) {
        m_entries.push_back({path, y, y + height});
        y += height;
    };
    const int sections = m_source.sectionCount ? m_source.sectionCount() : 1;
    for (int section = 0; section < sections; ++section) {
        if (m_source.sectionTitle && !m_source.sectionTitle(section).isEmpty())
            append({section, kHeaderRow}, m_source.headerHeight);
        for (int row = 0, rows = m_source.rowCount(section); row < rows; ++row)
            append({section, row},
                   m_source.rowHeight ? m_source.rowHeight({section, row}) : kDefaultRowHeight);
    }
    setContentSize({double(width()), y});
    showVisibleEntries();
}

void ListView::setSeparatorColor(const QColor &color) {
    m_separatorColor = color;
    reloadData();
}

const ListView::Entry *ListView::find(IndexPath path) const {
    const auto entry = std::ranges::lower_bound(m_entries, path, {}, &Entry::path);
    return entry != m_entries.end() && entry->path == path ? &*entry : nullptr;
}

QRectF ListView::rowRect(IndexPath path) const {
    const Entry *entry = find(path);
    return entry ? QRectF(0, entry->top, width(), entry->bottom - entry->top) : QRectF();
}

std::optional<IndexPath> ListView::rowAt(double y) const {
    const auto entry = std::ranges::upper_bound(m_entries, y, {}, &Entry::bottom);
    if (y < 0 || entry == m_entries.end() || entry->path.row == kHeaderRow)
        return std::nullopt;
    return entry->path;
}

ListCell *ListView::cellAt(IndexPath path) const {
    const auto found = m_widgets.find(path);
    return found == m_widgets.end() ? nullptr : qobject_cast<ListCell *>(found->second);
}

void ListView::scrollToRow(IndexPath path, Qt::Alignment where, bool animated) {
    const Entry *entry = find(path);
    if (!entry)
        return;
    const Entry *header = path.row == 0 ? find({path.section, kHeaderRow}) : nullptr;
    double y = (header ? header : entry)->top - contentInset().top();
    if (where.testFlag(Qt::AlignBottom))
        y = entry->bottom - height() + contentInset().bottom();
    else if (where.testFlag(Qt::AlignVCenter))
        y = (entry->top + entry->bottom - height()) / 2;
    setContentOffset(restingOffset({0, y}), animated);
}

void ListView::selectRow(std::optional<IndexPath> path) {
    m_selected = path;
    for (const auto &[shown, widget] : m_widgets) {
        if (auto *cell = qobject_cast<ListCell *>(widget)) {
            cell->m_selected = shown == path;
            cell->update();
        }
    }
}

QWidget *ListView::makeWidget(const Entry &entry, QSize size) {
    const IndexPath path = entry.path;
    if (path.row == kHeaderRow) {
        if (m_source.makeHeader)
            return m_source.makeHeader(path.section, size);
        auto *header = new View({QColor(240, 240, 240)});
        add<Label>(header, QRect(kIndent, 0, size.width() - kIndent, size.height()),
                   m_source.sectionTitle(path.section), TextStyle{boldFont(14), kDarkGrayColor});
        return header;
    }
    ListCell *cell = m_source.makeCell(path, size);
    cell->m_separatorColor = m_separatorColor;
    cell->m_selected = path == m_selected;
    connect(cell, &QAbstractButton::clicked, this, [this, path] {
        selectRow(path);
        Q_EMIT rowSelected(path);
    });
    return cell;
}

void ListView::showVisibleEntries() {
    const double top = contentOffset().y();
    const auto first = std::ranges::upper_bound(m_entries, top, {}, &Entry::bottom);
    const auto last = std::ranges::lower_bound(m_entries, top + height(), {}, &Entry::top);
    std::erase_if(m_widgets, [&](const auto &shown) {
        const IndexPath path = shown.first;
        const bool gone = first >= last || path < first->path || path > (last - 1)->path;
        if (gone)
            discard(shown.second);
        return gone;
    });
    for (auto entry = first; entry < last; ++entry) {
        if (m_widgets.contains(entry->path))
            continue;
        const QRect frame(0, qRound(entry->top), width(),
                          qRound(entry->bottom) - qRound(entry->top));
        QWidget *widget = makeWidget(*entry, frame.size());
        widget->setParent(content());
        widget->setGeometry(frame);
        widget->show();
        m_widgets.emplace(entry->path, widget);
    }
}

void ListView::resizeEvent(QResizeEvent *event) {
    ScrollView::resizeEvent(event);
    if (width() != m_loadedWidth)
        reloadData();
    else
        showVisibleEntries();
}

} // namespace views
