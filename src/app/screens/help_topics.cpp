#include "app/screens/help_topics.h"

#include "platform/settings.h"
#include "platform/views/view.h"

namespace app {
namespace {

using Text = HelpText;
using Picture = HelpPicture;

HelpContent installationSteps() {
    return {"安装描述文件的过程",
            5.4,
            {Text{"Quorbela广告防火墙只支持[Wi-fi]下使用，请先连接[Wi-fi]"},
             Text{"连接[Wi-fi]后，点击“[开启无广告模式]”按钮，确认安装描述文件"},
             Picture{"installprofile"}, Text{"自动弹出设置界面，点击[安装]按钮，进行安装描述文件"},
             Picture{"install", 0.5},
             Text{"输入您的手机的[锁屏密码]，如果您的手机没有锁屏密码，则直接跳过此步骤"},
             Picture{"mobile", 0.4}, Text{"输入您的[Wi-fi密码]，或者[直接点击下一步]"},
             Picture{"wifi", 0.4}, Text{"等待安装完成"}, Picture{"complete", 0.5},
             Text{"安装完成后，进入设置界面-[重启Wi-fi]，也可以从您的手机上划弹出框里[重启Wi-fi]"},
             Picture{"重启WiFi.jpg"},
             Text{"[重启Wi-fi]后，点击[“开启无广告模式”]按钮，即可正常过滤广告"},
             Picture{"关闭状态.jpg"}, Picture{"开启状态.jpg"}}};
}

HelpContent olderVideoApplication() {
    const QString steps = "具体步骤：\n"
                          "1、在电脑上安装一款手机管理工具。\n"
                          "2、打开 %1 上的网盘链接。\n"
                          "3、下载腾讯视频的旧版本（4.1.6）。\n"
                          "4、连接手机，用管理工具安装这个版本。\n"
                          "5、用网盘页面上给出的账号和密码登录。\n"
                          "6、关闭 App Store 的自动更新，以保留旧版本。";
    return {"怎样去除腾讯视频广告",
            1,
            {Text{"Quorbela广告防火墙目前还不能去除腾讯视频的广告，现在介绍一个折中的办法提供给用户"
                  "使用，"
                  "而且不用越狱。此外，我们会尽快找出更简便的方案解决问题。",
                  views::kDarkGrayColor},
             Text{steps.arg(platform::serviceAddress("app/site")), views::kDarkGrayColor}}};
}

} // namespace

HelpContent helpContent(HelpTopic topic) {
    switch (topic) {
    case HelpTopic::Repair:
        return {"点击安装按钮后,安装过程未完成的问题修复",
                5.05,
                {Text{"点击安装按钮之后，如果["
                      "遇到WiFi网络断开、WiFi连不上网络、安装描述文件的过程未执行完毕等情况]，"
                      "请回到[Quorbela广告防火墙进入左边栏点击问题修复]后，再重新安装。"
                      "如果不点击问题修复，否则我们将无法提供服务！具体操作参照下图所示："},
                 Picture{"netoff.jpg"}, Picture{"cancel.jpg"}, Picture{"leftrepair.jpg"},
                 Picture{"repair.jpg"}, Picture{"installmain.PNG"}}};
    case HelpTopic::Video:
        return {"视频广告为什么屏蔽不了",
                1.2,
                {Text{"1 如果[更换了Wi-fi]，需要重新安装描述文件"},
                 Text{"2 请先[开启Quorbela广告防火墙]，然后开启视频软件"}, Picture{"videoad.jpg"}}};
    case HelpTopic::Net:
        return {
            "网络为什么无法连接",
            2.2,
            {Text{"方法1 ：请重启手机Wi-fi"},
             Text{"方法2 ：[请删除描述文件]，删除后再重新打开Quorbela广告防火墙，重新安装描述文件"},
             Text{"打开设置-通用-设备管理（描述文件）-点击并删除", Qt::red}, Picture{"通用.jpg"},
             Picture{"描述文件.jpg"}}};
    case HelpTopic::Install:
        return {"描述文件为什么一直提示安装",
                2.1,
                {Text{"如果安装过描述文件后，仍继续提示安装[请重启手机Wi-fi]"},
                 Picture{"installmain.PNG"}, Picture{"重启WiFi.jpg"}}};
    case HelpTopic::Wifi:
        return {"装描述文件后，为什么Wi-Fi连接不上了",
                2.1,
                {Text{"因为Wi-fi密码输入错误了，请再次输入"}, Picture{"输入WiFi密码.jpg"},
                 Picture{"输入设备密码.jpg"}}};
    case HelpTopic::All:
        return installationSteps();
    case HelpTopic::Tencent:
        return olderVideoApplication();
    }
    Q_UNREACHABLE();
}

} // namespace app
