#include "fixture.h"

#include "platform/storage/files.h"
#include "platform/storage/user_defaults.h"
#include "weibo/controls/geometry.h"
#include "weibo/controls/progress_hud.h"
#include "weibo/login/country_picker.h"
#include "weibo/login/message_register_view_controller.h"
#include "weibo/pages/progress_view.h"
#include "weibo/util/files.h"
#include "weibo/util/images.h"

#include <QGraphicsDropShadowEffect>
#include <QTemporaryDir>

namespace weibo {
namespace {

using support::findByText;
using support::tap;

class PhoneLogin : public ClientTest {
protected:
    PhoneLogin() {
        registerWithAid();
        WeiboClient::messageRegister();
        support::finishAnimations();
    }

    static void type(const QString &field, const QString &text) {
        support::tapAt(convertFrameToWindow(findByText(field)).topLeft() + QPoint(20, 20));
        support::typeText(text);
    }

    const QString phone = "请输入你的手机号";
    const QString code = "请输入验证码";
    const QString send = "/oauth2/sms_authorize/send";
    const QString submit = "/oauth2/sms_authorize/submit";
};

TEST_F(PhoneLogin, SendsACodeCountsDownAndSubmits) {
    support::screenshot("weibo_login");
    service.answer(send, {.body = R"({"ticket":"K","extra":null})"});
    type(phone, "1380000000");
    tap("获取验证码");
    EXPECT_TRUE(findByText("你的手机号不是11位数"));
    support::typeText("0");
    tap("获取验证码");
    support::advance(1);
    EXPECT_TRUE(findByText("重新发送验证码(59s)"));
    ASSERT_TRUE(support::waitUntil(
        [] { return platform::UserDefaults::standard().contains("verifyCodeResponse"); }));

    type(code, "12345");
    tap("确定");
    EXPECT_TRUE(findByText("验证码应为6位数字"));
    support::screenshot("weibo_login_countdown");
    support::advance(59);
    EXPECT_TRUE(findByText("重新发送验证码"));

    service.answer(submit,
                   {.body = R"({"error":"e","error_code":21331,"error_description":"错21误"})",
                    .fault = support::LoopbackService::Fault::Stall});
    support::typeText("6");
    tap("确定");
    support::finishAnimations();
    EXPECT_TRUE(findByText("发送中"));
    support::screenshot("weibo_login_sending");
    service.release();
    ASSERT_TRUE(waitForText("错误"));

    service.answer(submit, {.body = R"({"uid":7,"oauth_token":"T","expires":60})"});
    tap("确定");
    const auto response = onlyResponse<WBAuthorizeResponse>();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->userID, "7");
    EXPECT_EQ(response->userInfo()->value("phone").toString(), "13800000000");
    EXPECT_EQ(service.requests(submit).last().query["ticket"], "K");
}

TEST_F(PhoneLogin, TheReturnKeyMovesOnToTheCodeAndThenSubmits) {
    service.answer(submit, {.body = R"({"uid":7,"oauth_token":"T","expires":60})"});
    type(phone, "13800000000");
    support::pressKey(Qt::Key_Return);
    support::typeText("123456");
    EXPECT_TRUE(service.requests(submit).isEmpty());
    support::pressKey(Qt::Key_Return);
    const auto response = onlyResponse<WBAuthorizeResponse>();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->userID, "7");
    EXPECT_EQ(service.requests(submit).last().query["code"], "123456");
}

TEST_F(PhoneLogin, PicksACountryOpensTheTermsAndCancels) {
    tap("中国");
    support::finishAnimations();
    support::screenshot("weibo_countries");
    tap("D");
    tap("德国");
    support::finishAnimations();
    EXPECT_TRUE(findByText("0049"));
    support::set("weibo/open_api", support::LoopbackService::deadUrl());
    type(phone, "123456");
    tap("获取验证码");
    ASSERT_TRUE(waitForText("网络不给力，稍后再试试吧"));
    tap("确定");
    support::finishAnimations();

    const QRect terms =
        convertFrameToWindow(findByText("点击“确定”代表你同意微博使用协议和隐私条款。"));
    support::tapAt({terms.right() - 40, terms.center().y()});
    ASSERT_TRUE(service.waitForRequests(1, "/reg/privacyagreement"));
    tap("关闭");
    tap("取消");
    const auto response = onlyResponse<WBAuthorizeResponse>();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode, WBStatusCode::UserCancel);
}

TEST(PhoneChecks, OnlyBlanksAreEmpty) {
    const std::pair<QString, bool> cases[] = {{"", true},
                                              {" \t", true},
                                              {QString::fromUtf16(u"\u3000\u00a0"), true},
                                              {"\n", false},
                                              {" \r\n ", false},
                                              {" 1 ", false},
                                              {QString::fromUtf16(u"\u2028"), false}};
    for (const auto &[text, empty] : cases)
        EXPECT_EQ(WBMessageRegisterViewController::isEmptyOrWhitespace(text), empty)
            << text.toStdString();
}

TEST(Countries, AreIndexedByPinyinAndPreselectedByTheCard) {
    EXPECT_EQ(firstPinyinLettersOfEachWord("中国澳A1"), "zgaa1");
    EXPECT_EQ(firstPinyinLetter("1"), "#");
    const WBPhoneCountryView button("262");
    EXPECT_EQ(button.currentCoutryCode().code, "0049");
    EXPECT_EQ(WBCountryCodeViewController(button.countryArray()).sectionIndexTitles().join(""),
              "+ABCDEFGHJKLMNPRSTWXYZ");
    EXPECT_EQ(WBPhoneCountryView("999", {}).countryArray().size(), 1);
}

TEST(Countries, ANoCardAnswerMeansChinaAndAMatchIsLookedForOnlyWithACode) {
    const std::pair<QVariant, QString> answers[] = {{QVariant(), "460"}, {QVariant(262), "460"},
                                                    {"(null)", "460"},   {"", "460"},
                                                    {"65535", "460"},    {"262", "262"}};
    for (const auto &[answer, code] : answers)
        EXPECT_EQ(WBPhoneCountryView::getSimCardInformation(answer), code)
            << answer.toString().toStdString();

    WBPhoneCountryView button("262", {});
    EXPECT_EQ(button.countryCodeStr(), 262);
    EXPECT_EQ(button.currentCoutryCode().country, "中国");
    const QList<WBCountryCode> countries = {{"德国", "0049", {262}}, {"德国二", "0049", {262}}};
    button.matchingMCC(countries);
    EXPECT_EQ(button.currentCoutryCode(), countries.first());
    EXPECT_EQ(button.codeLabel()->text(), "0049");
    EXPECT_EQ(button.countryLabel()->text(), "德国");

    WBPhoneCountryView unknown("0", {});
    unknown.matchingMCC({{"无", "000", {0}}});
    EXPECT_EQ(unknown.currentCoutryCode().country, "中国");
}

using Hud = ClientTest;

TEST_F(Hud, SwallowsTouchesOnlyOnItsCover) {
    int taps = 0;
    views::add<views::Button>(root->view(), root->view()->rect())->onTap(root, [&] { ++taps; });
    WBProgressHUD *hud = WBProgressHUD::showHUDAddedTo(root->view(), false);
    using enum WBProgressHUD::CoverOption;
    for (const auto &[option, passed] : {std::pair(Nothing, 2), {Box, 1}, {Everything, 0}}) {
        hud->setCoverOption(option);
        support::tapAt({5, 5});
        support::tapAt(root->view()->rect().center());
        EXPECT_EQ(std::exchange(taps, 0), passed);
    }
    int hidden = 0;
    hud->didHideBlock = [&](auto &) { ++hidden; };
    EXPECT_TRUE(WBProgressHUD::hideHUDForView(root->view(), true));
    hud->hide(true);
    support::finishAnimations();
    support::tapAt({5, 5});
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(taps, 1);
}

TEST_F(Hud, MessagesHideThemselves) {
    for (const auto &[name, show] : {std::pair("success", &WBProgressHUD::showSuccessWithText),
                                     {"error", &WBProgressHUD::showErrorWithText},
                                     {"tip", &WBProgressHUD::showTipWithText}}) {
        show("一条消息", 1.5);
        support::advance(1);
        EXPECT_TRUE(findByText("一条消息"));
        support::screenshot(QString("weibo_hud_") + name);
        support::advance(1);
        EXPECT_FALSE(findByText("一条消息"));
    }
}

TEST(Helpers, TurnStretchAndMeasure) {
    QImage image = imageWithPureColorBackgroundImage(Qt::transparent, {21, 20});
    image.setPixelColor(0, 0, Qt::red);
    const QImage turned = resizedImage(image, {20, 21}, {.orientation = ImageOrientation::Right});
    EXPECT_EQ(turned.pixelColor(19, 0), Qt::red);
    EXPECT_EQ(turned.pixelColor(0, 0), Qt::white);
    const StretchableImage stretchable = stretchableImageByCenter(image);
    EXPECT_EQ(QPoint(stretchable.leftCapWidth, stretchable.topCapHeight), QPoint(10, 9));
    EXPECT_EQ(stretchable.stretchedTo({200, 200}).toImage().pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(gunzippedData(*gzippedData("abc", 1)), "abc");
    EXPECT_EQ(pathsForBundleDocumentsMatchingExtension("JSON").filter("countryList").size(), 1);

    views::ScrollView scroller;
    scroller.resize(100, 100);
    scroller.setContentSize({100, 500});
    scroller.setContentOffset({0, 30});
    const QWidget *view = views::add<QWidget>(scroller.content(), {0, 50, 10, 10});
    EXPECT_EQ(wbScreenOrigin(view).y(), 50);
    EXPECT_EQ(wbScreenFrame(view).y(), 20);

    QImage halves = imageWithPureColorBackgroundImage(Qt::blue, {4, 2});
    for (const QPoint pixel : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
        halves.setPixelColor(pixel, Qt::red);
    const QImage upright = rotatedImageWithtransform(halves, QTransform().rotate(90));
    ASSERT_EQ(upright.size(), QSize(2, 4));
    EXPECT_EQ(upright.pixelColor(0, 0), Qt::red);
    EXPECT_EQ(upright.pixelColor(1, 3), Qt::blue);
    const QImage lower =
        customRotateImageWithtransform(halves, QTransform().rotate(90), {0, 2, 2, 2});
    ASSERT_EQ(lower.size(), QSize(2, 2));
    EXPECT_EQ(lower.pixelColor(0, 0), Qt::blue);
}

TEST(Helpers, AProgressBarShadowsTheLayerItIsAskedTo) {
    WBWebViewProgressView bar;
    bar.setProgressShadowColor(Qt::red, {1, 2}, 3, 0.5);
    const auto *shadow =
        qobject_cast<QGraphicsDropShadowEffect *>(bar.fillView()->graphicsEffect());
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->offset(), QPointF(1, 2));
    EXPECT_EQ(shadow->blurRadius(), 3);
    EXPECT_EQ(shadow->color().alpha(), 128);
    EXPECT_FALSE(bar.container()->graphicsEffect());

    bar.setContainerShadowColor(Qt::black, {}, 0, 1);
    ASSERT_TRUE(bar.container()->graphicsEffect());
    EXPECT_EQ(qobject_cast<QGraphicsDropShadowEffect *>(bar.container()->graphicsEffect())->color(),
              Qt::black);
}

TEST(Helpers, MeasureAPictureFileFromItsHeadAlone) {
    const QImage image = imageWithPureColorBackgroundImage(Qt::blue, {30, 20});
    const QByteArray png = platform::encodePng(image);
    // Its text chunk claims a gigabyte, which the PNG reader would set aside before reading it.
    const QByteArray claiming =
        QByteArray::fromHex("89504e470d0a1a0a 0000000d49484452000000010000000108060000001f15c489"
                            "3ffffff074455874") +
        QByteArray("Comment\0abcdefgh", 16);
    const struct {
        const char *name;
        QByteArray bytes;
        QSize size;
    } cases[] = {
        {"a PNG", png, {30, 20}},
        {"a PNG whose picture data has not all come", png.first(png.indexOf("IDAT") + 8), {30, 20}},
        {"a JPEG", platform::encodeJpeg(image, 0.9), {30, 20}},
        {"a PNG whose text claims a gigabyte", claiming, {0, 0}},
        {"a PNG cut inside its header", png.first(20), {0, 0}},
        {"no picture", "GIF", {0, 0}},
    };
    const QTemporaryDir folder;
    const QString path = folder.filePath("measured");
    const qint64 peak = support::peakResidentBytes();
    const support::StderrCapture stderrCapture;
    for (const auto &[name, bytes, size] : cases) {
        ASSERT_TRUE(platform::writeFile(path, bytes));
        EXPECT_EQ(imageSizeWithoutLoadingWithPath(path), size) << name;
    }
    EXPECT_EQ(imageSizeWithoutLoadingWithPath(path + ".missing"), QSize(0, 0));
    EXPECT_EQ(stderrCapture.text(), "");
    EXPECT_LT(support::peakResidentBytes() - peak, 50 << 20);
}

} // namespace
} // namespace weibo
