#include "app/common/rating_prompt.h"

#include "platform/net/url_opening.h"
#include "platform/settings.h"
#include "ui/alert/popup_alert_view.h"

namespace app {
namespace {

void openStoreReviewPage(int button) {
    if (button == 1)
        platform::openUrl(platform::RawUrl("itms-apps://" + platform::setting("app/store_host") +
                                           "/app/id" + platform::setting("app/store_id")));
}

} // namespace

void showRatingPrompt() {
    auto *prompt =
        new ui::PopupAlertView(std::nullopt, "我师娘喊你去评分！\n 求评分，感觉自己萌萌哒！",
                               "下次再说", "评分走起", openStoreReviewPage);
    prompt->animationStyle = ui::PopupAlertView::AnimationStyle::FromTop;
    prompt->showAlertView();
}

} // namespace app
