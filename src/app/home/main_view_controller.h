#pragma once

#include "app/home/intercept_counter.h"
#include "app/home/main_view.h"
#include "app/network/wifi_save.h"
#include "platform/views/view_controller.h"

namespace views {
class Alert;
}

namespace app {

/// The main screen: the ad-free switch of the current network, the counter, and the ways to the
/// other screens. The switch only keeps a state; the network's profile does the filtering.
class MainViewController : public views::ViewController {
public:
    MainView *mainView() const { return m_main; }
    InterceptCounter *counter() const { return m_counter.get(); }

    /// Builds the view, starts the counter, wires the buttons and starts the animations.
    void initWithMainView();
    /// Opens the menu when nothing is open, and closes it when it is.
    void controllerLeftView();
    /// The switch: offers the profile of a network that is not registered yet, and otherwise turns
    /// the ad-free mode over.
    void open();
    /// Sets the switch by its label, and keeps that label.
    void changeText(const QString &text);
    /// Shows the figure on the counter's label alone.
    void changeFigure(qint64 figure);
    /// Shows the skin of that picture's name, and keeps it; an unknown name changes nothing.
    void changeBGView(const QString &name);
    void enterHelp();
    void enterWebVC();
    void enterShare();
    /// The feedback conversation.
    void enter();
    /// Closes the switch's confirmation, when its second is over.
    static void timerFireMethod(views::Alert *confirmation);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void offerInstallation(const Wifi &network);
    void showSwitch(const QString &text);

    MainView *m_main = nullptr;
    std::unique_ptr<InterceptCounter> m_counter;
};

} // namespace app
