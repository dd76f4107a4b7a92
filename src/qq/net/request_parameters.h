#pragma once

#include "platform/settings.h"
#include "qq/net/tc_api_request.h"

#include <QImage>

/// The parameters of the session's operations by name. Fill one and pass its `params`.
namespace qq {

/// For `QQOAuth::addTopicWithParams`.
struct TCAddTopicDic : TCAPIRequest {
    TextParameter paramRichtype{this, "richtype"};
    TextParameter paramRichval{this, "richval"};
    TextParameter paramCon{this, "con"};
    TextParameter paramLbs_nm{this, "lbs_nm"};
    TextParameter paramLbs_x{this, "lbs_x"};
    TextParameter paramLbs_y{this, "lbs_y"};
    TextParameter paramThirdSource{this, "third_source"};
};

/// For `QQOAuth::addOneBlogWithParams`.
struct TCAddOneBlogDic : TCAPIRequest {
    TextParameter paramTitle{this, "title"};
    TextParameter paramContent{this, "content"};
};

/// For `QQOAuth::addAlbumWithParams`.
struct TCAddAlbumDic : TCAPIRequest {
    TextParameter paramAlbumname{this, "albumname"};
    TextParameter paramAlbumdesc{this, "albumdesc"};
    TextParameter paramPriv{this, "priv"};
    TextParameter paramQuestion{this, "question"};
    TextParameter paramAnswer{this, "answer"};
};

/// For `QQOAuth::uploadPicWithParams`.
struct TCUploadPicDic : TCAPIRequest {
    TextParameter paramPhotodesc{this, "photodesc"};
    TextParameter paramTitle{this, "title"};
    TextParameter paramAlbumid{this, "albumid"};
    TextParameter paramMobile{this, "mobile"};
    TextParameter paramX{this, "x"};
    TextParameter paramY{this, "y"};
    Parameter<QImage> paramPicture{this, "picture"};
    TextParameter paramNeedfeed{this, "needfeed"};
    TextParameter paramSuccessnum{this, "successnum"};
    TextParameter paramPicnum{this, "picnum"};
};

/// For `QQOAuth::addShareWithParams`.
struct TCAddShareDic : TCAPIRequest {
    TextParameter paramTitle{this, "title"};
    TextParameter paramUrl{this, "url"};
    TextParameter paramComment{this, "comment"};
    TextParameter paramSummary{this, "summary"};
    TextParameter paramImages{this, "images"};
    TextParameter paramType{this, "type"};
    TextParameter paramPlayurl{this, "playurl"};
    TextParameter paramSite{this, "site"};
    TextParameter paramFromurl{this, "fromurl"};
    TextParameter paramNswb{this, "nswb"};
};

/// For `QQOAuth::checkPageFansWithParams`.
struct TCCheckPageFansDic : TCAPIRequest {
    TextParameter paramPage_id{this, "page_id"};
};

/// For `QQOAuth::setUserHeadpic`.
struct TCSetUserHeadpic : TCAPIRequest {
    Parameter<QImage> paramImage{this, "pic"};
    TextParameter paramFileName{this, "filename"};
};

/// For `QQOAuth::matchNickTips`.
struct TCMatchNickTipsDic : TCAPIRequest {
    TextParameter paramMatch{this, "match"};
    TextParameter paramReqnum{this, "reqnum"};
};

/// For `QQOAuth::getIntimateFriends`.
struct TCGetIntimateFriendsDic : TCAPIRequest {
    TextParameter paramReqnum{this, "reqnum"};
};

/// For `QQOAuth::getListPhotoWithParams`.
struct TCListPhotoDic : TCAPIRequest {
    TextParameter paramAlbumid{this, "albumid"};
};

/// For `QQOAuth::sendStory`.
struct TCSendStoryDic : TCAPIRequest {
    TCSendStoryDic() { paramAct = "进入应用"; }

    TextParameter paramTitle{this, "title"};
    TextParameter paramSummary{this, "summary"};
    TextParameter paramDescription{this, "description"};
    TextParameter paramPics{this, "pics"};
    TextParameter paramAct{this, "act"};
    TextParameter paramShareUrl{this, "shareurl"};
};

/// The microblog's requests, which know where they go. Send one with `QQOAuth::sendAPIRequest`.
struct WeiBo_baseRequest : TCAPIRequest {
    using TCAPIRequest::TCAPIRequest;

    static QString APIBaseURL() { return platform::serviceAddress("qq/open_api", "/t"); }
};

/// Posts to the microblog.
struct WeiBo_add_t_POST : WeiBo_baseRequest {
    static constexpr Description kDescription{APIBaseURL, "add_t", "POST"};

    WeiBo_add_t_POST() : WeiBo_baseRequest(kDescription) {}

    TextParameter param_content{this, "content"};
    TextParameter param_clientip{this, "clientip"};
    TextParameter param_longitude{this, "longitude"};
    TextParameter param_latitude{this, "latitude"};
    TextParameter param_compatibleflag{this, "compatibleflag"};
};

} // namespace qq
