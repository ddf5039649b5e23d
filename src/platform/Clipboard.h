#pragma once
// The system clipboard as the drawing commands use it. Drawings travel in one private
// format, "SlateObject", under the name by which Qt knows a format registered with the
// system by that name, so every running copy of the program reads what another wrote;
// pictures for other programs may travel beside it.

#include <QByteArray>
#include <QString>

class QMimeData;

// The MIME name of the private format.
QString SlateObjectFormat();

// Whether the clipboard offers the private format now.
bool ClipboardHasDrawing();
// The private block as the clipboard offers it, copied out whole; empty when the
// clipboard holds none. The block comes from anywhere and must be read as such.
QByteArray ClipboardDrawing();
// Replaces everything on the clipboard by `data` (the clipboard takes it). False when
// the clipboard did not take the private block: nothing of ours is on it then.
bool OfferToClipboard(QMimeData* data);
