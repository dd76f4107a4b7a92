#include "weibo/controls/widget_buttons.h"

#include "platform/main_thread.h"
#include "weibo/pages/addresses.h"
#include "weibo/pages/presentation.h"
#include "weibo/pages/service_pages.h"

namespace weibo {

using platform::insertIfPresent;

WBWidgetButton::WBWidgetButton(const Text &accessToken, Handler handler, QWidget *parent)
    : WBBasicButton(parent), completeHandler(std::move(handler)), accessToken(accessToken) {
    setFont(views::font(15));
}

void WBWidgetButton::setLook(const QString &title, const QColor &color, const QString &picture) {
    setTitle(title);
    setAccessibleName(title);
    setTitleColor(color);
    setTitleShadowColor(QColor(255, 255, 255, 191));
    setPicture(bundlePicture(picture));
    setPicture(bundlePicture(picture), views::ControlState::Highlighted);
}

void WBWidgetButton::openPage(const QString &address, const QString &title, QVariantMap params) {
    insertIfPresent(params, "access_token", accessToken);
    const auto request = std::make_shared<WBNormalWebRequest>();
    request->url = address;
    request->setUserInfo(params);

    auto page = std::make_unique<WBNormalWebViewController>(request);
    page->setNavigationBarTitle(title);
    page->didFinishBrowsingWithResultResponse =
        platform::guarded(this, [this](const WBNormalWebResponse &response) {
            didFinishBrowsingWithResultResponse(response);
        });
    presentPage(std::move(page));
}

void WBWidgetButton::didFinishBrowsing(const std::optional<QVariantMap> &result) {
    // A copy, because the handler may destroy the button.
    if (const Handler handler = completeHandler)
        handler(*this, !result || !result->contains("error"), result);
}

WBRelationshipButton::WBRelationshipButton(const Text &accessToken, const Text &currentUser,
                                           const Text &followUser, Handler handler, QWidget *parent)
    : WBWidgetButton(accessToken, std::move(handler), parent), currentUserID(currentUser),
      followUserID(followUser) {
    useWhiteBackground();
    setCurrentRelationShip(Relationship::NotFollowing);
    checkCurrentRelationship();
}

void WBRelationshipButton::setCurrentRelationShip(Relationship relationship) {
    m_relationship = relationship;
    if (relationship == Relationship::Following)
        setLook("已关注", QColor(120, 120, 120), "timeline_relationship_icon_attention");
    else
        setLook("关注", QColor(255, 130, 0), "timeline_relationship_icon_addattention");
}

void WBRelationshipButton::checkCurrentRelationship() {
    const auto show = [this](WBHttpRequest &, const platform::Result<QVariant> &reply) {
        const QVariant source = reply.value_or(QVariant()).toMap().value("source");
        if (!source.isValid())
            setCurrentRelationShip(Relationship::NotFollowing);
        else if (boolForKey(source.toMap(), "followed_by"))
            setCurrentRelationShip(Relationship::Following);
    };
    WBHttpRequest::requestForFriendshipDetailBetweenTargetUser(
        currentUserID, followUserID, {.accessToken = accessToken}, platform::guarded(this, show));
}

void WBRelationshipButton::didPressButton() {
    QVariantMap params;
    insertIfPresent(params, "fuid", followUserID);
    openPage(followAddress(), "微博关注", params);
}

void WBRelationshipButton::didFinishBrowsing(const std::optional<QVariantMap> &result) {
    if (result && stringForKey(*result, "result") == "1")
        setCurrentRelationShip(Relationship::Following);
    WBWidgetButton::didFinishBrowsing(result);
}

WBCommentButton::WBCommentButton(const Text &accessToken, const Text &keyword,
                                 const Text &urlString, const Text &category, Handler handler,
                                 QWidget *parent)
    : WBWidgetButton(accessToken, std::move(handler), parent), keyWord(keyword),
      urlString(urlString), category(category) {
    setLook("微博热评", QColor(255, 82, 0), "sdk_weibo_logo");
}

void WBCommentButton::didPressButton() {
    QVariantMap params;
    insertIfPresent(params, "q", keyWord);
    insertIfPresent(params, "url", urlString);
    insertIfPresent(params, "category", category);
    openPage(commentsAddress(), "微博热评", params);
}

} // namespace weibo
