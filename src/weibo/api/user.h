#pragma once

#include "weibo/util/text.h"

namespace weibo {

/// A user as the open API describes one. Counts, types and levels are kept as text.
struct WeiboUser {
    /// Only from an "id" that is a number.
    Text userID;
    Text userClass, screenName, name, remark, userDescription, gender, language;
    Text province, city, location;
    Text url, profileUrl, userDomain, weihao;
    Text profileImageUrl, avatarLargeUrl, avatarHDUrl, coverImageUrl, coverImageForPhoneUrl;
    Text followersCount, friendsCount, pageFriendsCount, biFollowersCount;
    Text statusesCount, favouritesCount, statusID, createdTime, onlineStatus;
    Text verifiedType, verifiedReason, verifiedReasonUrl, verifiedTrade;
    Text verifiedSource, verifiedSourceUrl, verifiedState, verifiedLevel;
    Text ptype, mbtype, mbrank, block_word, block_app, credit_score;
    /// The service does not fill this in.
    Text star;
    bool isFollowingMe = false;
    bool isFollowingByMe = false;
    bool isAllowAllActMsg = false;
    bool isAllowAllComment = false;
    bool isGeoEnabled = false;
    bool isVerified = false;
    /// All that the service sent.
    QVariantMap originParaDict;

    /// Nothing unless it is a dictionary with an "id".
    static std::optional<WeiboUser> userWithDictionary(const QVariant &dictionary);
    static bool isValidForDictionary(const QVariant &dictionary);
    /// False, and nothing changes, for a dictionary that is not valid.
    bool updateWithDictionary(const QVariant &dictionary);

    QString debugDescription() const;
};

} // namespace weibo

Q_DECLARE_METATYPE(weibo::WeiboUser)
