#pragma once

#include "app/common/modal_screen.h"
#include "app/screens/help_topics.h"

namespace app {

/// One question with its answer: a column of texts and pictures that scrolls by pages.
class HelpPage : public ModalScreen {
public:
    explicit HelpPage(HelpTopic topic);

protected:
    void viewForIPhone() override;

private:
    const HelpTopic m_topic;
};

} // namespace app
