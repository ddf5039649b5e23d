#include "shell/QtDialogHost.h"

#include "resources/Strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

// How a control is shown: an edit, a list to choose from, a list that also takes
// typed text, a check box ("1" or "0") or a radio button ("1" when it is the one).
enum class FieldKind { Edit, List, EditableList, Check, Radio };

struct PageField {
    int control;
    QString label;
    FieldKind kind = FieldKind::Edit;
    int maxLength = 0; // characters an edit takes; 0: no limit
};

// The fields of the pages this window can show, by dialog identifier.
std::vector<PageField> PageFields(int dialogId)
{
    switch (dialogId) {
    case 133: return {{1000, QStringLiteral("Number of sides:")}};
    case 164: return {{1097, QStringLiteral("Angle (degrees):")}};
    case 249:
        return {{1120, QStringLiteral("Text:"), FieldKind::Edit, 80},
                {1124, QStringLiteral("Superscript:"), FieldKind::Edit, 16},
                {1122, QStringLiteral("Subscript:"), FieldKind::Edit, 16},
                {1119, QStringLiteral("Font:"), FieldKind::List},
                {1123, QStringLiteral("Size:"), FieldKind::EditableList},
                {1121, QStringLiteral("Angle:"), FieldKind::Edit},
                {1158, QStringLiteral("Italic"), FieldKind::Check},
                {1159, QStringLiteral("Bold"), FieldKind::Check}};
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
    // The export dialog's own controls, beside its file list.
    case 5000: return {{5002, QStringLiteral("Coarse"), FieldKind::Radio}, {5003, QStringLiteral("Fine"), FieldKind::Radio}};
    default: return {};
    }
}

// One control's widget, filled from its page.
QWidget* MakeFieldWidget(const PageField& f, const CPageData& page, QWidget* parent)
{
    const QString value = page.GetControl(f.control);
    QWidget* w = nullptr;
    switch (f.kind) {
    case FieldKind::Edit: {
        auto* edit = new QLineEdit(value, parent);
        if (f.maxLength > 0)
            edit->setMaxLength(f.maxLength);
        w = edit;
        break;
    }
    case FieldKind::List:
    case FieldKind::EditableList: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(f.kind == FieldKind::EditableList);
        for (const QString& choice : page.GetChoices(f.control))
            combo->addItem(choice);
        const int at = combo->findText(value);
        if (at < 0 && f.kind == FieldKind::List && !value.isEmpty())
            combo->addItem(value); // the record's own choice, though this screen lacks it
        combo->setCurrentIndex(combo->findText(value));
        if (f.kind == FieldKind::EditableList)
            combo->setEditText(value);
        w = combo;
        break;
    }
    case FieldKind::Check: {
        auto* box = new QCheckBox(f.label, parent);
        box->setChecked(value == QLatin1String("1"));
        w = box;
        break;
    }
    case FieldKind::Radio: {
        auto* button = new QRadioButton(f.label, parent);
        button->setChecked(value == QLatin1String("1"));
        w = button;
        break;
    }
    }
    w->setObjectName(QStringLiteral("control%1").arg(f.control));
    return w;
}

QString FieldValue(const QWidget* w)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    if (auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->currentText();
    if (auto* box = qobject_cast<const QCheckBox*>(w))
        return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return {};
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
        QWidget* edit;
    };
    std::vector<Field> fields;
    for (CPageData* page : sheet.pages) {
        auto* w = new QWidget(tabs);
        auto* form = new QFormLayout(w);
        for (const PageField& f : PageFields(page->GetDialogId())) {
            QWidget* edit = MakeFieldWidget(f, *page, w);
            if (f.kind == FieldKind::Check)
                form->addRow(edit);
            else
                form->addRow(new QLabel(f.label, w), edit);
            fields.push_back({page, f.control, edit});
        }
        tabs->addTab(w, page->GetTitle());
    }
    tabs->setCurrentIndex(sheet.nStartPage);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
        for (const Field& f : fields) {
            if (!f.page->SetControl(f.control, FieldValue(f.edit))) {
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

int CQtDialogHost::RunSaveDialog(CSaveDialogData& data)
{
    // Qt's own file dialog, so the page's controls can sit in it.
    QFileDialog dlg(m_pParent, data.title);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setOption(QFileDialog::HideNameFilterDetails);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const auto& t : data.types) {
        QString patterns = t.pattern;
        if (t.pattern.toLower() != t.pattern)
            patterns += u' ' + t.pattern.toLower();
        filters << QStringLiteral("%1 (%2)").arg(t.text, patterns);
    }
    dlg.setNameFilters(filters);
    int type = 0;
    if (!data.types.empty())
        dlg.setDefaultSuffix(data.types.front().suffix);
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&](const QString& filter) {
        type = std::max(0, int(filters.indexOf(filter)));
        if (type < int(data.types.size()))
            dlg.setDefaultSuffix(data.types[std::size_t(type)].suffix);
    });
    dlg.selectFile(data.initial);
    if (data.extra) {
        if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) {
            auto* group = new QGroupBox(data.extra->GetTitle(), &dlg);
            group->setObjectName(QStringLiteral("page%1").arg(data.extra->GetDialogId()));
            auto* row = new QHBoxLayout(group);
            for (const PageField& f : PageFields(data.extra->GetDialogId())) {
                QWidget* w = MakeFieldWidget(f, *data.extra, group);
                row->addWidget(w);
                // The page hears of a click at once, whatever the dialog's end.
                if (auto* button = qobject_cast<QRadioButton*>(w)) {
                    CPageData* page = data.extra;
                    const int control = f.control;
                    QObject::connect(button, &QRadioButton::toggled, button, [page, control](bool on) {
                        if (on)
                            page->SetControl(control, QStringLiteral("1"));
                    });
                }
            }
            row->addStretch();
            grid->addWidget(group, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return IDCANCEL;
    data.path = WithTypeSuffix(data, dlg.selectedFiles().constFirst(), type);
    return IDOK;
}
