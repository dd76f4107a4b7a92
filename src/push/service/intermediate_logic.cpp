#include "push/service/intermediate_logic.h"

#include "push/installation.h"
#include "push/service/network_logic.h"
#include "push/store/core_data.h"
#include "push/tools.h"
#include "push/utils.h"

namespace push {

void PushIntermediateLogic::registerDeviceToken(const QByteArray &token) {
    if (!PushTools::tokenStringWithData(token))
        return;
    PushInstallation::currentInstallation().setDeviceTokenData(token);

    PushCoreData &store = PushCoreData::sharedInstance();
    if (token != store.token()) {
        store.clearRegisterSendedDate();
        return PushNetworkLogic::sendRegister(token);
    }
    switch (store.reportPolicy()) {
    case ReportPolicy::Daily:
        if (!store.launchDailySended())
            PushNetworkLogic::sendLaunch(token);
        return;
    case ReportPolicy::Never:
        return outLog("We don't report anything for this policy!");
    case ReportPolicy::Always:
        return PushNetworkLogic::sendLaunch(token);
    }
}

void PushIntermediateLogic::prepareForClickReport(const PushMessage &message) {
    if (!message.isFromRudor())
        return outLog("payload is not rudor's push!");
    switch (message.clickPolicy) {
    case ClickPolicy::Immediate:
        return PushNetworkLogic::sendClickMsgId(message.msgId, message.ts);
    case ClickPolicy::Deferred:
        return PushNetworkLogic::sendClickMsgId({}, std::nullopt, [message] {
            PushCoreData::sharedInstance().saveMsgId(message.msgId, message.ts);
        });
    case ClickPolicy::Never:
        return;
    }
    outLog("error,message.clickPolicy[%1] isn't correct!", int(message.clickPolicy));
}

} // namespace push
