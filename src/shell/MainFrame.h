#pragma once
// The main window with its drawing windows (one child frame per window on a drawing).

#include <QMainWindow>
#include <QMdiSubWindow>

#include <memory>

class QMdiArea;
class CSlateDoc;
class CSlateView;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    CChildFrame(std::shared_ptr<CSlateDoc> doc, const QString& title, QWidget* parent = nullptr);
    ~CChildFrame() override;
    CSlateView* GetView() const { return m_pView; }
    CSlateDoc* GetDocument() const { return m_doc.get(); }

private:
    std::shared_ptr<CSlateDoc> m_doc; // shared by every window on the drawing
    CSlateView* m_pView;
};

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);

    QMdiArea* MdiArea() const { return m_pMdi; }
    CChildFrame* ActiveChild() const;

    // Opens a drawing in a new window; a file that cannot be read is reported and
    // nothing else changes.
    CChildFrame* OpenFile(const QString& path);

public slots:
    CChildFrame* OnFileNew();

private:
    void CreateMenus();
    CChildFrame* AddChild(std::shared_ptr<CSlateDoc> doc, const QString& title);

    QMdiArea* m_pMdi;
    int m_nUntitled = 0;
};
