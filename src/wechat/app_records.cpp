#include "wechat/app_records.h"

#include "platform/data/text.h"

namespace wechat {
namespace {

/// Marks a number that the archive holds as a signed 32-bit one.
struct Int32 {};

struct Writer {
    platform::ArchivedObject &object;

    void operator()(const char *key, const Text &value) const {
        object.fields.insert(key, value ? QVariant(*value) : QVariant());
    }
    void operator()(const char *key, bool value) const { object.scalars.insert(key, value); }
    template <std::unsigned_integral Number>
    void operator()(const char *key, Number value) const {
        object.scalars.insert(key, qint64(value));
    }
    void operator()(const char *key, quint32 value, Int32) const {
        object.scalars.insert(key, qint64(qint32(value)));
    }
};

struct Reader {
    const platform::ArchivedObject &object;

    void operator()(const char *key, Text &value) const {
        value = platform::valueAs<QString>(object.value(key));
    }
    void operator()(const char *key, bool &value) const {
        value = platform::boolOf(object.value(key));
    }
    template <std::unsigned_integral Number>
    void operator()(const char *key, Number &value, Int32 = {}) const {
        value = Number(platform::integerOf(object.value(key)));
    }
};

void codeSetting(auto &item, const auto &code) {
    code("appID", item.appID);
    code("openID", item.openID);
    code("flag", item.flag, Int32());
    code("appAddedByUser", item.appAddedByUser);
}

void codeRegistration(auto &info, const auto &code) {
    code("added", info.appAddedByUser);
    code("appID", info.appID);
    code("appIdentifier", info.appIdentifier);
    code("appName", info.appName);
    code("appName4ZhTw", info.appName4ZhTw);
    code("appName4EnUs", info.appName4EnUs);
    code("description", info.appDescription);
    code("description4EnUs", info.appDescription4EnUs);
    code("description4ZhTw", info.appDescription4ZhTw);
    code("appurl", info.appInstallUrl);
    code("needUpdateInfo", info.needUpdateInfo);
    code("needUpdateIcon", info.needUpdateIcon);
    code("needUpdateWaterMark", info.needUpdateWatermark);
    code("appInfoVer", info.appInfoVer);
    code("appiconurl", info.appIconUrl);
    code("appwatermarkurl", info.appWatermarkUrl);
    code("lastUpdateInfoTime", info.lastUpdateInfoTime);
    code("lastUpdateWatermarkTime", info.lastUpdateWatermarkTime);
    code("lastUpdateIconTime", info.lastUpdateIconTime);
    code("apptypelist", info.appTypeList);
    code("appdevinfo", info.appDevInfo);
    code("appinfoflag", info.appInfoFlag, Int32());
    code("appupdateversion", info.appUpdateVersion, Int32());
    code("appcanshownew", info.appCanShowNew);
    code("isnewapp", info.isNewApp);
    code("appdownloadurl", info.appDownloadUrl);
    code("appdownloadurlmd5", info.appDownloadUrlMD5);
    code("nextupdateinfotime", info.nextUpdateInfoTime, Int32());
}

} // namespace

platform::ArchivedObject AppSettingItem::encode() const {
    platform::ArchivedObject object{{kClassName}};
    codeSetting(*this, Writer{object});
    return object;
}

AppSettingItem AppSettingItem::decode(const platform::ArchivedObject &object) {
    AppSettingItem item;
    codeSetting(item, Reader{object});
    return item;
}

QString AppRegisterInfo::description() const {
    return "{ name:" + appName.value_or("(null)") + " appid:" + appID.value_or("(null)") + "}";
}

platform::ArchivedObject AppRegisterInfo::encode() const {
    platform::ArchivedObject object{{kClassName}};
    codeRegistration(*this, Writer{object});
    return object;
}

AppRegisterInfo AppRegisterInfo::decode(const platform::ArchivedObject &object) {
    AppRegisterInfo info;
    codeRegistration(info, Reader{object});
    return info;
}

} // namespace wechat
