#include "shell/QtDialogHost.h"

#include "resources/Strings.h"
#include "shell/PageFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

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
    // The export dialog's own controls, beside its file list.
    case 5000: return {{5002, QStringLiteral("Coarse"), FieldKind::Radio}, {5003, QStringLiteral("Fine"), FieldKind::Radio}};
    default: return CurvePageFields(dialogId);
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
        auto* radio = new QRadioButton(f.label, parent);
        radio->setChecked(value == QLatin1String("1"));
        w = radio;
        break;
    }
    case FieldKind::Button: {
        auto* button = new QPushButton(f.label, parent);
        button->setAutoDefault(false); // Enter stays OK
        w = button;
        break;
    }
    case FieldKind::Results: {
        auto* text = new QPlainTextEdit(value, parent);
        text->setReadOnly(true);
        text->setTabChangesFocus(true);
        text->setFixedHeight(text->fontMetrics().lineSpacing() * 4 + 12);
        w = text;
        break;
    }
    case FieldKind::Reference: {
        auto* list = new QListWidget(parent);
        for (const QString& choice : page.GetChoices(f.control))
            list->addItem(choice);
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setFocusPolicy(Qt::NoFocus);
        list->setFixedHeight(list->sizeHintForRow(0) * 5 + 2 * list->frameWidth());
        w = list;
        break;
    }
    }
    w->setObjectName(QStringLiteral("control%1").arg(f.control));
    return w;
}

// Whether the page takes the control's value (buttons, results and lists shown for
// reference give none).
bool TakesValue(FieldKind kind)
{
    return kind != FieldKind::Button && kind != FieldKind::Results && kind != FieldKind::Reference;
}

// Shows the page's value of the control again.
void ShowValue(QWidget* w, const CPageData& page, int control)
{
    const QString value = page.GetControl(control);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (edit->text() != value)
            edit->setText(value);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (combo->isEditable())
            combo->setEditText(value);
        else if (const int at = combo->findText(value); at >= 0)
            combo->setCurrentIndex(at);
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        box->setChecked(value == QLatin1String("1"));
    } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
        radio->setChecked(value == QLatin1String("1"));
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
        text->setPlainText(value);
    }
}

QString FieldValue(const QWidget* w)
{
    if (auto* radio = qobject_cast<const QRadioButton*>(w))
        return radio->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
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
    // A sheet with a page this window cannot show yet is cancelled.
    for (const CPageData* page : sheet.pages)
        if (!page || PageFields(page->GetDialogId()).empty())
            return IDCANCEL;

    QDialog dlg(m_pParent);
    dlg.setWindowTitle(sheet.title);
    auto* layout = new QVBoxLayout(&dlg);
    auto* tabs = new QTabWidget(&dlg);
    tabs->setUsesScrollButtons(false); // the sheet widens until every tab shows whole
    layout->addWidget(tabs);
    struct Field {
        CPageData* page;
        int control;
        FieldKind kind;
        QWidget* edit;
    };
    std::vector<Field> fields;
    // The page's values and which controls take input, shown again after the page
    // changed them itself (a button, a box that converts other fields).
    const auto refresh = [&](const CPageData* page, bool bValues) {
        for (const Field& f : fields)
            if (f.page == page) {
                if (bValues)
                    ShowValue(f.edit, *page, f.control);
                f.edit->setEnabled(page->IsControlEnabled(f.control));
            }
    };
    // Every field of the page as shown, to the page; false at the first it refuses.
    const auto flush = [&](const CPageData* page, bool bStopAtRefusal) {
        for (const Field& f : fields) {
            if ((page && f.page != page) || !TakesValue(f.kind) || !f.edit->isEnabled())
                continue;
            if (f.kind == FieldKind::Radio && FieldValue(f.edit) != QLatin1String("1"))
                continue; // the chosen radio of a group says it all
            if (!f.page->SetControl(f.control, FieldValue(f.edit)) && bStopAtRefusal) {
                MessageBox(QStringLiteral("The value of this field cannot be used."), MB_OK);
                f.edit->setFocus();
                return false;
            }
        }
        return true;
    };
    for (CPageData* page : sheet.pages) {
        auto* w = new QWidget(tabs);
        auto* form = new QFormLayout(w);
        QButtonGroup* group = nullptr;
        QHBoxLayout* buttonRow = nullptr;
        for (const PageField& f : PageFields(page->GetDialogId())) {
            QWidget* edit = MakeFieldWidget(f, *page, w);
            if (f.kind != FieldKind::Radio)
                group = nullptr;
            if (f.kind != FieldKind::Button)
                buttonRow = nullptr;
            switch (f.kind) {
            case FieldKind::Check: form->addRow(edit); break;
            case FieldKind::Radio:
                if (!group)
                    group = new QButtonGroup(w);
                group->addButton(static_cast<QRadioButton*>(edit));
                form->addRow(edit);
                break;
            case FieldKind::Button:
                if (!buttonRow) {
                    buttonRow = new QHBoxLayout;
                    buttonRow->addStretch();
                    form->addRow(buttonRow);
                }
                buttonRow->insertWidget(buttonRow->count() - 1, edit);
                break;
            default: form->addRow(new QLabel(f.label, w), edit); break;
            }
            fields.push_back({page, f.control, f.kind, edit});
        }
        tabs->addTab(w, page->GetTitle());
    }
    for (const Field& f : fields) {
        CPageData* page = f.page;
        QWidget* edit = f.edit;
        const int control = f.control;
        // The page hears of each change as it is made; what it changed in return is
        // shown at once, and which controls take input.
        const auto changed = [=, &refresh](const QString& text, bool bLeft) {
            refresh(page, page->OnControlChanged(control, text, bLeft));
        };
        if (auto* line = qobject_cast<QLineEdit*>(edit)) {
            QObject::connect(line, &QLineEdit::textEdited, &dlg, [=](const QString& text) { changed(text, false); });
            QObject::connect(line, &QLineEdit::editingFinished, &dlg, [=] { changed(line->text(), true); });
        } else if (auto* combo = qobject_cast<QComboBox*>(edit)) {
            QObject::connect(combo, &QComboBox::currentTextChanged, &dlg, [=](const QString& text) { changed(text, false); });
        } else if (auto* radio = qobject_cast<QRadioButton*>(edit)) {
            QObject::connect(radio, &QRadioButton::toggled, &dlg, [=](bool on) {
                if (on)
                    changed(QStringLiteral("1"), true);
            });
        } else if (auto* box = qobject_cast<QCheckBox*>(edit)) {
            QObject::connect(box, &QCheckBox::toggled, &dlg,
                             [=](bool on) { changed(on ? QStringLiteral("1") : QStringLiteral("0"), true); });
        } else if (auto* button = qobject_cast<QPushButton*>(edit)) {
            QObject::connect(button, &QPushButton::clicked, &dlg, [=, &refresh, &flush] {
                flush(page, false);
                page->PressButton(control);
                refresh(page, true);
            });
        }
    }
    for (const CPageData* page : sheet.pages)
        refresh(page, true);
    tabs->setCurrentIndex(sheet.nStartPage);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
        if (!flush(nullptr, true))
            return;
        // A refused value keeps the sheet open, as every confirmed field must fit.
        sheet.nActivePage = tabs->currentIndex();
        if (const QString refusal = SheetRefusal(sheet); !refusal.isEmpty()) {
            MessageBox(refusal, MB_OK);
            return;
        }
        dlg.accept();
    });
    QObject::connect(tabs, &QTabWidget::currentChanged, &dlg, [&](int index) {
        if (index >= 0 && index < int(sheet.pages.size()))
            sheet.pages[std::size_t(index)]->OnActivate();
    });
    if (sheet.nStartPage >= 0 && sheet.nStartPage < int(sheet.pages.size())) {
        sheet.pages[std::size_t(sheet.nStartPage)]->OnActivate();
        // Typing starts in the page's first control that takes it.
        for (const Field& f : fields)
            if (f.page == sheet.pages[std::size_t(sheet.nStartPage)] && (f.edit->focusPolicy() & Qt::TabFocus) &&
                f.edit->isEnabled()) {
                f.edit->setFocus();
                break;
            }
    }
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
