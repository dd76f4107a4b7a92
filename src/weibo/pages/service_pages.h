#pragma once

#include "weibo/api/http_request.h"
#include "weibo/pages/addresses.h"
#include "weibo/pages/basic_page.h"

/// The pages that report their result by going to "sinaweibo://browser/close".
namespace weibo {

class WBServicePageController : public WBBasicWebViewController {
protected:
    using WBBasicWebViewController::WBBasicWebViewController;

    void viewDidLoad() override;
    bool shouldStartLoad(const platform::RawUrl &url,
                         const views::NavigationSource &source) override;
    /// Gets the query of the closing address.
    virtual void didFinishWithResponseInfo(const QVariantMap &info) = 0;
    /// An address on the one site whose pages may command this one.
    virtual QString commandingSite() const = 0;
    /// The query of `url` if it is this page's command `name`, from a page that may give it.
    std::optional<QVariantMap> command(const platform::RawUrl &url,
                                       const views::NavigationSource &source,
                                       const QString &name) const;
};

/// A widget, such as the follow page. It answers its delegate, not the application.
class WBNormalWebViewController : public WBServicePageController {
public:
    explicit WBNormalWebViewController(const std::shared_ptr<WBNormalWebRequest> &request);

    /// Called once, after the page has left.
    std::function<void(const WBNormalWebResponse &)> didFinishBrowsingWithResultResponse;

    /// All that the page has reported so far; of two values the later one holds.
    const std::optional<QVariantMap> &resultResponseInfo() const { return m_result; }
    void closeBtnClicked() override { didFinishAndPassDataToUser(); }

    /// Adds what a page passed on to what it passed before.
    void didReceiveWithResponseInfo(const QVariantMap &info) { setResultResponseInfo(info); }
    /// Entries of `info` replace those of the same key.
    void setResultResponseInfo(const QVariantMap &info);
    /// Closes the page and tells the caller what the page passed on.
    void didFinishAndPassDataToUser();

private:
    void startWebViewRequest() override;
    bool shouldStartLoad(const platform::RawUrl &url,
                         const views::NavigationSource &source) override;
    void didFinishWithResponseInfo(const QVariantMap &info) override;
    QString commandingSite() const override { return m_request.url; }

    const WBNormalWebRequest &m_request;
    std::optional<QVariantMap> m_result;
};

/// Invites the given friends, or lets the user choose some.
class WBAppRecommendWebViewController : public WBServicePageController {
public:
    explicit WBAppRecommendWebViewController(const std::shared_ptr<WBAppRecommendRequest> &request);

    void closeBtnClicked() override;

    /// What the page is asked with.
    QVariantMap defaultParaDictsForRequest() const;
    /// Closes the page and answers the request with what the page passed on.
    void appReconmendDidFinishWithResponseInfo(const QVariantMap &info) {
        didFinishWithResponseInfo(info);
    }

private:
    void startWebViewRequest() override;
    void didFinishWithResponseInfo(const QVariantMap &info) override;
    QString commandingSite() const override;

    const WBAppRecommendRequest &m_request;
};

/// Shares a message's text and image. The image is uploaded before the page is shown.
class WBComposerWebViewController : public WBServicePageController, public WBHttpRequestDelegate {
public:
    explicit WBComposerWebViewController(
        const std::shared_ptr<WBSendMessageToWeiboRequest> &request);
    ~WBComposerWebViewController() override;

    void closeBtnClicked() override;

    /// A JPEG within 1600 by 1600.
    static QByteArray compressImage(const QImage &image);

    /// What the page, and the upload before it, are asked with.
    QVariantMap defaultParaDictsForRequest() const;
    /// Uploads the picture, then shows the page that shares it.
    void postImageToServer(const QImage &image);
    /// Closes the page and answers the request with what the page passed on.
    void shardDidFinishWithResponseInfo(const QVariantMap &info) {
        didFinishWithResponseInfo(info);
    }

private:
    void startWebViewRequest() override;
    void didFinishWithResponseInfo(const QVariantMap &info) override;
    QString commandingSite() const override { return composerAddress(); }
    void didFinishLoadingWithResult(WBHttpRequest &request, const QString &result) override;
    void didFailWithError(WBHttpRequest &request, const platform::Error &error) override;
    void fail(const std::optional<QVariantMap> &info = {});

    const WBSendMessageToWeiboRequest &m_request;
    WBHttpRequest::Pointer m_upload;
};

} // namespace weibo
