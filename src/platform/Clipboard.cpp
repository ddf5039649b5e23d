#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QString SlateObjectFormat() { return QStringLiteral("application/x-qt-windows-mime;value=\"SlateObject\""); }

namespace {

QClipboard* SystemClipboard() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }

// Whether the clipboard offers a drawing, asked again only after it changed: the
// menus ask at every idle update, and on a desktop each question is a round trip
// to the program that owns the clipboard.
struct DrawingOffered {
    QClipboard* watched = nullptr;
    bool known = false;
    bool offered = false;
};
DrawingOffered g_offered;

} // namespace

bool ClipboardHasDrawing()
{
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard)
        return false;
    if (g_offered.watched != clipboard) {
        g_offered = DrawingOffered{clipboard};
        QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [] { g_offered.known = false; });
    }
    if (!g_offered.known) {
        const QMimeData* data = clipboard->mimeData();
        g_offered.offered = data && data->hasFormat(SlateObjectFormat());
        g_offered.known = true;
    }
    return g_offered.offered;
}

QByteArray ClipboardDrawing()
{
    const QClipboard* clipboard = SystemClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data ? data->data(SlateObjectFormat()) : QByteArray();
}

bool OfferToClipboard(QMimeData* data)
{
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard) {
        delete data;
        return false;
    }
    const QByteArray block = data->data(SlateObjectFormat());
    clipboard->setMimeData(data);
    // A clipboard that could not be taken over (another program holds it, no
    // display) keeps what it had: only our own block read back means success.
    return ClipboardDrawing() == block;
}
