#pragma once
// The main window with its drawing windows (one child frame per window on a drawing),
// the two menus, the four toolbars, the status bar and the file commands.

#include "shell/ChildFrame.h"
#include "shell/FrameBars.h"
#include "shell/FrameClipboard.h"
#include "shell/FrameSite.h"

#include <QMainWindow>

#include <map>
#include <memory>
#include <vector>

class QAction;
class QKeySequence;
class QMdiArea;
class QMenu;
class QPrinter;
class QTimer;
class QToolBar;
class CHelpWindow;
class CSlateDoc;

class CMainFrame : public QMainWindow, private CFrameSite {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    QMdiArea* MdiArea() const { return m_pMdi; }
    CChildFrame* ActiveChild() const;

    // Opens a drawing in a new window; a file that cannot be read is reported and
    // nothing else changes. A load that takes longer than the progress delay shows
    // a progress bar; cancelling it opens nothing and says nothing.
    CChildFrame* OpenFile(const QString& path);
    void SetOpenProgressDelay(int ms) { m_nOpenProgressDelay = ms; }
    // The action of a command id, for tests and the toolbars.
    QAction* Action(int id) const;
    // The command whose menu shortcut is `key`, or 0.
    int CommandForKey(const QKeySequence& key) const;
    // Runs a command as the menu does; false when it is disabled.
    bool RunCommand(int id);
    // Keeps enabling and check marks current (also run on a short timer).
    void UpdateCommandUI();
    // The same once the events now waiting are handled; several requests make one.
    void UpdateCommandUISoon();
    QStringList RecentFiles() const;
    // Saves the drawing under `path` and names its windows after it; on failure
    // `error` is the message saying why (naming the file), and nothing changes: not
    // the file on disk, the drawing's name nor its modified flag.
    bool SaveTo(CSlateDoc* doc, const QString& path, QString* error);

    // The toolbar the View menu command `showId` shows or hides.
    QToolBar* Toolbar(int showId) const { return m_bars.Toolbar(showId); }
    // Whether a bar layout saved by an earlier run was restored.
    bool HasSavedLayout() const { return m_bLayoutRestored; }
    // A first start: most of `available`, centred, with the toolbars on as many rows
    // as they need to show every button.
    void FitToScreen(const QRect& available) { m_bars.FitToScreen(available); }

    // Full screen: rulers, toolbars and status bar go away and come back as they were.
    bool IsFullScreen() const { return m_bars.IsFullScreen(); }
    void SetFullScreen(bool on) { m_bars.SetFullScreen(on); }

    // The user manual in its own window; null until help was asked for.
    CHelpWindow* HelpWindow() const { return m_bars.HelpWindow(); }

    // The printer that Print, Print Preview and Print Setup use; set up once and
    // kept, so Print Setup's choices hold for later prints.
    QPrinter& Printer();

public slots:
    CChildFrame* OnFileNew();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // What the bars and the clipboard commands ask of the frame.
    QMainWindow& Window() override { return *this; }
    QAction* CommandAction(int id, const QString& text) override { return MakeAction(id, text); }
    QAction* FindCommandAction(int id) const override { return Action(id); }
    CChildFrame* FrontChild() const override { return ActiveChild(); }
    void CommandStatesChanged() override { UpdateCommandUI(); }

    // Print (with the print dialog), Print Preview, Print Setup, Save as EMF
    // (FrameOutput.cpp); failures are reported in a message box.
    void PrintDocument(CSlateDoc* doc);
    void PreviewDocument(CSlateDoc* doc);
    void PrintSetup();
    void SaveAsMetafile(CSlateDoc* doc);
    QAction* MakeAction(int id, const QString& text, const QKeySequence& key = {});
    void BuildMenus();
    void ShowMenuFor(bool bDrawingOpen);
    CChildFrame* AddChild(std::shared_ptr<CSlateDoc> doc, const QString& title);
    bool IsShellCommand(int id) const;
    bool ShellEnabled(int id) const;
    bool ShellChecked(int id) const;
    void RunShellCommand(int id);
    bool SaveDocument(CSlateDoc* doc, bool bAskName);
    // Asks to save a modified drawing when its last window closes; false cancels.
    bool ConfirmClose(CChildFrame* frame);
    void AddRecentFile(const QString& path);
    void UpdateRecentMenu();
    int WindowsOn(const CSlateDoc* doc) const;
    QString TitleFor(const CSlateDoc* doc) const;

    QMdiArea* m_pMdi;
    std::vector<QMenu*> m_menusNoDoc; // menu 128: no drawing open
    std::vector<QMenu*> m_menusDoc;   // menu 129
    int m_nMenuShown = -1;
    QMenu* m_pRecentNoDoc = nullptr;
    QMenu* m_pRecentDoc = nullptr;
    std::map<int, QAction*> m_actions;
    QTimer* m_pIdle;
    QTimer* m_pSoon;
    int m_nUntitled = 0;
    int m_nOpenProgressDelay = 500;
    bool m_bLayoutRestored = false;
    std::unique_ptr<QPrinter> m_pPrinter;
    // The toolbars, full screen and the manual (FrameBars.cpp); Cut, Copy and Paste
    // (FrameClipboard.cpp).
    CFrameBars m_bars{*this};
    CFrameClipboard m_clipboard{*this};
};
