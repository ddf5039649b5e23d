#include "shell/MainFrame.h"

#include "document/SlateDoc.h"
#include "resources/Strings.h"
#include "view/SlateView.h"

#include "platform/DialogHost.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>

CChildFrame::CChildFrame(std::shared_ptr<CSlateDoc> doc, const QString& title, QWidget* parent)
    : QMdiSubWindow(parent), m_doc(std::move(doc))
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_pView = new CSlateView(m_doc.get(), this);
    setWidget(m_pView);
    setWindowTitle(title);
}

CChildFrame::~CChildFrame()
{
    // The view goes first: it still refers to the document while it closes.
    delete m_pView;
    if (CSlateDoc::GetActive() == m_doc.get() && m_doc.use_count() == 1)
        CSlateDoc::SetActive(nullptr);
}

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(LoadString(IDS_MAINFRAME));
    m_pMdi = new QMdiArea(this);
    m_pMdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_pMdi);
    CreateMenus();
    // The idle text comes back whenever a menu prompt goes away.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            statusBar()->showMessage(LoadString(IDS_IDLE_MESSAGE));
    });
    statusBar()->showMessage(LoadString(IDS_IDLE_MESSAGE));
    resize(1024, 768);
}

void CMainFrame::CreateMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QAction* actNew = file->addAction(tr("&New\tCtrl+N"));
    actNew->setShortcut(QKeySequence::New);
    connect(actNew, &QAction::triggered, this, &CMainFrame::OnFileNew);
    file->addSeparator();
    QAction* actExit = file->addAction(tr("E&xit"));
    connect(actExit, &QAction::triggered, qApp, &QApplication::closeAllWindows);
}

CChildFrame* CMainFrame::ActiveChild() const
{
    return qobject_cast<CChildFrame*>(m_pMdi->activeSubWindow());
}

CChildFrame* CMainFrame::AddChild(std::shared_ptr<CSlateDoc> doc, const QString& title)
{
    auto* child = new CChildFrame(doc, title);
    m_pMdi->addSubWindow(child);
    child->showMaximized();
    CSlateDoc::SetActive(doc.get());
    return child;
}

CChildFrame* CMainFrame::OnFileNew()
{
    return AddChild(std::make_shared<CSlateDoc>(), QStringLiteral("Figura%1").arg(++m_nUntitled));
}

CChildFrame* CMainFrame::OpenFile(const QString& path)
{
    auto doc = std::make_shared<CSlateDoc>();
    QString error;
    if (!doc->LoadFile(path, &error)) {
        if (!error.isEmpty())
            ShowMessage(QStringLiteral("Cannot open %1: %2").arg(QDir::toNativeSeparators(path), error));
        return nullptr;
    }
    return AddChild(doc, QFileInfo(path).fileName());
}
