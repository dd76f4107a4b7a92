#pragma once

#include "platform/clock.h"
#include "weibo/api/http_request.h"
#include "weibo/controls/progress_hud.h"
#include "weibo/controls/text_field.h"
#include "weibo/login/country_picker.h"

namespace weibo {

class WBBaseResponse;

/// Logs in with a phone number and the code that is sent to it, and answers the application with a
/// `WBAuthorizeResponse`. Present it in a navigation controller.
class WBMessageRegisterViewController : public views::ViewController, public WBHttpRequestDelegate {
public:
    explicit WBMessageRegisterViewController(const Text &title = {});

    /// For a host with an on-screen keyboard: ends the form at that keyboard's top in the window.
    void keyboardChangedNotification(int keyboardTop);
    /// Nothing sends these; a host with an on-screen keyboard may.
    void keyboardWillShowNotification(int keyboardTop) { keyboardChangedNotification(keyboardTop); }
    void keyboardWillHideNotification(int keyboardTop) { keyboardChangedNotification(keyboardTop); }
    void keyboardDidShowNotification(int keyboardTop) { keyboardChangedNotification(keyboardTop); }

    // What the screen's buttons, fields, links and timer do.
    void getVerifyCode();
    void SendVerify();
    void countryBtnClick();
    void changeTime();
    void presentedVCBackButtonClicked();
    void keyboardHide();
    void textFieldDidBeginEditing();
    /// The phone field's return key moves on to the code field, whose own sends the code.
    bool textFieldShouldReturn(const WBTextField *field);
    void textFieldValueDidChanged();
    void didSelectLinkWithURL(const platform::RawUrl &url);
    void openUseProtocolH5();
    void openPrivacyProtocolH5();

    /// An empty text stands for no message.
    void toastDisplayWithMessage(const QString &message, bool isError = true);
    /// Says what is wrong with the number, if anything.
    bool checkIsPhoneNumber();
    static bool isPureInt(const QString &text);
    /// Whether it holds nothing but blanks; a line end counts as something.
    static bool isEmptyOrWhitespace(const QString &text);

    void didFinishLoadingWithResult(WBHttpRequest &request, const QString &result) override;
    void didFailWithError(WBHttpRequest &request, const platform::Error &error) override;

protected:
    void viewDidLoad() override;

private:
    void addFields(int top);
    void addButtons();
    void addTerms(int top);
    void placeSendButton();
    void scrollOnSmallScreen(double offset);
    void showCountdown();
    void send(const QString &method, const QString &address, QVariantMap params);

    void didSubmit(const WBHttpRequest &request, QVariantMap reply);
    void finish(const std::shared_ptr<WBBaseResponse> &response);

    views::ScrollView *m_scrollView = nullptr;
    WBPhoneCountryView *m_countryView = nullptr;
    WBTextField *m_phoneField = nullptr;
    WBTextField *m_codeField = nullptr;
    views::Label *m_toastLabel = nullptr;
    WBBasicButton *m_loginButton = nullptr;
    WBBasicButton *m_sendButton = nullptr;
    WBProgressHUD *m_hud = nullptr;
    int m_resendTime = 0;
    platform::Timer m_resendTimer;
    bool m_finished = false;
};

} // namespace weibo
