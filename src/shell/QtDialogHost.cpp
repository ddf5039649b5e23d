#include "shell/QtDialogHost.h"

#include "resources/Strings.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

// The edit fields of the pages this window can show, by dialog identifier.
std::vector<std::pair<int, QString>> PageFields(int dialogId)
{
    switch (dialogId) {
    case 133: return {{1000, QStringLiteral("Number of sides:")}};
    case 164: return {{1097, QStringLiteral("Angle (degrees):")}};
    // The expression pages until their own windows come: the expression and the
    // range (the PI box before the range, so the range stays as typed).
    case 152: return {{1066, QStringLiteral("y = f(x):")}, {1069, QStringLiteral("x from:")}, {1071, QStringLiteral("x to:")}};
    case 153: return {{1066, QStringLiteral("x = f(y):")}, {1069, QStringLiteral("y from:")}, {1071, QStringLiteral("y to:")}};
    case 156:
        return {{1066, QStringLiteral("r = f(t):")}, {1021, QStringLiteral("PI as angle unit (1 or 0):")},
                {1069, QStringLiteral("t from:")}, {1071, QStringLiteral("t to:")}};
    case 157: return {{1066, QStringLiteral("t = f(r):")}, {1069, QStringLiteral("r from:")}, {1071, QStringLiteral("r to:")}};
    case 158:
        return {{1066, QStringLiteral("x(t):")}, {1067, QStringLiteral("y(t):")}, {1069, QStringLiteral("t from:")},
                {1071, QStringLiteral("t to:")}};
    default: return {};
    }
}

} // namespace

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
    // A sheet with a page this window cannot show yet is cancelled, or taken as it
    // opens when it asks for that.
    for (const CPageData* page : sheet.pages)
        if (!page || PageFields(page->GetDialogId()).empty()) {
            if (!sheet.bTakeAsOpened)
                return IDCANCEL;
            sheet.nActivePage = sheet.nStartPage;
            return IDOK;
        }

    QDialog dlg(m_pParent);
    dlg.setWindowTitle(sheet.title);
    auto* layout = new QVBoxLayout(&dlg);
    auto* tabs = new QTabWidget(&dlg);
    layout->addWidget(tabs);
    struct Field {
        CPageData* page;
        int control;
        QLineEdit* edit;
    };
    std::vector<Field> fields;
    for (CPageData* page : sheet.pages) {
        auto* w = new QWidget(tabs);
        auto* form = new QFormLayout(w);
        for (const auto& [control, label] : PageFields(page->GetDialogId())) {
            auto* edit = new QLineEdit(page->GetControl(control), w);
            edit->setObjectName(QStringLiteral("control%1").arg(control));
            form->addRow(new QLabel(label, w), edit);
            fields.push_back({page, control, edit});
        }
        tabs->addTab(w, page->GetTitle());
    }
    tabs->setCurrentIndex(sheet.nStartPage);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
        for (const Field& f : fields) {
            if (!f.page->SetControl(f.control, f.edit->text())) {
                MessageBox(QStringLiteral("The value of this field cannot be used."), MB_OK);
                f.edit->setFocus();
                return;
            }
        }
        // A refused value keeps the sheet open, as every confirmed field must fit.
        sheet.nActivePage = tabs->currentIndex();
        if (const QString refusal = SheetRefusal(sheet); !refusal.isEmpty()) {
            MessageBox(refusal, MB_OK);
            return;
        }
        dlg.accept();
    });
    const int result = dlg.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    sheet.nActivePage = tabs->currentIndex();
    return result;
}

QString CQtDialogHost::GetFileName(bool bOpen, const QString& filter, const QString& initial)
{
    return bOpen ? QFileDialog::getOpenFileName(m_pParent, QString(), initial, filter)
                 : QFileDialog::getSaveFileName(m_pParent, QString(), initial, filter);
}
