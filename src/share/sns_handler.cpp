#include "share/sns_handler.h"

#include "platform/application/bundle.h"
#include "platform/data/text.h"
#include "platform/log.h"
#include "platform/pictures/picture.h"
#include "share/http/http_request.h"
#include "share/ui_helper.h"

namespace share {
namespace {

QMap<std::pair<QString, QString>, int> &operationCounts() {
    static auto *counts = new QMap<std::pair<QString, QString>, int>;
    return *counts;
}

} // namespace

void REZuzoviOpAnalytics::postSocialAnalytics(const QString &operation, const QString &snsName) {
    ++operationCounts()[{operation, snsName}];
}

int REZuzoviOpAnalytics::count(const QString &operation, const QString &snsName) {
    return operationCounts().value({operation, snsName});
}

platform::Error serviceUnavailable() {
    return platform::makeError("REZuzoviErrorDomain", kFailure, "There is no share service.");
}

REZuzoviSnsHandler &REZuzoviSnsHandler::shareInstance() {
    static auto *handler = new REZuzoviSnsHandler;
    return *handler;
}

void REZuzoviSnsHandler::setCurrentSnsHandler(REZuzoviSnsHandlerDelegate *adapter) {
    m_named.removeOne(adapter);
    if (adapter)
        m_named.append(adapter);
}

void REZuzoviSnsHandler::keepCurrentSnsHandler(REZuzoviSnsHandlerDelegate *adapter) {
    if (adapter && !m_named.contains(adapter))
        m_named.append(adapter);
}

bool REZuzoviSnsHandler::handleOpenURL(const platform::RawUrl &url) {
    // An adapter may name itself, or others, while it looks at the URL.
    const QList<REZuzoviSnsHandlerDelegate *> named = m_named;
    for (auto adapter = named.rbegin(); adapter != named.rend(); ++adapter) {
        if (!m_named.contains(*adapter))
            continue;
        const qsizetype at = m_named.indexOf(*adapter);
        m_named.removeAt(at);
        if ((*adapter)->handleOpenURL(url))
            return true;
        // Not its URL: its turn is still to come.
        if (!m_named.contains(*adapter))
            m_named.insert(std::min(at, m_named.size()), *adapter);
    }
    return false;
}

void REZuzoviSnsHandler::handleClickHandler(const Service &service,
                                            const QString &platformName) const {
    const auto delegate = service->socialUIDelegate.lock();
    if (delegate && delegate->didSelectSocialPlatform)
        delegate->didSelectSocialPlatform(platformName, service->socialData);
}

void REZuzoviSnsHandler::handleUIDelegate(const std::weak_ptr<REZuzoviUIDelegate> &delegate,
                                          const QString &snsName, qint64 responseCode,
                                          const Text &errorString,
                                          const std::optional<platform::Error> &error,
                                          const std::any &context) const {
    const auto listener = delegate.lock();
    if (!listener || !listener->didFinishGetREZuzoviDataInViewController)
        return;
    listener->didFinishGetREZuzoviDataInViewController(
        {.responseCode = responseCode,
         .responseType = ResponseType::Share,
         .viewControllerType = ViewControllerType::Share,
         .message = errorString,
         .data = {{snsName, ""}},
         .error = error,
         .thirdPlatformResponse = context});
}

void REZuzoviSnsHandler::postOpWithSnsName(const QString &snsName) const {
    REZuzoviOpAnalytics::postSocialAnalytics(kClickOperation, snsName);
}

void REZuzoviSnsHandler::postOpWithText(const Text &, const QString &snsName) const {
    REZuzoviOpAnalytics::postSocialAnalytics(kSharedOperation, snsName);
}

void REZuzoviSnsHandler::upLoadSnsAccount(const REZuzoviAccountEntity &account,
                                          const Completion &completion) const {
    shareLog().outLog("snsAccount is " + account.platformName);
    if (completion)
        completion({.responseCode = kFailure, .error = serviceUnavailable()});
}

bool REZuzoviSnsHandler::searchForURLSchemeWithPrefix(const QString &prefix) {
    const bool declared =
        std::ranges::any_of(platform::mainBundle().urlSchemes(),
                            [&](const QString &scheme) { return scheme.startsWith(prefix); });
    if (!declared)
        platform::log("share: the application must declare a URL scheme that begins with " +
                      prefix);
    return declared;
}

void REZuzoviSnsHandler::getShareImage(const REZuzoviData &data, const QString &snsName,
                                       std::function<void(const ShareImage &)> done) {
    const REZuzoviPlatformData own = data.platformData(snsName);
    const REZuzoviUrlResource resource = data.resourceFor(snsName);
    // The platform's own picture comes before a resource that is only the shared one.
    if (resource.resourceType() != ResourceType::Image || (!own.urlResource && own.shareImage))
        return done(own.shareImage ? own.shareImage : data.shareImage);

    const QString url = resource.url();
    if (const QByteArray *cached = m_downloads.object(url))
        return done(QByteArray(*cached));
    sendRequestOperation(requestWithMethod("GET", url),
                         [this, url, done](platform::Result<QByteArray> body) {
                             if (!body || platform::decodeImage(*body).isNull())
                                 return done({});
                             m_downloads.insert(url, new QByteArray(*body), body->size());
                             done(*body);
                         });
}

QImage REZuzoviSnsHandler::scaleImage(const QImage &image, const QSize &size) {
    if (image.width() < size.width() && image.height() < size.height())
        return image;
    // A very long picture still keeps one row of pixels.
    const QSize fitted = image.size().scaled(size, Qt::KeepAspectRatio).expandedTo({1, 1});
    return image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

std::optional<QByteArray> REZuzoviSnsHandler::scaleAndComplessImage(const QImage &image,
                                                                    const QSize &size) {
    if (image.isNull())
        return std::nullopt;
    return platform::encodeJpeg(scaleImage(image, size), 0.8);
}

Text REZuzoviSnsHandler::subString(const Text &text, qsizetype bytesLength) {
    return text ? Text(QString::fromUtf8(platform::utf8Prefix(*text, bytesLength))) : text;
}

} // namespace share
