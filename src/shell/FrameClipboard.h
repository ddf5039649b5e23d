#pragma once
// Cut, Copy, Paste and Special Copy of the main window.

#include <QCoreApplication>

class CChildFrame;
class CFrameSite;
class CSlateDoc;
class QStatusBar;

class CFrameClipboard {
    Q_DECLARE_TR_FUNCTIONS(CFrameClipboard)

public:
    explicit CFrameClipboard(CFrameSite& site) : m_site(site) {}

    static bool IsCommand(int id);
    // The older keys beside the ones the menu shows.
    void AddShortcuts();
    bool IsEnabled(CSlateDoc* doc, int id) const;
    void Run(CChildFrame* child, int id);

private:
    // Special Copy: a picture of the selected containers for other programs.
    void SpecialCopy(CSlateDoc& doc);
    // Where failures are told.
    QStatusBar* StatusBar() const;

    CFrameSite& m_site;
};
