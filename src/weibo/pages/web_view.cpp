#include "weibo/pages/web_view.h"

#include "weibo/controls/geometry.h"

namespace weibo {
namespace {

constexpr int kProgressHeight = 3;

template <typename Callback, typename... Arguments>
void tell(Callback callback, const Arguments &...arguments) {
    if (callback)
        callback(arguments...);
}

views::Button *makeRetryButton(QWidget *parent) {
    auto *button = new WBBasicButton(parent);
    button->setTitle("重新加载");
    button->setFont(views::font(16));
    button->setTitleColor(QColor(93, 93, 93));
    button->useWhiteBackground();
    button->resize(120, 41);
    return button;
}

} // namespace

WBWebViewErrorView::WBWebViewErrorView(QWidget *parent)
    : View({QColor(248, 248, 248)}, parent),
      imageView(
          new views::ImageView(bundlePicture("empty_failed"), views::ContentMode::AspectFit, this)),
      descriptionLabel(
          new views::Label({}, {views::font(16), QColor(189, 189, 189), Qt::AlignLeft, 0}, this)),
      retryButton(makeRetryButton(this)) {
    descriptionLabel->resize(260, 40);
    setShadow(descriptionLabel, {.color = Qt::white, .offset = {0, 1}, .opacity = 1});
}

void WBWebViewErrorView::showError() {
    descriptionLabel->setText("网络出错啦，请点击按钮重新加载");
    arrange();
    show();
}

void WBWebViewErrorView::resizeEvent(QResizeEvent *event) {
    arrange();
    View::resizeEvent(event);
}

void WBWebViewErrorView::arrange() {
    const bool landscape = width() > height();
    const int gap = landscape ? 20 : 30;
    const QSize picture = imageView->picture().size().toSize().expandedTo({0, 0});
    imageView->resize(picture.width(), landscape ? picture.height() / 2 : picture.height());

    const int group = imageView->height() + descriptionLabel->height() + retryButton->height();
    double top = (height() - group - 2 * gap) / 2.0;
    for (QWidget *part :
         std::initializer_list<QWidget *>{imageView, descriptionLabel, retryButton}) {
        setWbCenterX(part, landscape ? 240 : 160);
        setWbTop(part, top);
        top = wbBottom(part) + gap;
    }
}

WBWebView::WBWebView(QWidget *parent) : View({}, parent) {
    views::fillParent(internalWebView);
    views::fillParent(errorView);
    errorView->hide();
    errorView->retryButton->onTap(this, [this] { errorViewRetryButtonPressed(); });
    progressView->fillView()->setBackgroundColor(QColor(77, 144, 254));

    // The service's pages close and pass their results on through it.
    internalWebView->commandSchemes = {"sinaweibo"};
    internalWebView->shouldStartLoad = [this](const platform::RawUrl &url, auto type,
                                              const views::NavigationSource &source) {
        return !delegate.shouldStartLoad || delegate.shouldStartLoad(url, type, source);
    };
    internalWebView->didStartLoad = [this] {
        startProgress();
        tell(delegate.didStartLoad);
    };
    internalWebView->didFinishLoad = [this] {
        finishProgress();
        tell(delegate.didFinishLoad);
    };
    internalWebView->didFailLoad = [this](const platform::Error &error) {
        showFailure();
        tell(delegate.didFailLoad, error);
    };
}

void WBWebView::loadRequest(const platform::HttpRequest &request) {
    m_asked = request;
    internalWebView->load(request);
}

void WBWebView::loadHTMLString(const QString &html, const QString &baseUrl) {
    m_asked.reset();
    internalWebView->loadHtml(html, baseUrl);
}

void WBWebView::reload() {
    // The engine reloads only what it has shown, and a request refused on the way shows nothing.
    if (internalWebView->url().isEmpty() && m_asked)
        internalWebView->load(*m_asked);
    else
        internalWebView->reload();
}

platform::RawUrl WBWebView::request() const {
    const platform::RawUrl shown = internalWebView->url();
    return shown.isEmpty() && m_asked ? platform::RawUrl(m_asked->url) : shown;
}

void WBWebView::startProgress() {
    errorView->hide();
    m_hideTimer.stop();
    progressView->resetProgress();
    progressView->show();
    progressView->animateProgress(0.8, 1, [this](bool finished) {
        if (finished)
            progressView->animateProgress(0.9, 10);
    });
}

void WBWebView::finishProgress() {
    progressView->setProgress(1, true, [this](bool finished) {
        if (finished)
            m_hideTimer.start(0.3, [this] { progressView->hide(); });
    });
}

void WBWebView::showFailure() {
    progressView->resetProgress();
    progressView->hide();
    errorView->showError();
}

void WBWebView::resizeEvent(QResizeEvent *event) {
    // The view starts below the navigation bar, so its top is where the bar belongs.
    progressView->setGeometry(0, 0, width(), kProgressHeight);
    View::resizeEvent(event);
}

void WBWebView::errorViewRetryButtonPressed() {
    tell(delegate.didPressErrorViewReloadButton);
}

} // namespace weibo
