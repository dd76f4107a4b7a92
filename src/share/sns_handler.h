#pragma once

#include "share/accounts.h"
#include "share/platforms.h"

#include <QCache>

namespace share {

inline const QString kSheetOperation = QStringLiteral("2");
inline const QString kClickOperation = QStringLiteral("3");
inline const QString kLoginOperation = QStringLiteral("4");
inline const QString kWechatSetUpOperation = QStringLiteral("45");
inline const QString kSharedOperation = QStringLiteral("shared");

/// Counts what the user does, in memory. Nothing is sent.
namespace REZuzoviOpAnalytics {

void postSocialAnalytics(const QString &operation, const QString &snsName = {});
int count(const QString &operation, const QString &snsName = {});

} // namespace REZuzoviOpAnalytics

/// The error of whatever would need the share service.
platform::Error serviceUnavailable();

enum class SinaLogin { Web = 0, SingleSignOn = 1 };

/// What the framework does for the adapters.
class REZuzoviSnsHandler {
public:
    static REZuzoviSnsHandler &shareInstance();

    /// Names the adapter that gets the next URL. Each naming is good for one URL that the adapter
    /// takes, and naming an adapter again before that adds nothing.
    void setCurrentSnsHandler(REZuzoviSnsHandlerDelegate *adapter);
    /// Likewise, unless the adapter is named already.
    void keepCurrentSnsHandler(REZuzoviSnsHandlerDelegate *adapter);
    /// Offers the URL to the named adapters, the last named first, until one takes it; the others
    /// stay named. Several can wait at once: a login's answer may come after a share to another
    /// platform has started.
    bool handleOpenURL(const platform::RawUrl &url);

    /// Tells the application which platform was chosen.
    void handleClickHandler(const Service &service, const QString &platformName) const;
    /// Tells the application how the share ended.
    void handleUIDelegate(const std::weak_ptr<REZuzoviUIDelegate> &delegate, const QString &snsName,
                          qint64 responseCode, const Text &errorString,
                          const std::optional<platform::Error> &error = {},
                          const std::any &context = {}) const;

    /// Count a tap on the sheet, and a share that succeeded.
    void postOpWithSnsName(const QString &snsName) const;
    void postOpWithText(const Text &text, const QString &snsName) const;
    /// Sends nothing; `completion` gets a failure.
    void upLoadSnsAccount(const REZuzoviAccountEntity &account,
                          const Completion &completion = {}) const;
    /// What the share service knows of each platform, which is nothing.
    QVariantMap appInfo() const { return {}; }

    /// Whether the application declares a scheme that begins so; it is logged if not.
    static bool searchForURLSchemeWithPrefix(const QString &prefix);

    /// Calls `done` with the picture to share: at once, or later if an image resource has to be
    /// downloaded. A download that fails gives no picture.
    void getShareImage(const REZuzoviData &data, const QString &snsName,
                       std::function<void(const ShareImage &)> done);

    /// Fits the image into `size`, unless it is smaller both ways.
    static QImage scaleImage(const QImage &image, const QSize &size);
    /// The JPEG of that; nothing for a null image.
    static std::optional<QByteArray> scaleAndComplessImage(const QImage &image, const QSize &size);
    /// The whole characters that fit into so many bytes of UTF-8.
    static Text subString(const Text &text, qsizetype bytesLength);

    SinaLogin sinaType = SinaLogin::Web;

private:
    REZuzoviSnsHandler() = default;

    /// The last named last; each at most once.
    QList<REZuzoviSnsHandlerDelegate *> m_named;
    /// By URL, up to so many bytes.
    QCache<QString, QByteArray> m_downloads{16 << 20};
};

} // namespace share
