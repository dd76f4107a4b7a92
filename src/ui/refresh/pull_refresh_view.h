#pragma once

#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/scroll_view.h"
#include "platform/views/spinner.h"

namespace ui {

/// A strip that serves a list by turns as "pull down to refresh" above its content and as "pull up
/// to load more" below it. A pull of 40 points starts either, and `endRefresh` ends it.
class PullRefreshView : public views::View {
    Q_OBJECT

public:
    PullRefreshView();

    /// From now on `table` owns the strip. Call it once.
    void addHeardRefreshTo(views::ScrollView *table, std::function<void()> heardRefresh,
                           std::function<void()> footRefresh);
    /// Pulls the list down as the user would.
    void beginHeardRefresh();
    void endRefresh();

    /// Moves the strip above the content or below it, by the list's offset.
    void changeFrameWithoffY(double offset);
    /// Lays the strip's parts out for the place that it is in.
    void changeTime();
    /// The local time as "HH:mm".
    static QString getNowTime();

    /// Whether the strip lies above the content.
    bool isHeard() const { return m_isHeard; }
    bool isRefreshing() const { return m_isRefreshing; }
    bool isFootFreshing() const { return m_isFootFreshing; }

    views::ImageView *arrowImageView() const { return m_arrow; }
    /// White, until it is given a colour that suits the list.
    views::Spinner *refreshLoadingView() const { return m_spinner; }
    views::Label *tipLb() const { return m_tip; }
    views::Label *timeLb() const { return m_time; }

private:
    void handleScroll();
    void follow();
    void closeInset(const QMarginsF &inset);
    void turnArrow(double degrees);
    void start(const QMarginsF &inset, const std::function<void()> &refresh);

    views::ScrollView *m_table = nullptr;
    std::function<void()> m_heardRefresh;
    std::function<void()> m_footRefresh;
    views::Label *m_tip;
    views::Label *m_time;
    views::ImageView *m_arrow;
    views::Spinner *m_spinner;

    bool m_isHeard = false;
    bool m_isRefreshing = false;
    bool m_isFootFreshing = false;
    /// The list glides back after a refresh, which must not count as another pull.
    bool m_isReturning = false;
    views::Animation m_flip;
    views::Animation m_closing;
};

} // namespace ui
