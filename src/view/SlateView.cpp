#include "view/SlateView.h"

#include "core/ChildContainer.h"
#include "core/SlateBase.h"
#include "core/TypeCodes.h"
#include "document/SlateDoc.h"
#include "interaction/Interaction.h"
#include "platform/BufferImage.h"
#include "platform/Resolution.h"
#include "resources/Cursors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cstring>

namespace {
const QColor kOutsidePage(160, 160, 160);

int EventFlags(Qt::KeyboardModifiers modifiers)
{
    int flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// The machine's key code, or 0 for keys it does not know.
int MachineKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
    }
}

// Moves the pixels of an RGB32 image by (dx, dy); what is uncovered keeps stale pixels.
void ScrollImage(QImage& image, int dx, int dy)
{
    const int w = image.width();
    const int h = image.height();
    const std::size_t bytes = std::size_t(w - std::abs(dx)) * sizeof(QRgb);
    const int srcX = std::max(-dx, 0);
    const int dstX = std::max(dx, 0);
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    auto row = [&](int y) { return reinterpret_cast<QRgb*>(bits + y * stride); };
    // Rows are copied in the order that never reads a row already overwritten.
    if (dy > 0) {
        for (int y = h - 1; y >= dy; --y)
            std::memmove(row(y) + dstX, row(y - dy) + srcX, bytes);
    } else {
        for (int y = 0; y < h + dy; ++y)
            std::memmove(row(y) + dstX, row(y - dy) + srcX, bytes);
    }
}
} // namespace

CSlateView::CSlateView(CSlateDoc* doc, QWidget* parent)
    : QAbstractScrollArea(parent), m_pDoc(doc), m_pInteraction(std::make_unique<CInteraction>(*doc))
{
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
    m_pInteraction->SetCaptureHandler([this](bool capture) { SetCapture(capture); });
    m_nListener = m_pDoc->AddUpdateListener([this] { OnDocumentUpdate(); });
    UpdateScrollBars();
    UpdateCursor();
}

CSlateView::~CSlateView()
{
    m_pInteraction->SetCaptureHandler(nullptr);
    if (QWidget::mouseGrabber() == viewport())
        viewport()->releaseMouse();
    if (GetActiveView() == this)
        SetActiveView(nullptr);
    m_pDoc->RemoveUpdateListener(m_nListener);
}

CPoint CSlateView::GetScrollPosition() const
{
    // Every outline of a drag asks; the scroll bars answer through several calls.
    if (m_nXorDepth > 0)
        return m_xorScroll;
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
        m_buffer = AllocateBufferImage(viewport()->size());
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
    // Painted afresh, the buffer no longer matches a kept copy plus the marks since.
    DropXorBackground();
    const CPoint scroll = GetScrollPosition();
    const CRect area(client.left() + scroll.x, client.top() + scroll.y, client.right() + 1 + scroll.x,
                     client.bottom() + 1 + scroll.y);
    QPainter p(&m_buffer);
    p.setClipRect(client);
    p.fillRect(client, kOutsidePage);
    const QRect page(-scroll.x, -scroll.y, GetPageWidth(), GetPageHeight());
    p.fillRect(page.intersected(client), Qt::white);
    // Marks drawn while painting (trackers, selected children) go through this
    // painter, clipped to what is being repainted, so they are never inverted twice.
    QPainter* outerPainter = m_pPaintPainter;
    const QRect outerClip = m_rcPaintClip;
    m_pPaintPainter = &p;
    m_rcPaintClip = client;
    CActiveView* active = GetActiveView();
    SetActiveView(this);
    {
        CDC dc(&p, GetDrawingResolution());
        dc.SetViewportOrg(-scroll.x, -scroll.y);
        for (CSlateBase* obj : m_pDoc->GetObjects()) {
            // Everything an object paints, marks included, lies in its invalid
            // rectangle: one outside the repainted area has nothing to add.
            if (!obj->GetInvalidRect().Intersects(area))
                continue;
            obj->Draw(&dc);
            if (obj->IsSelected())
                obj->DrawTracker();
        }
    }
    SetActiveView(active);
    m_pPaintPainter = outerPainter;
    m_rcPaintClip = outerClip;
}

CDC* CSlateView::BeginXorDC()
{
    // The first mark before the first paint paints the buffer first (its own marks
    // go through the paint painter); the context below is then the only painter.
    if (m_nXorDepth == 0 && !m_pPaintPainter && m_buffer.isNull())
        EnsureBuffer();
    // Nested requests share one context, so one painter is open on the buffer.
    if (m_nXorDepth == 0)
        m_xorScroll = CPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    if (m_nXorDepth++ == 0) {
        if (m_pPaintPainter) {
            m_pPaintPainter->save();
            m_pPaintPainter->resetTransform();
            m_pPaintPainter->setClipRect(m_rcPaintClip);
            m_pXorDC = std::make_unique<CDC>(m_pPaintPainter, GetDrawingResolution());
        } else {
            m_pXorDC = std::make_unique<CDC>(&m_buffer, GetDrawingResolution());
            // Only what the marks touched goes to the screen.
            m_pXorDC->TrackBounds(true);
        }
        // Marks are drawn in client units; their hatching starts at the page's corner.
        m_pXorDC->SetBrushOrg(-m_xorScroll.x, -m_xorScroll.y);
    }
    return m_pXorDC.get();
}

void CSlateView::EndXorDC(CDC*)
{
    if (--m_nXorDepth == 0) {
        const QRect touched = m_pXorDC->TakeBounds();
        m_pXorDC.reset();
        if (!m_background.isNull())
            m_rcSinceBackground |= touched;
        if (m_pPaintPainter)
            m_pPaintPainter->restore();
        else if (!touched.isEmpty())
            viewport()->update(touched & m_buffer.rect());
    }
}

bool CSlateView::SaveXorBackground()
{
    DropXorBackground();
    if (m_nXorDepth > 0 || m_pPaintPainter || m_buffer.isNull() || !m_bBufferValid)
        return false;
    m_background = CopyBufferImage(m_buffer);
    return true;
}

bool CSlateView::RestoreXorBackground()
{
    if (m_background.isNull() || m_nXorDepth > 0 || m_background.size() != m_buffer.size())
        return false;
    const QRect r = m_rcSinceBackground & m_buffer.rect();
    m_rcSinceBackground = QRect();
    if (r.isEmpty())
        return true;
    const qsizetype bytes = qsizetype(r.width()) * 4;
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(m_buffer.scanLine(y) + qsizetype(r.left()) * 4, m_background.constScanLine(y) + qsizetype(r.left()) * 4,
                    std::size_t(bytes));
    viewport()->update(r);
    return true;
}

void CSlateView::DropXorBackground()
{
    m_background = QImage();
    m_rcSinceBackground = QRect();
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
    DropXorBackground();
    UpdateScrollBars();
    m_bBufferValid = false;
}

void CSlateView::scrollContentsBy(int dx, int dy)
{
    m_xorScroll = CPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    DropXorBackground();
    const int w = m_buffer.width();
    const int h = m_buffer.height();
    // The part still on screen moves with the scroll; only the strips it uncovers
    // are painted again.
    if (!m_bBufferValid || m_nXorDepth > 0 || m_buffer.size() != viewport()->size() || std::abs(dx) >= w ||
        std::abs(dy) >= h) {
        m_bBufferValid = false;
    } else {
        ScrollImage(m_buffer, dx, dy);
        if (dx > 0)
            RenderRect(QRect(0, 0, dx, h));
        else if (dx < 0)
            RenderRect(QRect(w + dx, 0, -dx, h));
        if (dy > 0)
            RenderRect(QRect(0, 0, w, dy));
        else if (dy < 0)
            RenderRect(QRect(0, h + dy, w, -dy));
    }
    viewport()->update();
}

void CSlateView::Refresh()
{
    m_bBufferValid = false;
    viewport()->update();
}

void CSlateView::Activate()
{
    SetActiveView(this);
    CSlateDoc::SetActive(m_pDoc);
}

void CSlateView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    Activate();
    UpdateCursor();
}

void CSlateView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    CaptureLost();
}

void CSlateView::hideEvent(QHideEvent* event)
{
    CaptureLost();
    QAbstractScrollArea::hideEvent(event);
}

void CSlateView::SetCapture(bool capture)
{
    if (capture) {
        if (viewport()->isVisible())
            viewport()->grabMouse();
    } else if (QWidget::mouseGrabber() == viewport()) {
        viewport()->releaseMouse();
    }
}

void CSlateView::CaptureLost()
{
    m_bCtrlCapture = false;
    if (m_pInteraction->HasCapture()) {
        // The gesture ends where it was; the machine releases the grab itself.
        m_pInteraction->OnCaptureLost();
        AfterEvent();
    }
    SetCapture(false);
}

void CSlateView::AfterEvent()
{
    // While a gesture holds the capture the repaint area grows until the release:
    // repainting in between would wipe the XOR outlines the next move erases.
    if (!m_pInteraction->HasCapture()) {
        m_pDoc->UpdateAllViews();
        m_pDoc->ClearDirtyRect();
    }
    UpdateCursor();
}

void CSlateView::UpdateCursor()
{
    if (m_pDoc->m_nTool == -1) {
        if (viewport()->cursor().shape() != Qt::ArrowCursor)
            viewport()->setCursor(Qt::ArrowCursor);
    } else if (viewport()->cursor().shape() != Qt::BitmapCursor) {
        viewport()->setCursor(CrossHairCursor());
    }
}

void CSlateView::mousePressEvent(QMouseEvent* event)
{
    Activate();
    const CPoint d = ClientToDoc(CPoint(event->position().toPoint().x(), event->position().toPoint().y()));
    const int flags = EventFlags(event->modifiers());
    if (event->button() == Qt::LeftButton) {
        m_bCtrlCapture = false;
        m_pInteraction->OnButtonDown(flags, d.x, d.y);
    } else if (event->button() == Qt::RightButton) {
        m_pInteraction->OnRightButtonDown(flags, d.x, d.y);
        // Ctrl + right keeps the mouse until the next left release, so the view
        // can be pulled along by moving outside it.
        if ((event->modifiers() & Qt::ControlModifier) && !m_bCtrlCapture) {
            m_bCtrlCapture = true;
            SetCapture(true);
        }
    }
    event->accept();
    AfterEvent();
}

void CSlateView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const CPoint p(event->position().toPoint().x(), event->position().toPoint().y());
        const CPoint d = ClientToDoc(p);
        m_pInteraction->OnButtonUp(EventFlags(event->modifiers()), d.x, d.y);
        // The Ctrl capture ends with the left release even when no gesture took it.
        if (!m_pInteraction->HasCapture())
            SetCapture(false);
    }
    event->accept();
    AfterEvent();
}

void CSlateView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this instead of the second press: it only marks the release that
    // follows as consumed and must not act as a press.
    if (event->button() == Qt::LeftButton) {
        Activate();
        const CPoint p(event->position().toPoint().x(), event->position().toPoint().y());
        const CPoint d = ClientToDoc(p);
        m_pInteraction->OnDoubleClick(EventFlags(event->modifiers()), d.x, d.y);
    }
    event->accept();
    AfterEvent();
}

void CSlateView::mouseMoveEvent(QMouseEvent* event)
{
    const CPoint p(event->position().toPoint().x(), event->position().toPoint().y());
    // The machine gets the point under the pointer before the view moved.
    const CPoint d = ClientToDoc(p);
    if (event->buttons() != Qt::NoButton || m_bCtrlCapture)
        EdgeScroll(d.x, d.y);
    m_pInteraction->OnMouseMove(EventFlags(event->modifiers()), d.x, d.y);
    event->accept();
    AfterEvent();
}

void CSlateView::EdgeScroll(int x, int y)
{
    const CPoint s = GetScrollPosition();
    const int w = viewport()->width();
    const int h = viewport()->height();
    int nx = s.x;
    if (x > s.x + w) {
        nx = x - w;
        if (x - w > 0)
            ++nx; // one unit inside the right edge
        nx = std::min(nx, GetPageWidth() - w);
    } else if (x < s.x) {
        nx = x - 1;
    }
    nx = std::max(nx, 0);
    int ny = s.y;
    if (y > s.y + h)
        ny = std::min(y - h, GetPageHeight() - h);
    else if (y < s.y)
        ny = y;
    ny = std::max(ny, 0);
    if (nx != s.x)
        horizontalScrollBar()->setValue(nx);
    if (ny != s.y)
        verticalScrollBar()->setValue(ny);
}

void CSlateView::KeyDown(int key, int repeat, int flags)
{
    Activate();
    m_pInteraction->OnKeyDown(key, repeat, flags);
    AfterEvent();
}

void CSlateView::keyPressEvent(QKeyEvent* event)
{
    const int key = MachineKey(event->key());
    if (key == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Escape reaches the machine as a key; the machine treats it as a right press
    // at the window's top-left corner.
    KeyDown(key, std::max(1, event->count()), EventFlags(event->modifiers()));
    event->accept();
}

CRect CSlateView::SelectionChanges()
{
    const bool active = GetActiveView() == this;
    CRect changed;
    std::unordered_map<const CSlateBase*, SelectionSeen> seen;
    for (CSlateBase* obj : m_pDoc->GetObjects()) {
        SelectionSeen now;
        now.bSelected = obj->IsSelected();
        if (obj->IsContainer())
            if (auto* c = dynamic_cast<CChildContainer*>(obj))
                now.children = c->GetSelectedChildren();
        // Old entries are compared by address only: an object gone from the drawing
        // was repainted by the edit that removed it.
        const auto was = m_selectionSeen.find(obj);
        const bool changedHere = was == m_selectionSeen.end() ? now.bSelected || !now.children.empty()
                                                               : !(was->second == now);
        if (changedHere && !active)
            changed = changed.IsEmpty() ? obj->GetInvalidRect() : changed.United(obj->GetInvalidRect());
        if (now.bSelected || !now.children.empty())
            seen.emplace(obj, std::move(now));
    }
    m_selectionSeen = std::move(seen);
    return changed;
}

void CSlateView::OnDocumentUpdate()
{
    UpdateCursor();
    CRect dirty = m_pDoc->GetDirtyRect();
    const CRect marks = SelectionChanges();
    if (!marks.IsEmpty())
        dirty = dirty.IsEmpty() ? marks : dirty.United(marks);
    if (dirty.IsEmpty())
        return;
    // The repaint area is in document units; each window places it by its own scroll.
    const CPoint s = GetScrollPosition();
    const QRect client(dirty.left - s.x, dirty.top - s.y, dirty.Width(), dirty.Height());
    RenderRect(client.intersected(m_buffer.rect()));
    viewport()->update(client);
}
