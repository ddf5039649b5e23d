#pragma once
// The dialog host of the running program: real modal message boxes and dialogs.

#include "platform/DialogHost.h"

#include <QSet>

class QWidget;

class CQtDialogHost : public CDialogHost {
public:
    explicit CQtDialogHost(QWidget* parent = nullptr) : m_pParent(parent) {}
    void SetParent(QWidget* parent) { m_pParent = parent; }

    int MessageBox(const QString& text, int buttons = MB_OK) override;
    void Notify(const QString& text) override;
    int RunSheet(CSheetData& sheet) override;
    QString GetFileName(bool bOpen, const QString& filter, const QString& initial) override;
    // The file dialog with the page's controls in a group below the file list.
    int RunSaveDialog(CSaveDialogData& dlg) override;

private:
    QWidget* m_pParent;
    QSet<QString> m_pending; // notifications queued but not yet shown
};
