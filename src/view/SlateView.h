#pragma once
// CSlateView: a window on a drawing. It scrolls over the page extent, keeps a back
// buffer of its client area into which the document is painted and XOR feedback is
// drawn, and converts between client pixels and document units.

#include "platform/ActiveView.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <memory>

class CSlateDoc;

class CSlateView : public QAbstractScrollArea, public CActiveView {
    Q_OBJECT
public:
    explicit CSlateView(CSlateDoc* doc, QWidget* parent = nullptr);
    ~CSlateView() override;

    CSlateDoc* GetDocument() const { return m_pDoc; }

    CPoint GetScrollPosition() const override;
    CDC* BeginXorDC() override;
    void EndXorDC(CDC* dc) override;

    CPoint ClientToDoc(CPoint p) const;
    CPoint DocToClientPoint(CPoint p) const;
    // The back buffer as last painted, with any XOR marks on it.
    const QImage& BackBuffer() const { return m_buffer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void UpdateScrollBars();
    void EnsureBuffer();
    void RenderRect(const QRect& client);
    void OnDocumentUpdate();

    CSlateDoc* m_pDoc;
    int m_nListener = 0;
    QImage m_buffer;
    bool m_bBufferValid = false;
    std::unique_ptr<CDC> m_pXorDC;
    int m_nXorDepth = 0;
    QPainter* m_pPaintPainter = nullptr; // set while the buffer is being repainted
    QRect m_rcPaintClip;
};
