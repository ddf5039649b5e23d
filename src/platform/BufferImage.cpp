/*
 * Allocates and copies 32-bit RGB images, requesting large pages for pixel data of 2 MB or more
 * where MADV_HUGEPAGE exists. Smaller images, and those whose mmap fails, use ordinary QImage
 * storage. A mapped image carries a Mapping, which Unmap releases together with the pixels.
 */
#include "platform/BufferImage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <sys/mman.h>

namespace {
constexpr std::size_t kLargePage = std::size_t(2) << 20;

struct Mapping {
    void* base;
    std::size_t length;
};

void Unmap(void* info)
{
    auto* m = static_cast<Mapping*>(info);
    munmap(m->base, m->length);
    delete m;
}
} // namespace

QImage AllocateBufferImage(QSize size)
{
    const qsizetype bpl = qsizetype(size.width()) * 4;
    const std::size_t bytes = std::size_t(bpl) * std::size_t(std::max(size.height(), 0));
#ifdef MADV_HUGEPAGE
    if (size.width() > 0 && size.height() > 0 && bytes >= kLargePage) {
        // Aligned to a large page, so the whole image can lie in them.
        const std::size_t length = bytes + kLargePage;
        void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base != MAP_FAILED) {
            // Rounds up to a 2 MB boundary: 0x300000 becomes 0x400000. The extra page in length
            // leaves room for this shift, and Mapping keeps the unshifted base because munmap must
            // release the whole range.
            const auto start = (reinterpret_cast<std::uintptr_t>(base) + kLargePage - 1) & ~(kLargePage - 1);
            madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
            return QImage(reinterpret_cast<uchar*>(start), size.width(), size.height(), bpl, QImage::Format_RGB32, Unmap,
                          new Mapping{base, length});
        }
    }
#endif
    return QImage(size, QImage::Format_RGB32);
}

QImage CopyBufferImage(const QImage& image)
{
    if (image.format() != QImage::Format_RGB32)
        return image.copy();
    QImage copy = AllocateBufferImage(image.size());
    // Equal strides allow one copy; otherwise each row is copied without its padding.
    if (copy.bytesPerLine() == image.bytesPerLine())
        std::memcpy(copy.bits(), image.constBits(), std::size_t(image.sizeInBytes()));
    else
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(copy.scanLine(y), image.constScanLine(y), std::size_t(image.width()) * 4);
    return copy;
}
