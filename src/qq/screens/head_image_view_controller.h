#pragma once

#include "platform/clock.h"
#include "platform/views/button.h"
#include "platform/views/crop_view.h"
#include "platform/views/spinner.h"
#include "platform/views/view_controller.h"
#include "qq/core/api_response.h"
#include "qq/net/data_report.h"
#include "qq/screens/notify_view.h"

namespace qq {

struct SetHeadImageDelegate {
    /// Starts the upload and gives its sequence number; nothing if it could not.
    std::function<std::optional<int>(const QImage &, const QString &fileName)>
        didFinishedSetUserLocalPic;
    /// The screen is finished, by success or by the user's wish, and may be closed. It comes with
    /// the sequence number of an upload that is still running.
    std::function<void(std::optional<int> seq)> didCancelled;
};

/// The text if it is at most `limit` wide, counting 2 for a character beyond Latin-1; else its
/// start and an ellipsis.
QString stringByTCTruncateWithDotAtLimit(const QString &text, int limit);

/// The screen on which the user moves and zooms a picture under a square frame, and uploads what is
/// inside. It stays open after a failure, for another try.
class SetHeadImageViewController : public views::ViewController {
public:
    SetHeadImageViewController(std::weak_ptr<SetHeadImageDelegate> delegate, Text appId,
                               const QString &fileName);

    /// A spinner turns until this is called.
    void setImage(const QImage &image);
    const Text &nick() const { return m_nick; }
    void setNick(const QString &nick);
    /// Shows how the upload ended.
    void setUserHeadPicResponse(const APIResponse &response);

    /// Takes a non-empty text under "nick"; false for anything else.
    bool setViewControllerData(const QVariantMap &data);
    /// The upload's answer; always taken.
    bool setViewControllerResponse(const APIResponse &response);
    /// The screen, which is always upright.
    static QSizeF screenSizeOrientationIndependent();

    // What the buttons, the timers and the return to the application do. Before the picture has
    // come, the choice and the upload do nothing.

    void cancelBtnClick();
    /// Uploads what is inside the frame, a moment later.
    void selectBtnClick();
    void onTimer();
    /// A notice over the screen, which goes after a second.
    void showNotify(const QString &picture, const QString &text);
    void onTimerNotifyView() { removeNotifyView(); }
    void removeNotifyView();
    /// An upload may not have survived the time away, and a notice may not have been seen.
    void onClickApp();

    static QImage getSubImage(const QImage &image, const QRect &subRect) {
        return image.copy(subRect);
    }
    static QImage imageWithImage(const QImage &image, const QSize &scaledToSize) {
        return image.scaled(scaledToSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

protected:
    void viewDidLoad() override;

private:
    void addToolbar(const QRectF &frame);
    void report(ReportAction action, bool timed = false) const;
    std::optional<int> offer(const QRectF &part);
    void offerRetry(const QString &why);

    const std::weak_ptr<SetHeadImageDelegate> m_delegate;
    const Text m_appId;
    const QString m_fileName;
    QImage m_image;
    Text m_nick;

    views::CropView *m_cropView = nullptr;
    views::ImageView *m_icon = nullptr;
    views::Label *m_nickLabel = nullptr;
    views::Button *m_chooseButton = nullptr;
    views::Spinner *m_spinner = nullptr;
    UINotifyView *m_notice = nullptr;

    /// The screen ends with the notice that is showing.
    bool m_isFinished = false;
    bool m_isUploading = false;
    std::optional<int> m_seq;
    double m_enterTime = 0;
    platform::Timer m_uploadTimer;
    platform::Timer m_noticeTimer;
};

} // namespace qq
