#include "view/SlateView.h"

#include "core/SlateBase.h"
#include "document/SlateDoc.h"
#include "platform/Resolution.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace {
const QColor kOutsidePage(160, 160, 160);
}

CSlateView::CSlateView(CSlateDoc* doc, QWidget* parent) : QAbstractScrollArea(parent), m_pDoc(doc)
{
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
    m_nListener = m_pDoc->AddUpdateListener([this] { OnDocumentUpdate(); });
    UpdateScrollBars();
}

CSlateView::~CSlateView()
{
    if (GetActiveView() == this)
        SetActiveView(nullptr);
    m_pDoc->RemoveUpdateListener(m_nListener);
}

CPoint CSlateView::GetScrollPosition() const
{
    return CPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

CPoint CSlateView::ClientToDoc(CPoint p) const
{
    const CPoint s = GetScrollPosition();
    return CPoint(p.x + s.x, p.y + s.y);
}

CPoint CSlateView::DocToClientPoint(CPoint p) const
{
    const CPoint s = GetScrollPosition();
    return CPoint(p.x - s.x, p.y - s.y);
}

void CSlateView::UpdateScrollBars()
{
    const QSize client = viewport()->size();
    horizontalScrollBar()->setPageStep(client.width());
    verticalScrollBar()->setPageStep(client.height());
    horizontalScrollBar()->setRange(0, std::max(0, GetPageWidth() - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, GetPageHeight() - client.height()));
}

void CSlateView::EnsureBuffer()
{
    if (m_buffer.size() != viewport()->size()) {
        m_buffer = QImage(viewport()->size(), QImage::Format_RGB32);
        m_bBufferValid = false;
    }
    if (!m_bBufferValid) {
        RenderRect(m_buffer.rect());
        m_bBufferValid = true;
    }
}

void CSlateView::RenderRect(const QRect& client)
{
    if (m_buffer.isNull() || client.isEmpty())
        return;
    const CPoint scroll = GetScrollPosition();
    QPainter p(&m_buffer);
    p.setClipRect(client);
    p.fillRect(client, kOutsidePage);
    const QRect page(-scroll.x, -scroll.y, GetPageWidth(), GetPageHeight());
    p.fillRect(page.intersected(client), Qt::white);
    // Marks drawn while painting (trackers, selected children) go through this
    // painter, clipped to what is being repainted, so they are never inverted twice.
    m_pPaintPainter = &p;
    m_rcPaintClip = client;
    CActiveView* active = GetActiveView();
    SetActiveView(this);
    {
        CDC dc(&p, GetDrawingResolution());
        dc.SetViewportOrg(-scroll.x, -scroll.y);
        for (CSlateBase* obj : m_pDoc->GetObjects()) {
            obj->Draw(&dc);
            if (obj->IsSelected())
                obj->DrawTracker();
        }
    }
    SetActiveView(active);
    m_pPaintPainter = nullptr;
}

CDC* CSlateView::BeginXorDC()
{
    // Nested requests share one context, so one painter is open on the buffer.
    if (m_nXorDepth++ == 0) {
        if (m_pPaintPainter) {
            m_pPaintPainter->save();
            m_pPaintPainter->resetTransform();
            m_pPaintPainter->setClipRect(m_rcPaintClip);
            m_pXorDC = std::make_unique<CDC>(m_pPaintPainter, GetDrawingResolution());
        } else {
            if (m_buffer.isNull())
                EnsureBuffer();
            m_pXorDC = std::make_unique<CDC>(&m_buffer, GetDrawingResolution());
        }
    }
    return m_pXorDC.get();
}

void CSlateView::EndXorDC(CDC*)
{
    if (--m_nXorDepth == 0) {
        m_pXorDC.reset();
        if (m_pPaintPainter)
            m_pPaintPainter->restore();
        else
            viewport()->update();
    }
}

void CSlateView::paintEvent(QPaintEvent* event)
{
    EnsureBuffer();
    QPainter p(viewport());
    p.drawImage(event->rect(), m_buffer, event->rect());
}

void CSlateView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    m_bBufferValid = false;
}

void CSlateView::scrollContentsBy(int, int)
{
    m_bBufferValid = false;
    viewport()->update();
}

void CSlateView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    SetActiveView(this);
    CSlateDoc::SetActive(m_pDoc);
}

void CSlateView::OnDocumentUpdate()
{
    const CRect dirty = m_pDoc->GetDirtyRect();
    if (dirty.IsEmpty())
        return;
    const CPoint s = GetScrollPosition();
    const QRect client(dirty.left - s.x, dirty.top - s.y, dirty.Width(), dirty.Height());
    RenderRect(client.intersected(m_buffer.rect()));
    viewport()->update(client);
}
