#pragma once

#include "app/home/intercept_counter.h"
#include "app/home/main_view.h"
#include "app/network/wifi_save.h"
#include "platform/views/view_controller.h"

namespace app {

/// The main screen: the ad-free switch of the current network, the counter, and the ways to the
/// other screens. The switch only keeps a state; the network's profile does the filtering.
class MainViewController : public views::ViewController {
public:
    MainView *mainView() const { return m_main; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void initWithMainView();
    void open();
    void offerInstallation(const Wifi &network);
    void showSwitch(const QString &text);
    void changeText(const QString &text);
    void changeBGView(const QString &name);
    void enterShare();
    void enterFeedback();

    MainView *m_main = nullptr;
    std::unique_ptr<InterceptCounter> m_counter;
};

} // namespace app
