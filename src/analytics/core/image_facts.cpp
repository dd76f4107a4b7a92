#include "analytics/core/image_facts.h"

#include "analytics/config.h"

#include <QFileInfo>
#include <QUuid>

#include <cstring>
#include <span>

#include <link.h>

namespace analytics {
namespace {

using Segment = ElfW(Phdr);

struct Image {
    ElfW(Addr) bias = 0;
    std::span<const Segment> segments;

    const char *addressOf(const Segment &segment) const {
        return reinterpret_cast<const char *>(bias + segment.p_vaddr);
    }
};

Image executableImage() {
    Image image;
    // The loader reports the executable first.
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *result) {
            *static_cast<Image *>(result) = {info->dlpi_addr, {info->dlpi_phdr, info->dlpi_phnum}};
            return 1;
        },
        &image);
    return image;
}

QByteArray buildId(const Image &image) {
    for (const Segment &segment : image.segments) {
        if (segment.p_type != PT_NOTE)
            continue;
        const size_t alignment = segment.p_align == 8 ? 8 : 4;
        const auto aligned = [&](size_t offset) { return (offset + alignment - 1) & -alignment; };
        const char *const notes = image.addressOf(segment);
        for (size_t offset = 0; offset + sizeof(ElfW(Nhdr)) <= segment.p_memsz;) {
            ElfW(Nhdr) note;
            std::memcpy(&note, notes + offset, sizeof note);
            const size_t name = offset + sizeof note;
            const size_t content = aligned(name + note.n_namesz);
            if (note.n_type == NT_GNU_BUILD_ID &&
                QByteArrayView(notes + name, note.n_namesz) == QByteArrayView("GNU", 4)) {
                return {notes + content, qsizetype(note.n_descsz)};
            }
            offset = aligned(content + note.n_descsz);
        }
    }
    return {};
}

QString cpuName(int machine) {
    switch (machine) {
    case EM_ARM:
#if __ARM_ARCH == 6 || __ARM_ARCH == 7
        return "armv" + QString::number(__ARM_ARCH);
#else
        return "arm-unknown";
#endif
    case EM_AARCH64:
        return "arm64";
    case EM_X86_64:
        return "x86_64";
    case EM_386:
        return "i386";
    case EM_PPC:
        return "powerpc";
    default:
        return "???";
    }
}

QString hexAddress(quint64 address, int digits) {
    return QString("0x%1").arg(address, digits, 16, QChar('0'));
}

} // namespace

std::optional<ImageFacts> readImageFacts() {
    const Image image = executableImage();
    const auto first = std::ranges::find_if(image.segments, [](const Segment &segment) {
        return segment.p_type == PT_LOAD && segment.p_offset == 0;
    });
    if (first == image.segments.end()) {
        analyticsLog(QString::asprintf("dladdr(%p, ...) failed",
                                       static_cast<const void *>(image.segments.data())));
        return std::nullopt;
    }

    const auto *header = reinterpret_cast<const ElfW(Ehdr) *>(image.addressOf(*first));
    ImageFacts facts{.image_name =
                         QFileInfo(QFileInfo("/proc/self/exe").symLinkTarget()).fileName(),
                     .image_base_address = hexAddress(quintptr(header), 16),
                     .slide_address = hexAddress(first->p_vaddr, 2 * sizeof(void *)),
                     .cpu_arch = cpuName(header->e_machine)};
    if (const QByteArray id = buildId(image); !id.isEmpty()) {
        const QUuid uuid = QUuid::fromRfc4122(id.leftJustified(16, '\0', true));
        facts.binary_uuid = uuid.toString(QUuid::WithoutBraces).toUpper();
    }
    return facts;
}

} // namespace analytics
