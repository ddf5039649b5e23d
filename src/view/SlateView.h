#pragma once
// CSlateView: a window on a drawing. It scrolls over the page extent, keeps a back
// buffer of its client area into which the document is painted and XOR feedback is
// drawn, converts between client pixels and document units, and passes its mouse
// and key events, in document units, to its interaction machine.

#include "platform/ActiveView.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <memory>
#include <unordered_map>
#include <vector>

class CSlateDoc;
class CInteraction;
class CSlateBase;

class CSlateView : public QAbstractScrollArea, public CActiveView {
    Q_OBJECT
public:
    explicit CSlateView(CSlateDoc* doc, QWidget* parent = nullptr);
    ~CSlateView() override;

    CSlateDoc* GetDocument() const { return m_pDoc; }

    CPoint GetScrollPosition() const override;
    CDC* BeginXorDC() override;
    void EndXorDC(CDC* dc) override;
    bool SaveXorBackground() override;
    bool RestoreXorBackground() override;
    void DropXorBackground() override;

    CPoint ClientToDoc(CPoint p) const;
    CPoint DocToClientPoint(CPoint p) const;
    // The back buffer as last painted, with any XOR marks on it.
    const QImage& BackBuffer() const { return m_buffer; }

    // The machine this window feeds; commands reach it through here.
    CInteraction& Interaction() const { return *m_pInteraction; }
    // Paints the whole window again from the drawing (F5).
    void Refresh();
    // A key as the machine knows it (VK_*), as if pressed in this window: the
    // Delete command uses it so that it does exactly what the Delete key does.
    void KeyDown(int key, int repeat = 1, int flags = 0);
    // The arrow with no tool armed, else the cross-hair; commands that arm or
    // disarm a tool call this.
    void UpdateCursor();
    // Makes this window the one XOR feedback and new objects go to.
    void Activate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateScrollBars();
    void EnsureBuffer();
    void RenderRect(const QRect& client);
    void OnDocumentUpdate();
    // Selection marks are drawn and erased on the active window only; the others
    // repaint the objects whose selection changed since they last looked.
    CRect SelectionChanges();
    void SetCapture(bool capture);
    void CaptureLost();
    // Pulls the view along while a drag leaves it; (x, y) in document units.
    void EdgeScroll(int x, int y);
    // Repaints what the event changed in every window on the drawing.
    void AfterEvent();

    CSlateDoc* m_pDoc;
    std::unique_ptr<CInteraction> m_pInteraction;
    int m_nListener = 0;
    // Held from a Ctrl + right press until the next left release.
    bool m_bCtrlCapture = false;
    QImage m_buffer;
    bool m_bBufferValid = false;
    std::unique_ptr<CDC> m_pXorDC;
    int m_nXorDepth = 0;
    CPoint m_xorScroll; // the scroll position while a mark context is open
    // The buffer kept by SaveXorBackground, and what marks changed since.
    QImage m_background;
    QRect m_rcSinceBackground;
    QPainter* m_pPaintPainter = nullptr; // set while the buffer is being repainted
    QRect m_rcPaintClip;
    struct SelectionSeen {
        bool bSelected = false;
        std::vector<CSlateBase*> children;
        bool operator==(const SelectionSeen&) const = default;
    };
    std::unordered_map<const CSlateBase*, SelectionSeen> m_selectionSeen;
};
