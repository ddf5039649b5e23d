// The main window's drawings: windows on them, opening, saving, closing, recent
// files and files dropped on the window.

#include "document/SlateDoc.h"
#include "platform/DialogHost.h"
#include "platform/Progress.h"
#include "shell/MainFrame.h"
#include "shell/ShellIds.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QStatusBar>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QUrl>

namespace {

// The bar a long open shows: it comes up once the load has run for `delay` ms,
// keeps the window painted while the drawing is read, and its Cancel stops the
// load. It blocks the main window's input while it is up.
class COpenProgress : public CProgress {
public:
    COpenProgress(QWidget* parent, QString label, int delay) : m_pParent(parent), m_label(std::move(label)), m_nDelay(delay)
    {
        // The delay counts from construction, so the object has to be made right before the load
        // starts.
        m_clock.start();
    }

    // Returns true to let the load go on and false once Cancel was pressed. Before the delay is
    // over there is no dialog, so a short load shows nothing and cannot be cancelled.
    bool Advance(std::uint64_t done, std::uint64_t total) override
    {
        if (!m_dialog) {
            if (m_clock.elapsed() < m_nDelay)
                return true;
            m_dialog = std::make_unique<QProgressDialog>(m_label, QStringLiteral("Cancel"), 0, kSteps, m_pParent);
            m_dialog->setWindowModality(Qt::WindowModal);
            // The delay was already waited for above, so the dialog must not add its own. Auto
            // reset and auto close are off so that reaching the last step does not hide it while
            // the load is still running.
            m_dialog->setMinimumDuration(0);
            m_dialog->setAutoReset(false);
            m_dialog->setAutoClose(false);
            m_dialog->show();
            m_sinceEvents.start();
            QCoreApplication::processEvents();
        }
        // Scales to 0..1000: 300 of 1200 bytes gives step 250. Capping `done` at `total` keeps the
        // step within the range, and a total of zero stays at 0 instead of dividing by it.
        const int step = total == 0 ? 0 : int(std::min<std::uint64_t>(done, total) * kSteps / total);
        if (step != m_dialog->value())
            m_dialog->setValue(step);
        // Events are also handled when the step has not changed, so in a very large file Cancel
        // still reacts; the 30 ms spacing keeps this from slowing the load.
        if (m_sinceEvents.elapsed() >= kEventsEvery) {
            QCoreApplication::processEvents();
            m_sinceEvents.restart();
        }
        return !m_dialog->wasCanceled();
    }

private:
    static constexpr int kSteps = 1000;
    static constexpr int kEventsEvery = 30; // ms

    QWidget* m_pParent;
    QString m_label;
    int m_nDelay;
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceEvents;
    // Null until the delay has passed; m_sinceEvents runs only from then on. Destroying the
    // progress object takes the dialog off the screen.
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace

// One drawing may be shown in several windows; ConfirmClose uses the count to ask only for the
// last of them.
int CMainFrame::WindowsOn(const CSlateDoc* doc) const
{
    int n = 0;
    for (QMdiSubWindow* w : m_pMdi->subWindowList())
        if (auto* c = qobject_cast<CChildFrame*>(w); c && c->GetDocument() == doc)
            ++n;
    return n;
}

QString CMainFrame::TitleFor(const CSlateDoc* doc) const
{
    return doc->m_strPathName.isEmpty() ? doc->m_strTitle : QFileInfo(doc->m_strPathName).fileName();
}

CChildFrame* CMainFrame::AddChild(std::shared_ptr<CSlateDoc> doc, const QString& title)
{
    auto* child = new CChildFrame(doc, title);
    // The answer travels back through `allow`, so the slot has to run while the signal is being
    // emitted; a queued connection would answer too late.
    connect(child, &CChildFrame::closing, this, [this](CChildFrame* frame, bool* allow) {
        *allow = ConfirmClose(frame);
    });
    connect(child, &CChildFrame::drawingChanged, this, &CMainFrame::UpdateCommandUISoon);
    m_pMdi->addSubWindow(child);
    child->showMaximized();
    CSlateDoc::SetActive(doc.get());
    ShowMenuFor(true);
    return child;
}

CChildFrame* CMainFrame::OnFileNew()
{
    auto doc = std::make_shared<CSlateDoc>();
    // No path is set here, only a title, and that is what makes SaveDocument ask for a name at the
    // first save.
    doc->m_strTitle = QStringLiteral("Figura%1").arg(++m_nUntitled);
    return AddChild(doc, doc->m_strTitle);
}

CChildFrame* CMainFrame::OpenFile(const QString& path)
{
    // A drawing already open comes to the front instead of opening twice.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // Canonical paths make a link or a relative path match the file it leads to. A missing file
    // has an empty one, and so has a drawing never saved; without the isEmpty test the two would
    // be taken for the same file.
    for (QMdiSubWindow* w : m_pMdi->subWindowList())
        if (auto* c = qobject_cast<CChildFrame*>(w);
            c && !canonical.isEmpty() && QFileInfo(c->GetDocument()->m_strPathName).canonicalFilePath() == canonical) {
            m_pMdi->setActiveSubWindow(c);
            return c;
        }
    auto doc = std::make_shared<CSlateDoc>();
    QString error;
    bool loaded = false;
    {
        // The block ends the progress dialog before a message or the new window appears.
        COpenProgress progress(this, QStringLiteral("Opening %1...").arg(QFileInfo(path).fileName()), m_nOpenProgressDelay);
        loaded = doc->LoadFile(path, &error, &progress);
    }
    if (!loaded) {
        // A load that fails without an error text ends quietly; the caller still gets null.
        if (!error.isEmpty())
            ShowMessage(QStringLiteral("Cannot open %1: %2").arg(QDir::toNativeSeparators(path), error));
        return nullptr;
    }
    // The absolute path keeps later saves independent of the working directory. It must be set
    // before TitleFor, which takes the window's title from it.
    doc->m_strPathName = QFileInfo(path).absoluteFilePath();
    AddRecentFile(doc->m_strPathName);
    CChildFrame* child = AddChild(doc, TitleFor(doc.get()));
    if (const QString notice = doc->UnusableExpressionNotice(); !notice.isEmpty())
        statusBar()->showMessage(notice);
    return child;
}

// False means not saved, whether the name dialog was cancelled or writing failed; ConfirmClose
// then keeps the window open.
bool CMainFrame::SaveDocument(CSlateDoc* doc, bool bAskName)
{
    QString path = doc->m_strPathName;
    if (bAskName || path.isEmpty()) {
        path = GetDialogHost().GetFileName(false, QString::fromLatin1(kFigFilter), TitleFor(doc) + ".FIR");
        if (path.isEmpty())
            return false;
        // Only a name without any suffix is completed: "plan" becomes "plan.FIR", while "plan.v2"
        // stays as typed.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".FIR");
    }
    QString error;
    if (!SaveTo(doc, path, &error)) {
        ShowMessage(error);
        return false;
    }
    return true;
}

bool CMainFrame::SaveTo(CSlateDoc* doc, const QString& path, QString* error)
{
    // Path, recent files and titles change only after a successful save, so a failed Save As
    // leaves the drawing under its old name.
    if (!doc->SaveFile(path, error))
        return false;
    doc->m_strPathName = QFileInfo(path).absoluteFilePath();
    AddRecentFile(doc->m_strPathName);
    for (QMdiSubWindow* w : m_pMdi->subWindowList())
        if (auto* c = qobject_cast<CChildFrame*>(w); c && c->GetDocument() == doc)
            c->setWindowTitle(TitleFor(doc));
    return true;
}

bool CMainFrame::ConfirmClose(CChildFrame* frame)
{
    CSlateDoc* doc = frame->GetDocument();
    // While another window shows the drawing, closing this one loses nothing. The closing frame is
    // still in the list and counts itself, hence more than 1.
    if (WindowsOn(doc) > 1 || !doc->IsModified())
        return true;
    switch (ShowMessage(QStringLiteral("Save changes to %1?").arg(TitleFor(doc)), MB_YESNOCANCEL)) {
    case IDYES: return SaveDocument(doc, false);
    case IDNO: return true;
    default: return false;
    }
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    // Files open one after another; one that cannot be opened does not stop the rest, and links
    // that are not local files are skipped.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            OpenFile(url.toLocalFile());
    event->acceptProposedAction();
}

QStringList CMainFrame::RecentFiles() const
{
    QSettings settings;
    QStringList files;
    for (int i = 1; i <= 4; ++i) {
        const QString f = settings.value(QStringLiteral("Orvalen/Recent File List/File%1").arg(i)).toString();
        // Empty slots are skipped, so a gap closes up: File1 "a", File2 empty, File3 "b" gives
        // "a", "b".
        if (!f.isEmpty())
            files << f;
    }
    return files;
}

void CMainFrame::AddRecentFile(const QString& path)
{
    QStringList files = RecentFiles();
    // Moves a known path to the front instead of listing it twice: a, b, c, d with c added gives
    // c, a, b, d; a new e gives e, a, b, c. Paths are compared as text, so callers pass absolute
    // ones.
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > 4)
        files.removeLast();
    QSettings settings;
    // All four slots are written, the spare ones as empty strings, so no older entry survives
    // behind a shorter list.
    for (int i = 0; i < 4; ++i)
        settings.setValue(QStringLiteral("Orvalen/Recent File List/File%1").arg(i + 1), i < files.size() ? files[i] : QString());
    UpdateRecentMenu();
}

void CMainFrame::UpdateRecentMenu()
{
    const QStringList files = RecentFiles();
    for (QMenu* menu : {m_pRecentNoDoc, m_pRecentDoc}) {
        if (!menu)
            continue;
        menu->clear();
        for (int i = 0; i < files.size(); ++i) {
            QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(files[i])));
            // Captured by value, because `files` is gone by the time the action is triggered.
            const QString path = files[i];
            connect(a, &QAction::triggered, this, [this, path] { OpenFile(path); });
        }
        menu->setEnabled(!files.isEmpty());
    }
}
