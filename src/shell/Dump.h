#pragma once
// The drawing as JSON, for `figura --dump` and scripts: every object with its
// identifier, type, rectangle, selection, parents and geometry.

#include <QByteArray>
#include <QString>

#include <functional>

class CSlateDoc;

QString DumpDrawing(const CSlateDoc& doc);
// The same text handed to `write` in pieces of UTF-8, as it is made: a large
// drawing's text is never held whole.
void DumpDrawing(const CSlateDoc& doc, const std::function<void(const QByteArray&)>& write);
