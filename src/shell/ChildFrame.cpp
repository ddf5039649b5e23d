// The drawing window: the view with a ruler along its top and one along its left.

#include "document/SlateDoc.h"
#include "shell/ChildFrame.h"
#include "shell/RulerBar.h"
#include "view/SlateView.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QScrollBar>

namespace {
constexpr int kHorizontalRulerId = 101;
constexpr int kVerticalRulerId = 102;
} // namespace

CChildFrame::CChildFrame(std::shared_ptr<CSlateDoc> doc, const QString& title, QWidget* parent)
    : QMdiSubWindow(parent), m_doc(std::move(doc))
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto* client = new QWidget(this);
    m_pView = new CSlateView(m_doc.get(), client);
    m_pHRuler = new CRulerBar(CRulerBar::Top, kHorizontalRulerId, client);
    m_pVRuler = new CRulerBar(CRulerBar::Left, kVerticalRulerId, client);
    // The left ruler runs the whole height, the corner included, so its ticks count
    // from below the top ruler; a hidden ruler leaves the layout and takes no room.
    auto* grid = new QGridLayout(client);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_pVRuler, 0, 0, 2, 1);
    grid->addWidget(m_pHRuler, 0, 1);
    grid->addWidget(m_pView, 1, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    connect(m_pView->horizontalScrollBar(), &QScrollBar::valueChanged, m_pHRuler, &CRulerBar::SetScrollPos);
    connect(m_pView->verticalScrollBar(), &QScrollBar::valueChanged, m_pVRuler, &CRulerBar::SetScrollPos);
    setWidget(client);
    setFocusProxy(m_pView);
    ShowRulers(true, true);
    setWindowTitle(title);
    // A change of the drawing (a drag released, a command) changes what the menus and
    // buttons offer: they follow at once instead of at the next idle update, so the
    // screen settles with the change.
    m_nListener = m_doc->AddUpdateListener([this] { emit drawingChanged(); });
}

CChildFrame::~CChildFrame()
{
    m_doc->RemoveUpdateListener(m_nListener);
    // The view goes first: it still refers to the document while it closes.
    delete m_pView;
    if (CSlateDoc::GetActive() == m_doc.get() && m_doc.use_count() == 1)
        CSlateDoc::SetActive(nullptr);
}

void CChildFrame::ShowRulers(bool horizontal, bool vertical)
{
    m_bHRuler = horizontal;
    m_bVRuler = vertical;
    m_pHRuler->SetShown(horizontal);
    m_pVRuler->SetShown(vertical);
    // Thickness follows the flag: 5 mm of screen while shown.
    m_pHRuler->setFixedHeight(m_pHRuler->Thickness());
    m_pVRuler->setFixedWidth(m_pVRuler->Thickness());
    m_pVRuler->SetLeadIn(m_pHRuler->Thickness());
    m_pHRuler->SetScrollPos(m_pView->horizontalScrollBar()->value());
    m_pVRuler->SetScrollPos(m_pView->verticalScrollBar()->value());
    if (QLayout* l = widget() ? widget()->layout() : nullptr)
        l->activate();
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    bool allow = true;
    emit closing(this, &allow);
    if (allow)
        QMdiSubWindow::closeEvent(event);
    else
        event->ignore();
}
