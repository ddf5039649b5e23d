#include "shell/QtDialogHost.h"

#include "resources/Strings.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

int CQtDialogHost::MessageBox(const QString& text, int buttons)
{
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    switch (buttons) {
    case MB_OKCANCEL: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MB_YESNOCANCEL: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case MB_YESNO: set = QMessageBox::Yes | QMessageBox::No; break;
    default: break;
    }
    QMessageBox box(QMessageBox::NoIcon, LoadString(IDS_APP_TITLE), text, set, m_pParent);
    switch (box.exec()) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return IDOK;
    }
}

void CQtDialogHost::Notify(const QString& text)
{
    // Shown after the current event (painting may be under way); a message that is
    // already waiting is not queued twice, so repeated paints cannot pile boxes up.
    if (m_pending.contains(text))
        return;
    m_pending.insert(text);
    QTimer::singleShot(0, [this, text] {
        MessageBox(text, MB_OK);
        m_pending.remove(text);
    });
}

int CQtDialogHost::RunSheet(CSheetData& sheet)
{
    // Property sheets arrive with their pages; until then a sheet is cancelled,
    // or taken as it opens when it asks for that.
    if (sheet.bTakeAsOpened) {
        sheet.nActivePage = sheet.nStartPage;
        return IDOK;
    }
    return IDCANCEL;
}

QString CQtDialogHost::GetFileName(bool bOpen, const QString& filter, const QString& initial)
{
    return bOpen ? QFileDialog::getOpenFileName(m_pParent, QString(), initial, filter)
                 : QFileDialog::getSaveFileName(m_pParent, QString(), initial, filter);
}
