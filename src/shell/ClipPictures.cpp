/*
 * Renders a group of objects twice, as SVG and as PNG, and puts both into MIME data. PictureArea()
 * fixes the area, AreaSize() turns it into pixels, and RenderObjects() draws with the area's
 * top-left corner at the picture's. SVG stays at 144 units per inch, while PNG lowers its
 * resolution for large areas. AddPictures() runs both and reports failure if either is empty.
 */
#include "shell/ClipPictures.h"

#include "core/SlateBase.h"
#include "platform/ActiveView.h"
#include "platform/DC.h"
#include "platform/Resolution.h"
#include "shell/Export.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Coordinates reach ±2^30, so sides are measured in 64 bits.
std::int64_t Side(int from, int to) { return std::int64_t(to) - from; }

QSize AreaSize(const CRect& area, int resolution)
{
    const auto scaled = [resolution](std::int64_t side) {
        // Rounds to the nearest pixel, halves up, and keeps at least one: a side of 101 at
        // resolution 72 is (7272 + 72) / 144 = 51, and a side of 0 gives 1.
        return int(std::clamp<std::int64_t>((side * resolution + 72) / 144, 1, std::numeric_limits<int>::max()));
    };
    return QSize(scaled(Side(area.left, area.right)), scaled(Side(area.top, area.bottom)));
}

} // namespace

CRect PictureArea(const std::vector<CSlateBase*>& objects)
{
    CRect area;
    bool first = true;
    for (const CSlateBase* obj : objects) {
        const CRect r = obj->GetInvalidRect().Normalized();
        // The first rectangle starts the union, so the default one never takes part.
        area = first ? r : area.United(r);
        first = false;
    }
    return area;
}

QByteArray PictureSvg(const std::vector<CSlateBase*>& objects)
{
    if (objects.empty())
        return {};
    const CRect area = PictureArea(objects);
    const QSize size = AreaSize(area, 144);
    return SvgBytes(size, 144, QStringLiteral("Figura drawing"),
                    [&](QPainter* p) { RenderObjects(objects, p, 144, CPoint(area.left, area.top)); });
}

QByteArray PicturePng(const std::vector<CSlateBase*>& objects, QString* error)
{
    if (objects.empty()) {
        *error = QStringLiteral("there is nothing to draw");
        return {};
    }
    const CRect area = PictureArea(objects);
    // A coarser resolution for an area wider or taller than the largest side.
    const std::int64_t longest = std::max(Side(area.left, area.right), Side(area.top, area.bottom));
    // A side of 10000 gives 589824 / 10000 = 58, and AreaSize() then makes it 4028 pixels.
    const int resolution = longest <= kMaxPictureSide ? 144 : std::max(1, int(144 * kMaxPictureSide / longest));
    const QSize size = AreaSize(area, resolution);
    // Even at resolution 1 a side of 589896 units or more comes to over 4096 pixels.
    if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) {
        *error = QStringLiteral("the objects lie too far apart for a picture");
        return {};
    }
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) {
        *error = QStringLiteral("the picture is too large to render");
        return {};
    }
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is encoded.
        QPainter p(&image);
        RenderObjects(objects, &p, resolution, CPoint(area.left, area.top));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        *error = QStringLiteral("the picture could not be encoded");
        return {};
    }
    return bytes;
}

bool AddPictures(QMimeData& data, const std::vector<CSlateBase*>& objects, QString* error)
{
    const QByteArray svg = PictureSvg(objects);
    if (!svg.isEmpty())
        data.setData(QStringLiteral("image/svg+xml"), svg);
    const QByteArray png = PicturePng(objects, error);
    if (!png.isEmpty())
        data.setData(QStringLiteral("image/png"), png);
    // A message from PicturePng() is kept; this text only fills an empty one.
    if (svg.isEmpty() && error->isEmpty())
        *error = QStringLiteral("the picture could not be drawn");
    return !svg.isEmpty() && !png.isEmpty();
}
