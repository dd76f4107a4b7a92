#pragma once

#include "weibo/controls/basic_button.h"
#include "weibo/transport/responses.h"
#include "weibo/util/text.h"

/// Ready-made buttons for a host's own screens.
namespace weibo {

/// Opens one of Weibo's widget pages when it is tapped.
class WBWidgetButton : public WBBasicButton {
public:
    /// `success` only says that the result has no "error"; a page that was just closed has none.
    using Handler = std::function<void(WBBasicButton &button, bool success,
                                       const std::optional<QVariantMap> &result)>;

    /// Never called once the button is gone.
    Handler completeHandler;
    Text accessToken;

    /// Takes what the page that a tap opened passed on.
    void didFinishBrowsingWithResultResponse(const WBNormalWebResponse &response) {
        didFinishBrowsing(response.userInfo());
    }

protected:
    WBWidgetButton(const Text &accessToken, Handler handler, QWidget *parent);

    void setLook(const QString &title, const QColor &color, const QString &picture);
    void openPage(const QString &address, const QString &title, QVariantMap params);
    virtual void didFinishBrowsing(const std::optional<QVariantMap> &result);
};

/// Shows whether the current user follows another, which it asks the service when it is made.
class WBRelationshipButton : public WBWidgetButton {
public:
    enum class Relationship { Following = 0, NotFollowing = 1 };

    WBRelationshipButton(const Text &accessToken, const Text &currentUser, const Text &followUser,
                         Handler handler = {}, QWidget *parent = nullptr);

    Text currentUserID;
    Text followUserID;

    Relationship currentRelationShip() const { return m_relationship; }
    void setCurrentRelationShip(Relationship relationship);
    void checkCurrentRelationship();

    void didPressButton() override;

private:
    void didFinishBrowsing(const std::optional<QVariantMap> &result) override;

    Relationship m_relationship = Relationship::NotFollowing;
};

/// Opens the popular comments on a keyword and an address.
class WBCommentButton : public WBWidgetButton {
public:
    WBCommentButton(const Text &accessToken, const Text &keyword, const Text &urlString,
                    const Text &category, Handler handler = {}, QWidget *parent = nullptr);

    Text keyWord;
    Text urlString;
    Text category;

    void didPressButton() override;

private:
};

} // namespace weibo
