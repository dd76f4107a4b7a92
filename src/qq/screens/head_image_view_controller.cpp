#include "qq/screens/head_image_view_controller.h"

#include "platform/application/lifecycle.h"
#include "platform/data/text.h"
#include "platform/notifications.h"
#include "qq/core/delegate.h"
#include "qq/core/tc_api_tool.h"
#include "qq/net/tc_reachability.h"

#include <cmath>

namespace qq {
namespace {

using enum ReportAction;
using views::add;

constexpr int kLargestSide = 2048;
constexpr int kLargestUpload = 640;
constexpr int kNickLimit = 24;

constexpr double kNickTop = 25;
constexpr QSizeF kIconSize(18, 20);
constexpr double kIconGap = 3.5;
constexpr double kToolbarHeight = 55;
constexpr double kSpinnerY = 240;

constexpr double kUploadDelay = 0.01;
constexpr double kNoticeSeconds = 1;
constexpr double kNoticeFadeSeconds = 0.5;
constexpr double kNoticeRemovalSeconds = 1.1;

constexpr char kRetryTitle[] = "重试";
constexpr char kNetworkTrouble[] = "网络有问题，检查一下网络再重试:)";

/// The frame is as wide as the screen.
QSizeF screenSize() {
    return SetHeadImageViewController::screenSizeOrientationIndependent();
}

} // namespace

QString stringByTCTruncateWithDotAtLimit(const QString &text, int limit) {
    int width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        width += text[i].unicode() <= 0xFF ? 1 : 2;
        if (width > limit)
            return platform::utf16Prefix(text, std::max<qsizetype>(i - 1, 0)) + "…";
    }
    return text;
}

SetHeadImageViewController::SetHeadImageViewController(std::weak_ptr<SetHeadImageDelegate> delegate,
                                                       Text appId, const QString &fileName)
    : m_delegate(std::move(delegate)), m_appId(std::move(appId)),
      m_fileName(fileName.isEmpty() ? "qqPic" : fileName) {}

void SetHeadImageViewController::setImage(const QImage &image) {
    const bool isHuge = qint64(image.width()) * image.height() > kLargestSide * kLargestSide;
    m_image = isHuge ? image.scaled(kLargestSide, kLargestSide, Qt::KeepAspectRatio,
                                    Qt::SmoothTransformation)
                     : image;
    m_image.setDevicePixelRatio(1);

    delete m_cropView;
    m_cropView = add<views::CropView>(view(), {{}, screenSize()}, m_image);
    m_cropView->lower();
    // A picture may be enlarged to its own pixels, and in any case to twice the fitted size.
    const double fittedZoom = screenSize().width() / std::min(m_image.width(), m_image.height());
    m_cropView->deepestZoom = std::max(2.0, 1 / fittedZoom);
    connect(m_cropView, &views::CropView::dragBegan, this, [this] { report(HeadPictureDragged); });
    m_spinner->stopAnimating();
}

QSizeF SetHeadImageViewController::screenSizeOrientationIndependent() {
    return platform::screenSize();
}

bool SetHeadImageViewController::setViewControllerData(const QVariantMap &data) {
    const Text nick = platform::valueAs<QString>(data.value("nick"));
    if (!hasContent(nick))
        return false;
    setNick(*nick);
    return true;
}

bool SetHeadImageViewController::setViewControllerResponse(const APIResponse &response) {
    setUserHeadPicResponse(response);
    return true;
}

void SetHeadImageViewController::setNick(const QString &nick) {
    view();
    m_nick = stringByTCTruncateWithDotAtLimit(nick, kNickLimit);
    m_nickLabel->setText(*m_nick);
    const double width = std::ceil(views::textSize(*m_nick, m_nickLabel->textStyle()).width());
    const double left = std::floor((screenSize().width() - width - kIconSize.width()) / 2);
    views::setFrame(m_icon, {{left, kNickTop}, kIconSize});
    // This typeface's line is taller than the icon, so the two share their middle.
    const double height = m_nickLabel->sizeHint().height();
    views::setFrame(m_nickLabel, {left + kIconSize.width() + kIconGap,
                                  kNickTop + (kIconSize.height() - height) / 2, width + 1, height});
}

void SetHeadImageViewController::setUserHeadPicResponse(const APIResponse &response) {
    view();
    m_chooseButton->setEnabled(true);
    m_spinner->stopAnimating();
    m_seq.reset();
    m_isUploading = false;

    const bool answered =
        response.retCode == APIResponse::kAnswered && !response.jsonResponse.isEmpty();
    m_isFinished = answered && response.serverCode() == 0;
    report(m_isFinished ? HeadPictureSet : HeadPictureFailed);
    if (m_isFinished)
        showNotify("qq/success", "设置成功");
    else
        offerRetry(answered ? "设置出错了，请重新登录再尝试下呢:)" : kNetworkTrouble);
}

void SetHeadImageViewController::viewDidLoad() {
    const QSizeF size = screenSize();
    view()->setBackgroundColor(Qt::black);
    m_icon = add<views::ImageView>(view(),
                                   {{(size.width() - kIconSize.width()) / 2, kNickTop}, kIconSize},
                                   platform::Picture::named("qq/qqicon"));
    m_nickLabel =
        add<views::Label>(view(), {}, QString(), views::TextStyle{views::font(18), Qt::white});
    addToolbar({0, size.height() - kToolbarHeight, size.width(), kToolbarHeight});
    m_spinner = new views::Spinner(views::Spinner::Style::WhiteLarge, view());
    views::setCenter(m_spinner, {size.width() / 2, kSpinnerY});
    m_spinner->startAnimating();

    m_enterTime = platform::now();
    platform::observe(platform::kDidBecomeActive, this, [this](const auto &) { onClickApp(); });
    platform::observe(platform::kDidReceiveMemoryWarning, this,
                      [this](const auto &) { cancelBtnClick(); });
}

void SetHeadImageViewController::addToolbar(const QRectF &frame) {
    constexpr double kMargin = 10;
    constexpr QSizeF kButtonSize(60, 32);
    auto *toolbar = add<views::View>(view(), frame, views::Backdrop{QColor(20, 20, 20, 200)});
    const auto addButton = [&](double left, const QString &title, std::function<void()> action) {
        auto *button = add<views::Button>(
            toolbar, {{left, (frame.height() - kButtonSize.height()) / 2}, kButtonSize}, title);
        button->setFont(views::boldFont(16));
        button->onTap(this, std::move(action));
        return button;
    };
    addButton(kMargin, "取消", [this] { cancelBtnClick(); });
    m_chooseButton = addButton(frame.width() - kMargin - kButtonSize.width(), "选取",
                               [this] { selectBtnClick(); });
    auto *hint = add<views::Label>(toolbar, {0, 0, 90, 30}, "移动和缩放",
                                   views::TextStyle{views::font(14), Qt::white, Qt::AlignHCenter});
    views::setCenter(hint, {frame.width() / 2, frame.height() / 2});
}

void SetHeadImageViewController::report(ReportAction action, bool timed) const {
    TCDataReport::reportData(0, action, m_appId,
                             timed ? std::optional(platform::now() - m_enterTime) : std::nullopt);
}

void SetHeadImageViewController::cancelBtnClick() {
    report(HeadPictureCancelled, true);
    tell(m_delegate, &SetHeadImageDelegate::didCancelled, m_seq);
}

void SetHeadImageViewController::selectBtnClick() {
    if (!m_cropView)
        return;
    m_chooseButton->setEnabled(false);
    if (m_chooseButton->title() == kRetryTitle)
        report(HeadPictureRetried);
    else
        report(HeadPictureChosen, true);
    m_uploadTimer.start(kUploadDelay, [this] { onTimer(); });
}

void SetHeadImageViewController::onTimer() {
    if (!m_cropView)
        return;
    m_isFinished = false;
    m_seq.reset();
    if (TCReachability::reachabilityWithHostName(portalHost())->isReachable()) {
        // The frame's own line, one point wide, is not part of the picture.
        const QRectF &framed = m_cropView->selection();
        const double line = framed.width() / screenSize().width();
        m_seq = offer(framed.adjusted(line, line, -line, -line));
        if (const double half = std::min(m_image.width(), m_image.height()) / 2; !m_seq)
            m_seq = offer({m_image.width() / 4.0, m_image.height() / 4.0, half, half});
    } else {
        removeNotifyView();
        offerRetry(kNetworkTrouble);
    }

    m_isUploading = m_seq.has_value();
    m_chooseButton->setEnabled(!m_isUploading);
    if (m_isUploading)
        m_spinner->startAnimating();
}

std::optional<int> SetHeadImageViewController::offer(const QRectF &part) {
    const int side = std::max(1, int(part.width()));
    QImage square = getSubImage(m_image, QRect(int(part.x()), int(part.y()), side, side));
    if (side > kLargestUpload)
        square = imageWithImage(square, {kLargestUpload, kLargestUpload});
    return ask(std::optional<int>(), m_delegate, &SetHeadImageDelegate::didFinishedSetUserLocalPic,
               square, m_fileName);
}

void SetHeadImageViewController::offerRetry(const QString &why) {
    m_chooseButton->setTitle(kRetryTitle);
    showNotify("qq/error", why);
}

void SetHeadImageViewController::showNotify(const QString &picture, const QString &text) {
    if (m_notice) {
        m_notice->setImage(platform::Picture::named(picture));
        m_notice->setText(text);
        return;
    }
    m_notice = new UINotifyView(platform::Picture::named(picture), text, view());
    views::setCenter(m_notice, QRectF({}, screenSize()).center());
    m_notice->show();
    m_notice->presentWithDuration(kNoticeSeconds, kNoticeFadeSeconds);
    m_noticeTimer.start(kNoticeRemovalSeconds, [this] { onTimerNotifyView(); });
}

void SetHeadImageViewController::removeNotifyView() {
    if (!m_notice)
        return;
    m_noticeTimer.stop();
    m_notice->hide();
    std::exchange(m_notice, nullptr)->deleteLater();
    if (m_isFinished)
        tell(m_delegate, &SetHeadImageDelegate::didCancelled, m_seq);
}

void SetHeadImageViewController::onClickApp() {
    if (m_isUploading) {
        m_spinner->stopAnimating();
        selectBtnClick();
    } else if (m_notice) {
        m_noticeTimer.stop();
        m_notice->presentWithDuration(kNoticeSeconds, kNoticeFadeSeconds,
                                      [this] { removeNotifyView(); });
    }
}

} // namespace qq
