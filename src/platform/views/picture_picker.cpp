#include "platform/views/picture_picker.h"

#include "platform/main_thread.h"
#include "platform/modules/media.h"
#include "platform/serial_queue.h"
#include "platform/storage/files.h"
#include "platform/views/alert.h"
#include "platform/views/crop_view.h"
#include "platform/views/image_view.h"
#include "platform/views/list_view.h"
#include "platform/views/navigation_bar.h"

#include <QDir>
#include <QStandardPaths>

#include <atomic>

namespace views {
namespace {

using platform::Picture;
using Receiver = std::function<void(const QImage &)>;

QImage readPicture(const QString &path) {
    return platform::decodeImage(platform::readFile(path).value_or(""));
}

/// The folders and pictures of one folder, each picture with a thumbnail.
class FolderScreen : public ViewController {
public:
    explicit FolderScreen(const QString &path) : m_folder(path) {}

    Receiver onPicture;

protected:
    void viewDidLoad() override {
        m_entries = m_folder.entryInfoList(
            {"*.png", "*.jpg", "*.jpeg", "*.gif", "*.webp", "*.bmp", "*.tif", "*.tiff"},
            QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot, QDir::DirsFirst | QDir::Time);
        if (m_entries.isEmpty()) {
            fillParent(add<Label>(view(), {}, "没有照片",
                                  TextStyle{font(20), kLightGrayColor, Qt::AlignHCenter}));
            return;
        }
        auto *list = add<ListView>(view(), {});
        fillParent(list);
        list->setSource(
            {.rowCount = [this](int) { return int(m_entries.size()); },
             .rowHeight = [](IndexPath) { return 72.0; },
             .makeCell = [this](IndexPath path,
                                QSize size) { return makeCell(m_entries[path.row], size); }});
        connect(list, &ListView::rowSelected, this, [this, list](IndexPath path) {
            list->selectRow(std::nullopt);
            open(m_entries[path.row]);
        });
    }

private:
    static ListCell *makeCell(const QFileInfo &entry, QSize size) {
        auto *cell = new ListCell(entry.fileName());
        cell->showsDisclosure = entry.isDir();
        auto *thumbnail = add<ImageView>(
            cell, {15, 8, 56, 56}, Picture::named(entry.isDir() ? "views/folder" : "views/photo"),
            ContentMode::AspectFill);
        add<Label>(cell, QRectF(84, 0, size.width() - 116, size.height()), entry.fileName(),
                   TextStyle{font(16)});
        if (!entry.isDir())
            loadThumbnail(entry.filePath(), thumbnail);
        return cell;
    }

    static void loadThumbnail(const QString &path, ImageView *view) {
        static auto *queue = new platform::SerialQueue("thumbnails");
        // A row that has scrolled away is not worth decoding.
        const auto wanted = std::make_shared<std::atomic<bool>>(true);
        connect(view, &QObject::destroyed, [wanted] { *wanted = false; });
        queue->post([path, wanted, view] {
            const QImage image = *wanted ? readPicture(path) : QImage();
            if (image.isNull())
                return;
            const QImage small =
                image.scaled(112, 112, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            platform::callLater([small, wanted, view] {
                if (*wanted)
                    view->setPicture(small);
            });
        });
    }

    void open(const QFileInfo &entry) {
        if (entry.isDir()) {
            auto screen = std::make_unique<FolderScreen>(entry.filePath());
            screen->onPicture = onPicture;
            screen->navigationBar()->setTitle(entry.fileName());
            navigationController()->push(std::move(screen), true);
        } else if (const QImage picture = readPicture(entry.filePath()); !picture.isNull()) {
            onPicture(picture);
        } else {
            showNotice("无法打开这张照片", {}, "确定");
        }
    }

    QDir m_folder;
    QFileInfoList m_entries;
};

class CameraScreen : public ViewController {
public:
    Receiver onPicture;

protected:
    void viewDidLoad() override {
        view()->setBackgroundColor(Qt::black);
        m_preview = add<ImageView>(view(), {}, Picture(), ContentMode::AspectFit);
        fillParent(m_preview, {0, 0, 0, 100});
        auto *shutter = add<Button>(view(), {0, 0, 66, 66}, Picture(), QString("拍照"));
        shutter->setBackdrop({Qt::white, 33, kLightGrayColor, 5});
        shutter->onTap(this, [this] {
            if (!m_preview->picture().isNull())
                onPicture(m_preview->picture().toImage());
        });
        connect(view(), &View::resized, shutter, [this, shutter] {
            setCenter(shutter, {view()->width() / 2.0, view()->height() - 50.0});
        });
    }

    void viewWillAppear(bool) override {
        if (media::Devices *devices = platform::mediaDevices())
            m_camera = devices->film([this](const QImage &frame) { m_preview->setPicture(frame); });
    }

    void viewWillDisappear(bool) override { m_camera.reset(); }

private:
    ImageView *m_preview = nullptr;
    std::unique_ptr<media::Stream> m_camera;
};

std::unique_ptr<ViewController> firstScreen(PicturePicker::Source source) {
    if (source == PicturePicker::Source::Camera)
        return std::make_unique<CameraScreen>();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return std::make_unique<FolderScreen>(QDir(pictures).exists() ? pictures : QDir::homePath());
}

} // namespace

bool PicturePicker::isAvailable(Source source) {
    if (source == Source::Library)
        return true;
    const media::Devices *devices = platform::mediaDevices();
    return devices && devices->hasCamera();
}

PicturePicker::PicturePicker(const Options &options)
    : NavigationController(firstScreen(options.source)), m_options(options) {
    ViewController *first = visibleViewController();
    const Receiver receiver = [this](const QImage &picture) { take(picture); };
    if (options.source == Source::Camera)
        static_cast<CameraScreen *>(first)->onPicture = receiver;
    else
        static_cast<FolderScreen *>(first)->onPicture = receiver;

    NavigationBar *bar = first->navigationBar();
    bar->setTitle(options.source == Source::Camera ? "相机" : "照片");
    bar->setRightItem(bar->textItem("取消", this, [this] {
        dismiss(true);
        Q_EMIT cancelled();
    }));
}

void PicturePicker::take(const QImage &picture) {
    if (!m_options.allowsEditing) {
        Q_EMIT picked(picture);
        return;
    }
    auto screen = std::make_unique<ViewController>();
    auto *crop = add<CropView>(screen->view(), {}, picture);
    fillParent(crop);
    NavigationBar *bar = screen->navigationBar();
    bar->setTitle("移动和缩放");
    bar->setRightItem(
        bar->textItem("选取", this, [this, crop] { Q_EMIT picked(crop->cropped()); }));
    push(std::move(screen), true);
}

} // namespace views
