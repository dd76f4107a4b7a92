#pragma once

#include "platform/data/raw_url.h"
#include "share/controller_service.h"

#include <map>

namespace share {

/// What the framework asks of an adapter. Adapters last as long as the process.
class REZuzoviSnsHandlerDelegate {
public:
    virtual ~REZuzoviSnsHandlerDelegate() = default;

    /// Calls `completion` exactly once.
    virtual void loginWithController(views::ViewController *controller, Completion completion,
                                     const QString &snsName) = 0;
    /// Whether the companion application can serve the platform.
    virtual bool isClientInstall(const QString &snsName) const = 0;
    /// Whether the application declares the scheme on which the companion answers.
    virtual bool checkUrlSchema() const = 0;
    /// Whether the URL was consumed.
    virtual bool handleOpenURL(const platform::RawUrl &url) = 0;
    virtual bool needAuthorize() const { return false; }
};

/// What the framework's own handlers last began on a platform.
enum class ShareStatus { None, Login, Share };

/// One platform that can be shared to.
struct REZuzoviSnsPlatform {
    QString platformName;
    QString displayName;
    QString loginName;
    /// 0 takes the next free number when the platform is added.
    int shareToType = 0;
    QString bigImageName;
    QString smallImageName;
    QString smallImageOffName;

    bool needLogin = false;
    bool haveWebViewAuth = false;
    QString oauthBaseURLString;
    QString oauthCallBackPath;

    std::function<void(views::ViewController *, const Service &)> snsClickHandler;
    std::function<void(views::ViewController *, Completion)> loginClickHandler;

    REZuzoviSnsHandlerDelegate *socialLoginDelegate = nullptr;
    /// The sheet leaves it out.
    bool isHidden = false;
    ShareStatus shareStatus = ShareStatus::None;
};

/// The platforms by name. "qzone" and "tencent" are there from the start.
class REZuzoviSnsPlatformManager {
public:
    static REZuzoviSnsPlatformManager &sharedInstance();
    /// Null for a name that is not registered. A platform stays where it is.
    static REZuzoviSnsPlatform *getSocialPlatformWithName(const QString &name);

    /// A name that is registered already keeps its platform.
    void addSocialSnsPlatform(const QList<REZuzoviSnsPlatform> &platforms);

    /// The order of a sheet whose caller names no platforms.
    const QStringList &allSnsValuesArray() const { return m_names; }
    void setSnsPlatformNames(const QStringList &names) { m_names = names; }

    /// Gives the platform the framework's own login, which goes to its `socialLoginDelegate` if
    /// that can take it, else to the platform's web page if it has one, and otherwise fails.
    static void makeLoginHandlerWithPlatform(REZuzoviSnsPlatform &platform);

private:
    REZuzoviSnsPlatformManager();

    std::map<QString, REZuzoviSnsPlatform> m_platforms;
    QStringList m_names;
    int m_nextType = 34;
};

struct REZuzoviConfig {
    static REZuzoviConfig &shareInstance();

    /// Whether the platform is to be hidden when its companion application is missing.
    bool hiddenTheNotInstalledPlatform(const QString &name) const;

    /// The platforms of which that holds; without a list, all.
    std::optional<QStringList> hiddenWhenNotInstalled;
    bool supportQzoneSSO = false;
};

/// The name of one of the platforms' pictures, such as "VUZ_qq_icon".
QString platformPicture(const QString &name);

} // namespace share
