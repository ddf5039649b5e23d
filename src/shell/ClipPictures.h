#pragma once
// Pictures of top-level objects for other programs (a word processor, an image
// editor): what the objects draw, without selection marks, cut to the area they
// cover. Copy offers them beside the drawing itself.

#include "platform/Types.h"

#include <QByteArray>
#include <QString>

#include <vector>

class CSlateBase;
class QMimeData;

// The area the objects draw in, document units: their repaint areas together.
CRect PictureArea(const std::vector<CSlateBase*>& objects);
// The objects, in the order given (drawing order), as SVG at true size (a document
// unit is 1/144 inch, one SVG pixel). Empty for no objects.
QByteArray PictureSvg(const std::vector<CSlateBase*>& objects);
// The same as PNG on white, one pixel per document unit; a very large area is drawn
// at a coarser resolution so the image stays within kMaxPictureSide pixels a side
// (down to one pixel per 144 units; objects further apart get no PNG). Empty, with
// `error` set, when it cannot be made.
inline constexpr int kMaxPictureSide = 4096;
QByteArray PicturePng(const std::vector<CSlateBase*>& objects, QString* error);
// Adds both pictures to `data` as image/svg+xml and image/png; false, with `error`
// set, when one could not be made (the other is added all the same).
bool AddPictures(QMimeData& data, const std::vector<CSlateBase*>& objects, QString* error);
