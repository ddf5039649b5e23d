// Cut, Copy and Paste of the main window: the selected containers travel through the
// system clipboard in the private format, with pictures of them for other programs.
// What goes on the clipboard and what comes off it is the drawing's business
// (CSlateDoc::CopyData, CSlateCmd::Paste); here the bytes are moved and failures told.
#include "shell/FrameClipboard.h"

#include "document/SlateDoc.h"
#include "interaction/Interaction.h"
#include "interaction/SlateCmd.h"
#include "platform/Resolution.h"
#include "platform/Clipboard.h"
#include "shell/ChildFrame.h"
#include "shell/ClipPictures.h"
#include "shell/Export.h"
#include "shell/FrameSite.h"
#include "shell/ShellIds.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMimeData>
#include <QStatusBar>

#include <algorithm>

namespace {

// How long a failure stays in the status bar, milliseconds.
constexpr int kNoticeTime = 10000;

// The copied containers in drawing order, as they overlap in the window.
std::vector<CSlateBase*> InDrawingOrder(const CSlateDoc& doc, const std::vector<CSlateBase*>& copied)
{
    std::vector<CSlateBase*> ordered;
    for (CSlateBase* obj : doc.GetObjects())
        if (std::find(copied.begin(), copied.end(), obj) != copied.end())
            ordered.push_back(obj);
    return ordered;
}

} // namespace

bool CFrameClipboard::IsCommand(int id)
{
    return id == ID_EDIT_CUT || id == ID_EDIT_COPY || id == ID_EDIT_PASTE || id == ID_SPECIAL_COPY;
}

QStatusBar* CFrameClipboard::StatusBar() const { return m_site.Window().statusBar(); }

void CFrameClipboard::AddShortcuts()
{
    // The older keys work beside the ones the menu shows.
    const auto keys = [this](int id, QKeyCombination second) {
        if (QAction* a = m_site.FindCommandAction(id))
            a->setShortcuts({a->shortcut(), QKeySequence(second)});
    };
    keys(ID_EDIT_COPY, QKeyCombination(Qt::CTRL, Qt::Key_Insert));
    keys(ID_EDIT_CUT, QKeyCombination(Qt::SHIFT, Qt::Key_Delete));
    keys(ID_EDIT_PASTE, QKeyCombination(Qt::SHIFT, Qt::Key_Insert));
}

bool CFrameClipboard::IsEnabled(CSlateDoc* doc, int id) const
{
    if (!doc)
        return false;
    if (id == ID_EDIT_PASTE)
        return !CInteraction::IsGestureInProgress(*doc) && ClipboardHasDrawing();
    return CSlateCmd(doc).CanCopy();
}

void CFrameClipboard::Run(CChildFrame* child, int id)
{
    if (!child)
        return;
    CSlateDoc* doc = child->GetDocument();
    CActiveDocScope active(doc);
    CSlateCmd cmd(doc);
    if (id == ID_EDIT_PASTE) {
        // Whatever offers the format, the block is read whole before anything is
        // made of it; a block that does not read pastes nothing.
        if (cmd.Paste(ClipboardDrawing()))
            StatusBar()->clearMessage(); // an earlier failure is over
        else
            StatusBar()->showMessage(tr("The clipboard holds no drawing that can be pasted; nothing was pasted."),
                                     kNoticeTime);
        return;
    }
    if (!cmd.CanCopy())
        return;
    if (id == ID_SPECIAL_COPY) {
        SpecialCopy(*doc);
        return;
    }
    auto* data = new QMimeData;
    data->setData(SlateObjectFormat(), doc->CopyData());
    // Cut deletes only what is safely on the clipboard.
    if (!Offer(data, InDrawingOrder(*doc, doc->SelectedContainers()),
               QT_TR_NOOP("Copied without a picture for other programs: %1.")))
        return;
    if (id == ID_EDIT_CUT)
        cmd.DeleteSelection();
}

// A picture of the selected containers for word processors: a metafile at the
// printer's resolution, in the order they were selected, with SVG and PNG beside it
// for programs that take no metafile. The private format is not offered: this copy
// is for other programs only.
void CFrameClipboard::SpecialCopy(CSlateDoc& doc)
{
    const std::vector<CSlateBase*> objects = doc.SelectedContainers();
    const QByteArray emf = MetafileBytes(objects, GetPrinterResolution(), false, QString());
    if (emf.isEmpty()) {
        StatusBar()->showMessage(tr("The picture could not be made; the clipboard was left as it was."), kNoticeTime);
        return;
    }
    auto* data = new QMimeData;
    for (const char* type : {"image/emf", "image/x-emf"})
        data->setData(QString::fromLatin1(type), emf);
    Offer(data, objects, QT_TR_NOOP("Copied as a metafile only: %1."));
}

bool CFrameClipboard::Offer(QMimeData* data, const std::vector<CSlateBase*>& objects, const char* partly)
{
    QString error;
    const bool pictures = AddPictures(*data, objects, &error);
    if (!OfferToClipboard(data)) {
        StatusBar()->showMessage(tr("The clipboard could not be written; nothing was copied."), kNoticeTime);
        return false;
    }
    if (pictures)
        StatusBar()->clearMessage();
    else
        StatusBar()->showMessage(tr(partly).arg(error), kNoticeTime);
    return true;
}
