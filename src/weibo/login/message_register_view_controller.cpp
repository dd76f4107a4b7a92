#include "weibo/login/message_register_view_controller.h"

#include "platform/client/utilities.h"
#include "platform/main_thread.h"
#include "platform/settings.h"
#include "platform/storage/property_list.h"
#include "platform/storage/user_defaults.h"
#include "platform/views/alert.h"
#include "platform/views/navigation_bar.h"
#include "weibo/controls/geometry.h"
#include "weibo/json/codec.h"
#include "weibo/label/attributed_label.h"
#include "weibo/pages/basic_page.h"
#include "weibo/pages/presentation.h"
#include "weibo/util/text.h"
#include "weibo/weibo_client.h"

namespace weibo {
namespace {

using platform::serviceAddress;
using platform::Utilities;
using views::add;
using views::ControlState;
using views::Label;
using views::TextStyle;

const QString kSendReplyKey = "verifyCodeResponse";
const QString kResendTitle = "重新发送验证码";
const QColor kHintColor(130, 130, 130);
const QColor kPaleColor(189, 189, 189);
const QColor kLinkColor(80, 125, 175);
const QColor kErrorColor(225, 65, 35);
constexpr int kMargin = 12;
constexpr int kFieldHeight = 50;
constexpr int kResendSeconds = 60;
constexpr qint64 kErrorWithDigits = 21331;

platform::RawUrl agreementLink() {
    return platform::RawUrl(
        serviceAddress("weibo/site", "/dpool/ttt/h5/regagreement.php?from=h5&lang="));
}

platform::RawUrl privacyLink() {
    return platform::RawUrl(
        serviceAddress("weibo/mobile_site", "/reg/privacyagreement?from=h5&wm=3349"));
}

QString sendAddress() {
    return serviceAddress("weibo/open_api", "/oauth2/sms_authorize/send");
}

/// A width on a screen 320 wide, for this screen.
double scaledWidth(double width) {
    return platform::screenSize().width() / 320.0 * width;
}

WBTextField *addField(QWidget *form, int top, const QString &placeholder) {
    auto *field = add<WBTextField>(
        form, QRect(kMargin, top, platform::screenSize().width() - 2 * kMargin, kFieldHeight));
    field->setFont(views::font(16));
    field->setTextColor(QColor(51, 51, 51));
    field->setPlaceholderColor(kPaleColor);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    return field;
}

void showError(const QString &message) {
    views::showNotice("错误", message, "确定");
}

void didSendCode(QVariantMap reply) {
    if (reply.contains("error")) {
        return showError(stringForKey(reply, "error_description").value_or("") +
                         "\n如有问题，请到" + serviceAddress("weibo/faq") + "查看");
    }
    // One null would make the defaults refuse the whole reply.
    reply.removeIf([](auto entry) { return !platform::serializePropertyList(entry.value()); });
    platform::UserDefaults::standard().set(kSendReplyKey, reply);
}

} // namespace

WBMessageRegisterViewController::WBMessageRegisterViewController(const Text &title) {
    navigationBar()->setTitle(title.value_or("验证码登陆"));
    navigationBar()->setLeftItem(
        navigationBar()->textItem("取消", this, [this] { presentedVCBackButtonClicked(); }));
}

void WBMessageRegisterViewController::viewDidLoad() {
    const int width = platform::screenSize().width();
    view()->setBackgroundColor(QColor(242, 242, 242));
    m_scrollView = add<views::ScrollView>(view(), view()->rect());
    views::fillParent(m_scrollView);
    m_scrollView->showsScrollIndicator = false;
    m_scrollView->setScrollEnabled(false);
    new views::TapRecognizer(m_scrollView, [this] { keyboardHide(); });

    QWidget *form = m_scrollView->content();
    add<Label>(form, QRect(0, 0, width, 44), "请确认国家和地区并填写手机号",
               TextStyle{views::font(13), kHintColor, Qt::AlignHCenter});
    m_countryView = add<WBPhoneCountryView>(form, QRect(0, 44, width, 55));
    m_countryView->onTap(this, [this] { countryBtnClick(); });
    addFields(wbBottom(m_countryView) + 10);
    addButtons();
    addTerms(wbBottom(m_loginButton) + kMargin);
    m_hud = new WBProgressHUD(view());
    m_hud->setText("发送中");
}

void WBMessageRegisterViewController::addFields(int top) {
    QWidget *form = m_scrollView->content();
    add<views::ImageView>(form, QRect(0, top, m_countryView->width(), 2 * kFieldHeight),
                          bundlePicture("login_background"));
    m_phoneField = addField(form, top, "请输入你的手机号");
    m_codeField = addField(form, top + kFieldHeight, "请输入验证码");
    m_phoneField->showClearButtonWhileEditing();
    for (WBTextField *field : {m_phoneField, m_codeField}) {
        connect(field, &WBTextField::didBeginEditing, this, [this] { textFieldDidBeginEditing(); });
        connect(field, &QLineEdit::textChanged, this, [this] { textFieldValueDidChanged(); });
    }
    for (const WBTextField *field : {m_phoneField, m_codeField})
        connect(field, &QLineEdit::returnPressed, this,
                [this, field] { textFieldShouldReturn(field); });
    m_toastLabel =
        add<Label>(form, QRectF(scaledWidth(kMargin), wbBottom(m_codeField) + kMargin, 0, 0),
                   QString(), TextStyle{.font = views::font(13), .lines = 2});
}

void WBMessageRegisterViewController::addButtons() {
    QWidget *form = m_scrollView->content();
    m_sendButton = add<WBBasicButton>(form, QRect(0, wbTop(m_codeField) + kMargin, 0, 26));
    m_sendButton->useBackground("verify_code_button");
    m_sendButton->setFont(views::font(16));
    m_sendButton->setTitle("获取验证码");
    m_sendButton->setTitleColor(kLinkColor);
    m_sendButton->setTitleColor(kPaleColor, ControlState::Disabled);
    m_sendButton->onTap(this, [this] { getVerifyCode(); });
    placeSendButton();

    m_loginButton = add<WBBasicButton>(form, QRectF(0, wbBottom(m_codeField) + 36, scaledWidth(296),
                                                    platform::screenSize().height() / 568.0 * 44));
    setWbCenterX(m_loginButton, m_countryView->width() / 2.0);
    m_loginButton->useBackground("common_button_big_blue");
    m_loginButton->setBackgroundImage(
        stretchableImageByCenter(bundlePicture("common_button_big_bule_disable")),
        ControlState::Disabled);
    m_loginButton->setFont(views::font(17));
    m_loginButton->setTitle("确定");
    m_loginButton->setTitleColor(QColor(238, 238, 238), ControlState::Highlighted);
    m_loginButton->setTitleColor(QColor(255, 255, 255, 77), ControlState::Disabled);
    m_loginButton->setEnabled(false);
    m_loginButton->onTap(this, [this] { SendVerify(); });
    // A button that took the keyboard would end the editing that its action asks about.
    for (QWidget *button : {m_sendButton, m_loginButton})
        button->setFocusPolicy(Qt::NoFocus);
}

void WBMessageRegisterViewController::addTerms(int top) {
    QWidget *form = m_scrollView->content();
    const QWidget *service =
        add<Label>(form, QRect(kMargin, top, m_countryView->width(), 16), "此服务由微博支持，",
                   TextStyle{views::font(13), kHintColor});

    const QString agreement = "微博使用协议";
    const QString privacy = "隐私条款";
    const QString sentence = "点击“确定”代表你同意" + agreement + "和" + privacy + "。";

    auto *terms = add<WBAttributedLabel>(form, QRect(kMargin, wbBottom(service) + kMargin, 0, 0));
    terms->setFont(views::font(13));
    terms->setAppearance({.textColor = kHintColor,
                          .numberOfLines = 0,
                          .lineBreakMode = LineBreakMode::CharWrapping});
    terms->linkAttributes = {.color = kLinkColor};
    terms->setText(sentence);
    terms->addLinkToURL(agreementLink(), {sentence.indexOf(agreement), agreement.size()});
    terms->addLinkToURL(privacyLink(), {sentence.indexOf(privacy), privacy.size()});
    terms->resize(terms->sizeThatFits({m_countryView->width() - kMargin, 0}));
    terms->delegate.didSelectLinkWithURL = [this](const platform::RawUrl &link) {
        didSelectLinkWithURL(link);
    };
    // The content clips, so it has to reach below the terms.
    m_scrollView->setContentSize(QSize(m_countryView->width(), wbBottom(terms) + 10));
}

void WBMessageRegisterViewController::didSelectLinkWithURL(const platform::RawUrl &url) {
    if (url == agreementLink())
        openUseProtocolH5();
    else if (url == privacyLink())
        openPrivacyProtocolH5();
}

void WBMessageRegisterViewController::openUseProtocolH5() {
    presentPage(std::make_unique<WBBasicWebViewController>(agreementLink().text() + "zh_CN",
                                                           "用户使用协议"));
}

void WBMessageRegisterViewController::openPrivacyProtocolH5() {
    presentPage(std::make_unique<WBBasicWebViewController>(privacyLink().text(), "隐私条款"));
}

void WBMessageRegisterViewController::placeSendButton() {
    setWbWidth(m_sendButton, m_sendButton->sizeHint().width() + 20);
    setWbRight(m_sendButton, m_countryView->width() - kMargin);
}

void WBMessageRegisterViewController::scrollOnSmallScreen(double offset) {
    if (platform::screenSize().height() <= 480)
        m_scrollView->setContentOffset({0, offset}, true);
}

void WBMessageRegisterViewController::keyboardChangedNotification(int keyboardTop) {
    const int visible = keyboardTop - convertFrameToWindow(view()).top();
    views::fillParent(m_scrollView, {0, 0, 0, std::max(0, view()->height() - visible)});
}

void WBMessageRegisterViewController::toastDisplayWithMessage(const QString &message,
                                                              bool isError) {
    m_toastLabel->setTextColor(isError ? kErrorColor : kHintColor);
    m_toastLabel->setText(message);
    const QSizeF size =
        message.isEmpty() ? QSizeF(0, 0) : m_toastLabel->sizeThatFits(scaledWidth(296));
    m_toastLabel->resize(QRectF({}, size).toAlignedRect().size());
}

void WBMessageRegisterViewController::countryBtnClick() {
    auto picker = std::make_unique<WBCountryCodeViewController>(m_countryView->countryArray());
    picker->countryCodeDidSelect = platform::guarded(this, [this](const WBCountryCode &country) {
        m_countryView->setCurrentCoutryCode(country);
    });
    present(std::make_unique<WBPortraitOnlyNavigationController>(std::move(picker)), true);
}

void WBMessageRegisterViewController::keyboardHide() {
    scrollOnSmallScreen(0);
    views::endEditing(view());
}

void WBMessageRegisterViewController::textFieldDidBeginEditing() {
    m_scrollView->setScrollEnabled(true);
    // Just far enough to bring the fields to the top.
    scrollOnSmallScreen(platform::integerValue(platform::systemVersion()) >= 7 ? 109 : 85);
    if (m_codeField->isEditing())
        checkIsPhoneNumber();
}

void WBMessageRegisterViewController::textFieldValueDidChanged() {
    const bool complete = !m_phoneField->text().isEmpty() && !m_codeField->text().isEmpty();
    m_loginButton->setEnabled(complete);
    if (!complete)
        toastDisplayWithMessage({}, false);
}

void WBMessageRegisterViewController::presentedVCBackButtonClicked() {
    if (!navigationController() || navigationController()->viewControllers().first() != this)
        return;
    const auto response = std::make_shared<WBAuthorizeResponse>();
    response->statusCode = WBStatusCode::UserCancel;
    finish(response);
}

bool WBMessageRegisterViewController::textFieldShouldReturn(const WBTextField *field) {
    if (field == m_phoneField)
        m_codeField->setFocus();
    else if (field == m_codeField)
        SendVerify();
    return true;
}

bool WBMessageRegisterViewController::isPureInt(const QString &text) {
    return Utilities::isPureInt(text);
}

bool WBMessageRegisterViewController::isEmptyOrWhitespace(const QString &text) {
    return std::ranges::all_of(text, isBlank);
}

bool WBMessageRegisterViewController::checkIsPhoneNumber() {
    const QString phone = m_phoneField->text().trimmed();
    if (phone.size() != 11 && m_countryView->currentCoutryCode().code == "0086")
        toastDisplayWithMessage("你的手机号不是11位数");
    else if (!Utilities::isPureInt(phone))
        toastDisplayWithMessage("手机号格式不正确");
    else
        return true;
    return false;
}

void WBMessageRegisterViewController::getVerifyCode() {
    if (!checkIsPhoneNumber())
        return;
    send("GET", sendAddress(), {});
    m_resendTime = kResendSeconds;
    showCountdown();
    m_resendTimer.startRepeating(1, [this] { changeTime(); });
}

void WBMessageRegisterViewController::changeTime() {
    if (m_resendTime > 0 && --m_resendTime == 0)
        m_resendTimer.stop();
    showCountdown();
}

void WBMessageRegisterViewController::showCountdown() {
    m_sendButton->setTitle(kResendTitle);
    m_sendButton->setTitle(QString("%1(%2s)").arg(kResendTitle).arg(m_resendTime),
                           ControlState::Disabled);
    m_sendButton->setEnabled(m_resendTime == 0);
    placeSendButton();
}

void WBMessageRegisterViewController::SendVerify() {
    const QString code = m_codeField->text();
    const bool hasPhone = !isEmptyOrWhitespace(m_phoneField->text().trimmed());
    if (!hasPhone || isEmptyOrWhitespace(code)) {
        if (!m_phoneField->isEditing() && !m_codeField->isEditing())
            m_phoneField->setFocus();
        else if (!hasPhone)
            toastDisplayWithMessage("请输入手机号");
        else if (checkIsPhoneNumber())
            toastDisplayWithMessage("请输入验证码");
        return;
    }
    if (code.size() != 6 || !Utilities::isPureInt(code))
        return toastDisplayWithMessage("验证码应为6位数字");

    views::endEditing(view());
    QVariantMap params = platform::UserDefaults::standard().value(kSendReplyKey).toMap();
    params.insert("code", code);
    send("POST", serviceAddress("weibo/open_api", "/oauth2/sms_authorize/submit"), params);
    m_hud->show(true);
}

void WBMessageRegisterViewController::send(const QString &method, const QString &address,
                                           QVariantMap params) {
    const WeiboHostApp app = WeiboHostApp::currentApp();
    platform::insertIfPresent(params, "appkey", app.appKey);
    platform::insertIfPresent(params, "packagename", app.bundleID);
    params.insert({{"key_hash", WeiboClient::hashKey()},
                   {"version", WeiboClient::getSDKVersion()},
                   {"phone", m_phoneField->text()}});
    WBHttpRequest::requestWithURL(address, method, params, this, QString());
}

void WBMessageRegisterViewController::didFinishLoadingWithResult(WBHttpRequest &request,
                                                                 const QString &result) {
    m_hud->hide(true);
    const auto reply = platform::valueAs<QVariantMap>(variantFromJSONData(result.toUtf8()));
    if (reply && request.url == sendAddress())
        didSendCode(*reply);
    else if (reply)
        didSubmit(request, *reply);
}

void WBMessageRegisterViewController::didFailWithError(WBHttpRequest &, const platform::Error &) {
    m_hud->hide(true);
    showError("网络不给力，稍后再试试吧");
}

void WBMessageRegisterViewController::didSubmit(const WBHttpRequest &request, QVariantMap reply) {
    if (reply.contains("error")) {
        QString message = stringForKey(reply, "error_description").value_or("");
        if (platform::integerOf(reply.value("error_code")) == kErrorWithDigits)
            message.removeIf([](QChar character) { return character.isDigit(); });
        return toastDisplayWithMessage(message);
    }
    reply.insert("phone", request.params.value("phone"));
    finish(WBAuthorizeResponse::responseWithGrant(reply, "oauth_token", "expires"));
}

void WBMessageRegisterViewController::finish(const std::shared_ptr<WBBaseResponse> &response) {
    if (!std::exchange(m_finished, true))
        dismissAndRespond(*this, response);
}

} // namespace weibo
