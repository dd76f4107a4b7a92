#include "weibo/api/user.h"

#include "platform/data/text.h"

namespace weibo {
namespace {

template <typename T>
struct Field {
    const char *key;
    T WeiboUser::*member;
    /// What leads up to the value in the description.
    const char *label;
};

const Field<Text> kTexts[] = {
    {"class", &WeiboUser::userClass, ",\n userClass="},
    {"screen_name", &WeiboUser::screenName, ",\n screenName="},
    {"name", &WeiboUser::name, ",\n name="},
    {"province", &WeiboUser::province, ",\nprovince="},
    {"city", &WeiboUser::city, ",\n city="},
    {"location", &WeiboUser::location, ",\n location="},
    {"description", &WeiboUser::userDescription, ",\n userDescription="},
    {"url", &WeiboUser::url, ",\n url="},
    {"profile_image_url", &WeiboUser::profileImageUrl, ",\nprofileImageUrl="},
    {"cover_image", &WeiboUser::coverImageUrl, ",\n coverImageUrl="},
    {"cover_image_phone", &WeiboUser::coverImageForPhoneUrl, " ,coverImageForPhoneUrl="},
    {"profile_url", &WeiboUser::profileUrl, ",\n profileUrl="},
    {"domain", &WeiboUser::userDomain, ",\nuserDomain="},
    {"weihao", &WeiboUser::weihao, ",\n weihao="},
    {"gender", &WeiboUser::gender, ",\n gender="},
    {"followers_count", &WeiboUser::followersCount, ",\n followersCount="},
    {"friends_count", &WeiboUser::friendsCount, ",\n friendsCount="},
    {"pagefriends_count", &WeiboUser::pageFriendsCount, ",\n pageFriendsCount="},
    {"statuses_count", &WeiboUser::statusesCount, ",\nstatusesCount="},
    {"favourites_count", &WeiboUser::favouritesCount, ",\n favouritesCount="},
    {"created_at", &WeiboUser::createdTime, ",\n createdTime="},
    {"verified_type", &WeiboUser::verifiedType, ",\n verifiedType="},
    {"remark", &WeiboUser::remark, ",\n remark="},
    {"status_id", &WeiboUser::statusID, ",\nstatusID="},
    {"ptype", &WeiboUser::ptype, ",\n ptype="},
    {"avatar_large", &WeiboUser::avatarLargeUrl, ",\n avatarLargeUrl="},
    {"avatar_hd", &WeiboUser::avatarHDUrl, ",\n avatarHDUrl="},
    {"verified_reason", &WeiboUser::verifiedReason, ",\n verifiedReason="},
    {"verified_trade", &WeiboUser::verifiedTrade, ",\n verifiedTrade="},
    {"verified_reason_url", &WeiboUser::verifiedReasonUrl, ",\nverifiedReasonUrl="},
    {"verified_source", &WeiboUser::verifiedSource, ",\n verifiedSource="},
    {"verified_source_url", &WeiboUser::verifiedSourceUrl, ",\n verifiedSourceUrl="},
    {"verified_state", &WeiboUser::verifiedState, ",\n verifiedState="},
    {"verified_level", &WeiboUser::verifiedLevel, ",\n verifiedLevel="},
    {"online_status", &WeiboUser::onlineStatus, ",\nonlineStatus="},
    {"bi_followers_count", &WeiboUser::biFollowersCount, ",\n biFollowersCount="},
    {"lang", &WeiboUser::language, ",\n language="},
    {"mbtype", &WeiboUser::mbtype, ",\n mbtype="},
    {"mbrank", &WeiboUser::mbrank, ",\n mbrank="},
    {"block_word", &WeiboUser::block_word, ",\n block[_word="},
    {"block_app", &WeiboUser::block_app, ",\nblock_app="},
    {"credit_score", &WeiboUser::credit_score, ",\n credit_score="},
};

const Field<bool> kFlags[] = {
    {"follow_me", &WeiboUser::isFollowingMe, ",\n isFollowingMe="},
    {"following", &WeiboUser::isFollowingByMe, ",\n isFollowingByMe="},
    {"allow_all_act_msg", &WeiboUser::isAllowAllActMsg, ",\n isAllowAllActMsg="},
    {"allow_all_comment", &WeiboUser::isAllowAllComment, ",\nisAllowAllComment="},
    {"geo_enabled", &WeiboUser::isGeoEnabled, ",\n isGeoEnabled="},
    {"verified", &WeiboUser::isVerified, ",\n isVerified="},
};

} // namespace

std::optional<WeiboUser> WeiboUser::userWithDictionary(const QVariant &dictionary) {
    WeiboUser user;
    return user.updateWithDictionary(dictionary) ? std::optional(user) : std::nullopt;
}

bool WeiboUser::isValidForDictionary(const QVariant &dictionary) {
    return dictionary.toMap().contains("id");
}

bool WeiboUser::updateWithDictionary(const QVariant &dictionary) {
    if (!isValidForDictionary(dictionary))
        return false;
    originParaDict = dictionary.toMap();
    if (platform::isNumber(originParaDict.value("id")))
        userID = stringForKey(originParaDict, "id");
    for (const auto &field : kTexts)
        this->*field.member = stringForKey(originParaDict, field.key);
    for (const auto &field : kFlags)
        this->*field.member = boolForKey(originParaDict, field.key);
    return true;
}

QString WeiboUser::debugDescription() const {
    QString text = "WeiboUser: \nuserID=" + userID.value_or("(null)");
    for (const auto &field : kTexts)
        text += field.label + (this->*field.member).value_or("(null)");
    for (const auto &field : kFlags)
        text += field.label + QString::number(this->*field.member);
    return text;
}

} // namespace weibo
