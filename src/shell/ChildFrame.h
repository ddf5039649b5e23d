#pragma once
// A window on a drawing: its view, with a ruler along the top and one along the left.

#include <QMdiSubWindow>

#include <memory>

class CRulerBar;
class CSlateDoc;
class CSlateView;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    CChildFrame(std::shared_ptr<CSlateDoc> doc, const QString& title, QWidget* parent = nullptr);
    ~CChildFrame() override;
    CSlateView* GetView() const { return m_pView; }
    CSlateDoc* GetDocument() const { return m_doc.get(); }
    const std::shared_ptr<CSlateDoc>& SharedDocument() const { return m_doc; }

    // The rulers along the top (101) and the left (102); both shown at creation.
    CRulerBar* HorizontalRuler() const { return m_pHRuler; }
    CRulerBar* VerticalRuler() const { return m_pVRuler; }
    bool IsHRulerShown() const { return m_bHRuler; }
    bool IsVRulerShown() const { return m_bVRuler; }
    // A hidden ruler takes no room; the view gets it.
    void ShowRulers(bool horizontal, bool vertical);

signals:
    // The drawing changed (a drag released, a command), and with it perhaps what the
    // menus and buttons offer.
    void drawingChanged();
    // Asked before the window closes; the handler sets `allow` false to keep it.
    void closing(CChildFrame* frame, bool* allow);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::shared_ptr<CSlateDoc> m_doc; // shared by every window on the drawing
    CSlateView* m_pView;
    CRulerBar* m_pHRuler;
    CRulerBar* m_pVRuler;
    bool m_bHRuler = true;
    bool m_bVRuler = true;
    int m_nListener = 0;
};
