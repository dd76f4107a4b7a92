#pragma once

#include "weibo/transport/fields.h"

#include <QImage>

#include <memory>

/// What is shared to Weibo, and what is paid through it.
namespace weibo {

struct WBImageObject {
    std::optional<QByteArray> imageData;

    /// Null without data that can be decoded.
    QImage image() const;
    Complaint validate() const;

    static QVariantMap dictionaryWithImageObject(const WBImageObject &object);
    static std::optional<WBImageObject> imageObjectWithDictionary(const QVariantMap &dictionary);
};

/// Only its subclasses can be sent.
struct WBBaseMediaObject {
    virtual ~WBBaseMediaObject() = default;

    Text objectID;
    Text title;
    Text description;
    std::optional<QByteArray> thumbnailData;
    /// Opens the sharing application when the object is tapped.
    Text scheme;

    virtual QString className() const { return "WBBaseMediaObject"; }
    Complaint validate() const;

    static QVariantMap dictionaryWithMediaObject(const WBBaseMediaObject &object);
    /// Null unless the dictionary names a media class.
    static std::shared_ptr<WBBaseMediaObject>
    mappedMediaObjectWithDictionary(const QVariantMap &dictionary);

protected:
    struct Links {
        /// What the complaints call this kind of object.
        QString kind;
        /// By key; the first is required.
        QList<std::pair<QString, Text *>> urls;
    };
    virtual Links links() { return {}; }

private:
    void codeFields(const FieldCoder &code);
};

struct WBWebpageObject : WBBaseMediaObject {
    Text webpageUrl;

    QString className() const override { return "WBWebpageObject"; }

private:
    Links links() override;
};

struct WBMusicObject : WBBaseMediaObject {
    Text musicUrl;
    Text musicLowBandUrl;
    Text musicStreamUrl;
    Text musicLowBandStreamUrl;

    QString className() const override { return "WBMusicObject"; }

private:
    Links links() override;
};

struct WBVideoObject : WBBaseMediaObject {
    Text videoUrl;
    Text videoLowBandUrl;
    Text videoStreamUrl;
    Text videoLowBandStreamUrl;

    QString className() const override { return "WBVideoObject"; }

private:
    Links links() override;
};

/// A text, with at most one of an image and a media object.
struct WBMessageObject {
    Text text;
    std::optional<WBImageObject> imageObject;
    std::shared_ptr<WBBaseMediaObject> mediaObject;

    Complaint validate() const;

    static QVariantMap dictionaryWithMessage(const WBMessageObject &message);
    static std::optional<WBMessageObject> messageWithDictionary(const QVariantMap &dictionary);
};

struct WBOrderObject {
    /// The order's parameters as one text.
    Text orderString;

    Complaint validate() const;

    static QVariantMap dictionaryWithOrder(const WBOrderObject &order);
    static std::optional<WBOrderObject> orderWithDictionary(const QVariantMap &dictionary);
};

/// These two keep the object as a dictionary under "message" and "order".
void codeField(const FieldCoder &code, std::optional<WBMessageObject> &message);
void codeField(const FieldCoder &code, std::optional<WBOrderObject> &order);

} // namespace weibo
