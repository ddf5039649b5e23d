#pragma once
// Cut, Copy, Paste and Special Copy of the main window.

#include <QCoreApplication>

#include <vector>

class CChildFrame;
class CFrameSite;
class CSlateBase;
class CSlateDoc;
class QMimeData;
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
    // Puts `data` on the clipboard with pictures of `objects` beside it and tells how
    // it went: `partly` (%1 the reason) when the pictures could not be made. False
    // when the clipboard could not be written.
    bool Offer(QMimeData* data, const std::vector<CSlateBase*>& objects, const char* partly);
    // Where failures are told.
    QStatusBar* StatusBar() const;

    CFrameSite& m_site;
};
