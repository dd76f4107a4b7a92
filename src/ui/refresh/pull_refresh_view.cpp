#include "ui/refresh/pull_refresh_view.h"

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

using namespace views;

constexpr double kHeight = 40;
constexpr double kLabelWidth = 100;
constexpr double kLabelHeight = 15;
const Timing kTiming = {.duration = 0.25};

TextStyle labelStyle() {
    return {font(10), QColor(90, 90, 90), Qt::AlignHCenter};
}

} // namespace

PullRefreshView::PullRefreshView()
    : m_tip(new Label({}, labelStyle(), this)), m_time(new Label("加载中...", labelStyle(), this)),
      m_arrow(new ImageView(platform::Picture::named("ui/PullRefreshArrow"), ContentMode::Stretch,
                            this)),
      m_spinner(new Spinner(Spinner::Style::White, this)) {}

void PullRefreshView::addHeardRefreshTo(ScrollView *table, std::function<void()> heardRefresh,
                                        std::function<void()> footRefresh) {
    m_table = table;
    m_heardRefresh = std::move(heardRefresh);
    m_footRefresh = std::move(footRefresh);
    table->alwaysBouncesVertically = true;
    setParent(table);
    show();
    changeFrameWithoffY(0);
    connect(table, &ScrollView::scrolled, this, &PullRefreshView::handleScroll);
    connect(table, &ScrollView::dragBegan, this, [this] { m_isReturning = false; });
    connect(table, &View::resized, this, &PullRefreshView::follow);
}

void PullRefreshView::handleScroll() {
    const double offset = m_table->contentOffset().y();
    const double overflow = m_table->contentSize().height() - m_table->height();
    changeFrameWithoffY(offset);
    if (offset == 0) {
        if (std::exchange(m_isRefreshing, false))
            m_flip.finish();
        m_spinner->stopAnimating();
    }

    const bool pulledDown = offset <= -kHeight;
    const bool pulledUp = overflow > 0 && offset >= overflow + kHeight;
    m_isReturning = m_isReturning && (pulledDown || pulledUp);
    if (m_isRefreshing || m_isFootFreshing || m_isReturning)
        return;
    m_isRefreshing = pulledDown;
    m_isFootFreshing = pulledUp;
    if (pulledDown)
        start({0, kHeight, 0, 0}, m_heardRefresh);
    else if (pulledUp)
        start({0, 0, 0, kHeight}, m_footRefresh);
}

void PullRefreshView::changeFrameWithoffY(double offset) {
    const bool toHeader = offset <= 0 && !m_isHeard && !m_isFootFreshing;
    const bool toFooter = offset > 0 && m_isHeard && !m_isRefreshing;
    if (toHeader || toFooter) {
        m_isHeard = toHeader;
        m_tip->setText(toHeader ? "下拉刷新" : "上拉加载更多");
        m_time->setVisible(toHeader);
        turnArrow(0);
    }
    follow();
}

void PullRefreshView::follow() {
    const double top = m_isHeard ? -kHeight : m_table->contentSize().height();
    setFrame(this, {0, top - m_table->contentOffset().y(), double(m_table->width()), kHeight});
    changeTime();
}

void PullRefreshView::changeTime() {
    const double left = (screenBounds().width() - kLabelWidth) / 2;
    const QRectF arrow(left - 25, 0, 15, kHeight);
    setFrame(m_tip, {left, m_isHeard ? 5 : 12.5, kLabelWidth, kLabelHeight});
    setFrame(m_time, {left, 20, kLabelWidth, kLabelHeight});
    setFrame(m_arrow, arrow);
    setCenter(m_spinner, arrow.center());
}

/// From pointing the way to pull.
void PullRefreshView::turnArrow(double degrees) {
    setTransform(m_arrow, QTransform().rotate(degrees + (m_isHeard ? 0 : 180)));
}

void PullRefreshView::start(const QMarginsF &inset, const std::function<void()> &refresh) {
    m_flip.stop();
    m_arrow->show();
    m_flip = animate(
        this, kTiming, [this](double progress) { turnArrow(180 * progress); },
        [this](bool finished) {
            turnArrow(0);
            if (!finished)
                return;
            m_arrow->hide();
            m_spinner->startAnimating();
        });
    m_table->setContentInset(inset);
    if (refresh)
        refresh();
}

void PullRefreshView::beginHeardRefresh() {
    if (!m_table)
        return;
    m_isReturning = false;
    animate(this, kTiming, [this, from = m_table->contentOffset().y()](double progress) {
        m_table->setContentOffset({0, std::lerp(from, -kHeight, progress)});
    });
}

QString PullRefreshView::getNowTime() {
    return platform::currentDateTime().toString("HH:mm");
}

void PullRefreshView::endRefresh() {
    if (!m_table)
        return;
    m_time->setText("最后更新时间:" + getNowTime());
    m_flip.stop();
    m_spinner->stopAnimating();
    m_isRefreshing = m_isFootFreshing = false;
    m_isReturning = true;
    m_closing.stop();
    m_closing = animate(
        this, kTiming,
        [this, from = m_table->contentInset()](double progress) {
            closeInset(from * (1 - progress));
        },
        [this](bool) { m_arrow->setVisible(!m_spinner->isAnimating()); });
}

void PullRefreshView::closeInset(const QMarginsF &inset) {
    // The list follows the closing inset step by step; left to itself it would glide after it.
    if (!m_table->isDragging()) {
        const double top = -inset.top();
        const double bottom =
            std::max(top, m_table->contentSize().height() + inset.bottom() - m_table->height());
        const double y = m_table->contentOffset().y();
        if (y < top || y > bottom)
            m_table->setContentOffset({m_table->contentOffset().x(), std::clamp(y, top, bottom)});
    }
    m_table->setContentInset(inset);
    follow();
}

} // namespace ui
