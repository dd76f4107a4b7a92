#pragma once

#include "platform/error.h"

#include <QImage>
#include <QObject>
#include <QStringConverter>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {

/// A page of an application store, shown inside the application. A host that has a store supplies
/// it through `Utilities::setStoreSheetFactory`.
class StoreSheet {
public:
    using Completion = std::function<void(Result<void>)>;

    virtual ~StoreSheet() = default;
    /// Calls `done` once and then lets go of it.
    virtual void loadProduct(const QVariantMap &parameters, Completion done) = 0;
    virtual void present(QObject *controller) = 0;
};

/// The helpers that the analytics and push clients both offer to their host. Any thread, except for
/// those on views, URLs and the store.
struct Utilities {
    static QString utilsVersion() { return QStringLiteral("1.2.4"); }

    /// In upper case, of the UTF-8 bytes before the first zero.
    static QString md5Value(const QString &text);

    /// Empty when it is missing or null; a value of another type is described.
    static QString getStringFromDictionary(const QVariant &dictionary, const QString &key);
    /// Of a number or a text that `isPureInt` accepts; else the largest `qint64`.
    static qint64 getIntergerFromDictionary(const QVariant &dictionary, const QString &key);
    static QVariantMap getDictionaryFromDictionary(const QVariant &dictionary, const QString &key);
    /// Any value as one line for a log.
    static QString describe(const QVariant &value);

    /// Leaves out the items that have not exactly one "=", or a broken escape.
    static QMap<QString, QString> dictionaryWithQueryString(const QString &query);
    /// Escapes the values, but not the keys.
    static QString queryStringWithDictionary(const QMap<QString, QString> &dictionary);
    static QString urlEncode(const QString &text);
    static std::optional<QString> urlDecode(const QString &text);

    /// The whole characters that fit into `bytesLength`, or all of the text if not even one does.
    /// Nothing for an empty text.
    static std::optional<QString>
    subString(const QString &text, QStringConverter::Encoding encoding, qsizetype bytesLength);
    /// Whether the text is one number, with at most white space around it.
    static bool isPureInt(const QString &text);
    static bool isPureFloat(const QString &text);

    /// From `min` to `max`, both included.
    static quint32 getRand(quint32 min, quint32 max);

    /// Print the widgets below `view`, or those listed, as a tree on standard output.
    static void printViewHierarchy(const QObject *view, int depth);
    static void printViews(const QObjectList &views, int depth);

    /// `image` over `base`, each in its own size, on a canvas of the size of `base`.
    static QImage addImage(const QImage &image, const QImage &base);
    /// The path, for `resourceData`, of a file in the folder `bundleName` of the resources. Nothing
    /// without a name or without that folder.
    static std::optional<QString> getBundleRes(const QString &name, const QString &bundleName);

    static bool canOpenUrl(const QString &url);
    static bool openUrl(const QString &url);
    static bool makingACall(const QString &number);

    /// Without a factory nothing happens and `completion` is not called.
    static void presentStoreProductForApp(const QString &itemId, QObject *controller,
                                          StoreSheet::Completion completion);
    static void setStoreSheetFactory(std::function<std::shared_ptr<StoreSheet>()> factory);
};

/// A log on standard output that is off until it is opened. Any thread.
class ConsoleLog {
public:
    /// How two percent signs in a row are printed.
    enum class PercentPairs { Doubled, AsGiven };

    explicit ConsoleLog(PercentPairs percentPairs = PercentPairs::Doubled)
        : m_percentPairs(percentPairs) {}

    bool openLog() const;
    void setOpenLog(bool open);
    void setPrefix(const QString &prefix);

    /// Prints the time, the thread, the prefix and the message.
    void outLog(const std::optional<QString> &message) const;

private:
    const PercentPairs m_percentPairs;
    mutable std::mutex m_mutex;
    bool m_open = false;
    QString m_prefix;
};

} // namespace platform
