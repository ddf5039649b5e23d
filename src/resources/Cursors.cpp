#include "resources/Cursors.h"

#include <QImage>
#include <QPixmap>

namespace {
constexpr int kSize = 21;
constexpr int kHot = 10;
} // namespace

QCursor CrossHairCursor()
{
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);
    // The white borders first: three pixels wide along both lines.
    for (int i = 0; i < kSize; ++i)
        for (int d = -1; d <= 1; ++d) {
            image.setPixel(i, kHot + d, white);
            image.setPixel(kHot + d, i, white);
        }
    // The black lines stop one pixel short of the ends, so the white closes them too.
    for (int i = 1; i < kSize - 1; ++i) {
        image.setPixel(i, kHot, black);
        image.setPixel(kHot, i, black);
    }
    return QCursor(QPixmap::fromImage(image), kHot, kHot);
}
