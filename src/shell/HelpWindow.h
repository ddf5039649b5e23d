#pragma once
// The user manual: HTML pages installed with the program, shown in a window of its own.

#include <QStringList>
#include <QWidget>

class QTextBrowser;

// Where the manual is looked for, first match wins: the installed data folder beside
// the program, the desktop's data folders, then the source tree the program was built from.
QStringList ManualFolders();
// Replaces the folders searched (tests); an empty list brings the usual ones back.
void SetManualFolders(const QStringList& folders);
// The manual's first page, or empty when no folder holds one.
QString FindManual();

class CHelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit CHelpWindow(const QString& indexPage, QWidget* parent = nullptr);
    QTextBrowser* Browser() const { return m_pBrowser; }
    // Back to the first page.
    void ShowIndex();

private:
    QTextBrowser* m_pBrowser;
    QString m_index;
};
