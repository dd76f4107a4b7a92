#pragma once

#include "platform/device.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/spinner.h"

namespace weibo {

/// The box of a HUD: a spinner or an image above some text.
class WBProgressHUDView : public QWidget {
public:
    explicit WBProgressHUDView(QWidget *parent = nullptr);

    static QSize defaultSize() { return {152, 112}; }

    views::ImageView *const backgroundImageView = new views::ImageView({}, {}, this);
    views::ImageView *const imageView = new views::ImageView({}, {}, this);
    views::Label *const textLabel;
    /// An image takes its place.
    bool needsActivityIndicator = true;

    views::Spinner *indicatorView() const { return m_indicator; }
    bool useLargeProgressIndicator() const { return m_large; }
    void setUseLargeProgressIndicator(bool large);

    /// It grows with the text.
    QSize sizeHint() const override;
    /// Places the parts within the present size.
    void arrange();

private:
    int textHeight(int width) const;

    views::Spinner *m_indicator = nullptr;
    bool m_large = false;
};

/// Shows that box over a view, which owns the HUD. Touches pass through, except on its cover.
class WBProgressHUD : public QWidget {
    Q_OBJECT

public:
    enum class CoverOption { Everything = 0, Nothing = 1, Box = 2, Frame = 3 };

    /// Makes the box of a HUD, which becomes its parent.
    using ViewClass = WBProgressHUDView *(*)(QWidget *hud);

    /// Hidden at first. Without a target it is shown nowhere, and the caller owns it.
    explicit WBProgressHUD(QWidget *target, ViewClass viewClass = WBProgressHUD::viewClass());

    /// The plain box.
    static ViewClass viewClass();

    /// These four make HUDs that destroy themselves once they have hidden.
    static WBProgressHUD *showHUDAddedTo(QWidget *view, bool animated);
    static WBProgressHUD *showSuccessWithText(const QString &text, double duration);
    /// An error and a tip lie above alerts too, and do not call `didHideBlock`.
    static WBProgressHUD *showErrorWithText(const QString &text, double duration);
    static WBProgressHUD *showTipWithText(const QString &text, double duration);
    /// Hides the view's topmost HUD; false if it shows none.
    static bool hideHUDForView(QWidget *view, bool animated);
    static double standardHideDelay() { return 1.5; }
    static bool isUIUserInterfaceIdiomPad() { return platform::idiom() == platform::Idiom::Tablet; }
    static QSize defaultSize() { return WBProgressHUDView::defaultSize(); }

    std::function<void(WBProgressHUD &)> didHideBlock;
    /// Decides which points are covered, instead of the option.
    std::function<bool(WBProgressHUD &, QPoint)> coverHitTest;

    void show(bool animated);
    /// Does nothing while it is hidden or hiding.
    void hide(bool animated, double afterDelay = 0);
    bool viewHidden() const { return m_viewHidden; }

    WBProgressHUDView *view() const { return m_box; }
    QWidget *targetView() const { return parentWidget(); }

    QString text() const { return m_box->textLabel->text(); }
    void setText(const QString &text);
    void setFontSize(double size);
    void setImage(const platform::Picture &image);
    void setNeedsActivityIndicator(bool needed);
    void setUseLargeProgressIndicator(bool large);
    /// Otherwise the box is at the target's top left. The offset moves it either way.
    void setCenterOnScreen(bool centered);
    void setViewOffset(const QPoint &offset);

    CoverOption coverOption() const { return m_coverOption; }
    void setCoverOption(CoverOption option) { m_coverOption = option; }
    /// Also chooses `CoverOption::Frame`.
    void setCoverFrame(const QRect &frame);
    /// Whether a touch at `point` is kept from the views below.
    bool hitTest(const QPoint &point);
    /// Whether a drag on `gestureView` would move the screen under the HUD.
    bool blockPanNavigationGesture(const QWidget *gestureView) const;

protected:
    virtual QPointF boxOrigin() const;
    void arrange();

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static WBProgressHUD *showMessage(QWidget *view, const QString &text,
                                      const platform::Picture &image, double duration);
    void hudDidHide();

    WBProgressHUDView *const m_box;
    bool m_viewHidden = true;
    bool m_centerOnScreen = true;
    bool m_isTemporary = false;
    bool m_ownsTarget = false;
    CoverOption m_coverOption = CoverOption::Nothing;
    QRect m_coverFrame;
    QPoint m_viewOffset;
    views::Animation m_fade;
};

/// Keeps the box in the middle of the window, wherever the target is.
class WBCenterProgressHUD : public WBProgressHUD {
public:
    using WBProgressHUD::WBProgressHUD;

protected:
    QPointF boxOrigin() const override;
};

} // namespace weibo
