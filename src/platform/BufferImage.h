#pragma once
// Back buffers of views: window-sized 32-bit images that every drag step writes all
// over, one pixel per row for steep outlines.

#include <QImage>

// An RGB32 image of the given size, uninitialised. Where the system offers large
// pages its pixels lie in them: a steep line then touches one page table entry
// instead of one per row, and a fresh buffer costs far fewer page faults. Falls
// back to an ordinary image.
QImage AllocateBufferImage(QSize size);
// A copy of an RGB32 image, made the same way.
QImage CopyBufferImage(const QImage& image);
