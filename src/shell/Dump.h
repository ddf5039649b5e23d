#pragma once
// The drawing as JSON, for `figura --dump` and scripts: every object with its
// identifier, type, rectangle, selection, parents and geometry.

#include <QString>

class CSlateDoc;

QString DumpDrawing(const CSlateDoc& doc);
