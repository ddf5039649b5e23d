#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QString SlateObjectFormat() { return QStringLiteral("application/x-qt-windows-mime;value=\"SlateObject\""); }

namespace {

QClipboard* SystemClipboard() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }

} // namespace

bool ClipboardHasDrawing()
{
    const QClipboard* clipboard = SystemClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasFormat(SlateObjectFormat());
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
