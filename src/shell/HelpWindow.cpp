/*
 * Finds the manual's index page and shows it in a simple browser window. FindManual walks the
 * folders from ManualFolders and gives back the first readable index page; that path is then
 * handed to CHelpWindow, which keeps it for its Contents button. A folder list set through
 * SetManualFolders is shared by the whole process and replaces the built-in search entirely.
 */
#include "shell/HelpWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {
QStringList g_manualFolders;
const char* const kIndex = "index.html";
} // namespace

QStringList ManualFolders()
{
    if (!g_manualFolders.isEmpty())
        return g_manualFolders;
    QStringList folders;
    const QDir app(QCoreApplication::applicationDirPath());
#ifdef FIGURA_MANUAL_INSTALLED
    // A relative setting is resolved against the program's folder, not the working directory; an
    // absolute one is taken as it is.
    folders << QDir::cleanPath(app.absoluteFilePath(QStringLiteral(FIGURA_MANUAL_INSTALLED)));
#endif
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << QDir(data).absoluteFilePath(QStringLiteral("figura/manual"));
#ifdef FIGURA_MANUAL_SOURCE
    folders << QStringLiteral(FIGURA_MANUAL_SOURCE);
#endif
    folders.removeDuplicates();
    return folders;
}

void SetManualFolders(const QStringList& folders) { g_manualFolders = folders; }

QString FindManual()
{
    for (const QString& folder : ManualFolders()) {
        const QFileInfo index(QDir(folder), QString::fromLatin1(kIndex));
        // A directory of that name or an unreadable file does not end the search; the next folder
        // is tried.
        if (index.isFile() && index.isReadable())
            return QDir::cleanPath(index.absoluteFilePath());
    }
    return {};
}

// Qt::Window makes this a top-level window although it has a parent, which still deletes it.
CHelpWindow::CHelpWindow(const QString& indexPage, QWidget* parent)
    : QWidget(parent, Qt::Window), m_index(indexPage)
{
    setWindowTitle(tr("Figura Help"));
    m_pBrowser = new QTextBrowser(this);
    // Links within the manual stay here; anything else goes to the desktop's browser.
    m_pBrowser->setOpenLinks(true);
    m_pBrowser->setOpenExternalLinks(true);
    m_pBrowser->setSearchPaths({QFileInfo(indexPage).absolutePath()});
    auto* bar = new QToolBar(this);
    QAction* back = bar->addAction(tr("Back"), m_pBrowser, &QTextBrowser::backward);
    QAction* forward = bar->addAction(tr("Forward"), m_pBrowser, &QTextBrowser::forward);
    bar->addAction(tr("Contents"), this, &CHelpWindow::ShowIndex);
    back->setShortcut(QKeySequence::Back);
    forward->setShortcut(QKeySequence::Forward);
    // With no history yet both start greyed; the browser's signals switch them from then on.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(m_pBrowser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_pBrowser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    connect(m_pBrowser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_pBrowser->documentTitle();
        setWindowTitle(title.isEmpty() ? tr("Figura Help") : tr("Figura Help - %1").arg(title));
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_pBrowser, 1);
    resize(820, 760);
    // Comes after the connections, so the first page already sets the window title.
    ShowIndex();
}

void CHelpWindow::ShowIndex() { m_pBrowser->setSource(QUrl::fromLocalFile(m_index)); }
