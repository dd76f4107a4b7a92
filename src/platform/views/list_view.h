#pragma once

#include "platform/views/scroll_view.h"

#include <QAbstractButton>

#include <map>

namespace views {

struct IndexPath {
    int section = 0;
    int row = 0;

    auto operator<=>(const IndexPath &) const = default;
};

/// A row of a list; its content is its children. `title` is what a screen reader says, and is not
/// drawn.
class ListCell : public QAbstractButton {
    Q_OBJECT

public:
    explicit ListCell(const QString &title = {});

    bool isSelected() const { return m_selected; }

    QColor backgroundColor = Qt::transparent;
    /// Whether it changes its look while it is pressed or selected.
    bool showsSelection = true;
    /// The arrow at the right that says that the row leads somewhere.
    bool showsDisclosure = false;

protected:
    void paintEvent(QPaintEvent *event) override;
    virtual void paintSelection(QPainter &painter);

private:
    friend class ListView;

    bool m_selected = false;
    QColor m_separatorColor;
};

/// What a list shows. Only `rowCount` and `makeCell` are required.
struct ListSource {
    std::function<int()> sectionCount;
    std::function<int(int section)> rowCount;
    /// 44 without it.
    std::function<double(IndexPath)> rowHeight;
    /// Called as a row comes into view, with the size that the cell will be given.
    std::function<ListCell *(IndexPath, QSize)> makeCell;
    /// A section whose title is empty has no header.
    std::function<QString(int section)> sectionTitle;
    /// For a header that looks otherwise than a bold title on grey.
    std::function<QWidget *(int section, QSize)> makeHeader;
    double headerHeight = 24;
};

/// Rows in sections. Only the visible rows have cells, so a long list costs no more to scroll.
class ListView : public ScrollView {
    Q_OBJECT

public:
    explicit ListView(QWidget *parent = nullptr);

    /// Also loads the rows.
    void setSource(ListSource source);
    /// Asks the source for everything again. A cell's own action may call this.
    void reloadData();

    void setSeparatorColor(const QColor &color);

    /// In the content's coordinates; null for a row that does not exist.
    QRectF rowRect(IndexPath path) const;
    /// The row at `y` in the content's coordinates.
    std::optional<IndexPath> rowAt(double y) const;
    /// Null while the row is out of view.
    ListCell *cellAt(IndexPath path) const;
    /// Brings the row to the top, the middle or the bottom, as far as the content allows. At the
    /// top, the first row of a section brings its header.
    void scrollToRow(IndexPath path, Qt::Alignment where, bool animated);

    std::optional<IndexPath> selectedRow() const { return m_selected; }
    /// Does not emit `rowSelected`.
    void selectRow(std::optional<IndexPath> path);

Q_SIGNALS:
    /// The user tapped the row, which is now the selected one.
    void rowSelected(views::IndexPath path);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    /// A row, or with the row number -1 a section's header.
    struct Entry {
        IndexPath path;
        double top;
        double bottom;
    };

    const Entry *find(IndexPath path) const;
    QWidget *makeWidget(const Entry &entry, QSize size);
    void showVisibleEntries();

    ListSource m_source;
    std::vector<Entry> m_entries;
    std::map<IndexPath, QWidget *> m_widgets;
    std::optional<IndexPath> m_selected;
    QColor m_separatorColor = kSeparatorColor;
    int m_loadedWidth = 0;
};

} // namespace views
