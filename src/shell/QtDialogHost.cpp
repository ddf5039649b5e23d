/*
 * Runs the program's dialogs with Qt widgets: message boxes, tabbed property sheets and file
 * dialogs. A table keyed by dialog id lists the controls of a page, MakeFieldWidget turns each
 * entry into a widget, and ShowValue and FieldValue carry values between widget and page as
 * strings. RunSheet ties these together: live fields write to their page at once, while the others
 * announce changes and are written when a button is pressed, a page is left or OK is chosen. The
 * pages own the data, so after they change something the widgets are refreshed from them.
 */
#include "shell/QtDialogHost.h"

#include "attributes/LineAttr.h"
#include "resources/Strings.h"
#include "shell/AttrWidgets.h"
#include "shell/PageFields.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

// The fields of the pages this window can show, by dialog identifier.
std::vector<PageField> PageFields(int dialogId)
{
    // Shorthand for a field with live set and no length limit; the labels are read as UTF-8.
    const auto live = [](int control, const char* label, FieldKind kind = FieldKind::Edit, const char* group = "") {
        return PageField{control, QString::fromUtf8(label), kind, 0, true, QString::fromUtf8(group)};
    };
    // Control ids are unique only within a page: 1089 is a colour on page 160 but an edit on page
    // 161. Code that looks up a field therefore has to compare the page as well.
    switch (dialogId) {
    case 133: return {{1000, QStringLiteral("Number of sides:")}};
    case 159:
        return {live(1078, "Color", FieldKind::Color), live(1076, "Line Width"), live(1077, "Rotate")};
    case 160:
        return {live(1083, "Style", FieldKind::LineStyle), live(1084, "Width"), live(1085, "Color", FieldKind::Color),
                live(1086, "End point is square", FieldKind::Check), live(1092, "No Fill", FieldKind::Check, "Fill"),
                live(1089, "Color", FieldKind::Color, "Fill")};
    case 161:
        return {live(1088, "Arrow Length"), live(1089, "Arrow Angle"), live(1078, "Color", FieldKind::Color)};
    case 162:
        return {live(1093, "Display Radius :"), live(1094, "Printing Radius :"),
                live(1085, "", FieldKind::Color, "Color")};
    case 164: return {live(1097, " inclination to right X axis :", FieldKind::Edit, "Rotate Angle")};
    case 249:
        // These fields are not live, so the page hears of typing through OnControlChanged and gets
        // the values through SetControl later. The limits of 80 and 16 characters are enforced by
        // the edit itself.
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
    // An id unknown here and to CurvePageFields gives an empty list, which RunSheet takes as a
    // page it cannot show.
    default: return CurvePageFields(dialogId);
    }
}

// One control's widget, filled from its page. `focus` is the widget that takes
// the value (the button of a colour field), `w` what goes into the layout.
struct FieldWidgets {
    QWidget* w;
    QWidget* focus;
};

// Builds the widget for one field and fills it with the page's current value. No signals are
// connected here; the callers do that, so filling a widget is not reported to the page as a
// change.
FieldWidgets MakeFieldWidget(const PageField& f, const CPageData& page, QWidget* parent)
{
    const QString value = page.GetControl(f.control);
    QWidget* w = nullptr;
    QWidget* focus = nullptr;
    switch (f.kind) {
    case FieldKind::Edit: {
        auto* edit = new QLineEdit(value, parent);
        // Qt cuts a text that is already longer than the limit, so a longer value from the page
        // shows shortened.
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
        // Looked up again because the value may just have been added. The index is set even when
        // it is -1, since Qt can select the first item by itself as a list fills, and that would
        // show a choice the page does not hold.
        combo->setCurrentIndex(combo->findText(value));
        // Comes after setCurrentIndex, which replaces the edit text. A typed size of 37 that is
        // not among the choices gives index -1 and would otherwise leave the field blank.
        if (f.kind == FieldKind::EditableList)
            combo->setEditText(value);
        w = combo;
        break;
    }
    case FieldKind::LineStyle: {
        auto* combo = new CLineStyleCombo(parent);
        // The choices are style numbers: the item shows the style's name and keeps the number as
        // its data, which is what ShowValue searches and FieldValue returns.
        for (const QString& choice : page.GetChoices(f.control))
            combo->addItem(LineStyleName(choice.toInt()), choice.toInt());
        // A style the list does not have leaves it without a selection.
        bool known = false;
        const int style = value.toInt(&known);
        combo->setCurrentIndex(known ? combo->findData(style) : -1);
        w = combo;
        break;
    }
    case FieldKind::Check:
    case FieldKind::Radio: {
        QAbstractButton* box = nullptr;
        if (f.kind == FieldKind::Check)
            box = new QCheckBox(f.label, parent);
        else
            box = new QRadioButton(f.label, parent);
        box->setChecked(value == QLatin1String("1"));
        w = box;
        break;
    }
    case FieldKind::Color: {
        bool ok = false;
        const int color = value.toInt(&ok);
        // A value that is not a number becomes -1, which no 0x00BBGGRR colour equals.
        // MakeColorField also sets focus to the button that holds the colour.
        w = MakeColorField(f.control, ok ? color : -1, parent, focus);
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
        // Room for four lines plus 12 pixels: a line spacing of 15 gives a height of 72.
        text->setFixedHeight(text->fontMetrics().lineSpacing() * 4 + 12);
        w = text;
        break;
    }
    case FieldKind::Reference: {
        auto* list = new QListWidget(parent);
        for (const QString& choice : page.GetChoices(f.control))
            list->addItem(choice);
        // With neither selection nor focus the list is for reading only, and the search for the
        // first field to type in passes it by.
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setFocusPolicy(Qt::NoFocus);
        list->setFixedHeight(list->sizeHintForRow(0) * 5 + 2 * list->frameWidth());
        w = list;
        break;
    }
    }
    // Only the colour field has a separate widget for its value; for the other kinds the widget in
    // the layout is also the one that takes the value.
    if (!focus)
        focus = w;
    // Gives the value widget a name that can be looked up, such as control1085.
    focus->setObjectName(QStringLiteral("control%1").arg(f.control));
    return {w, focus};
}

// Whether the page takes the control's value (buttons, results and lists shown for
// reference give none).
bool TakesValue(FieldKind kind)
{
    return kind != FieldKind::Button && kind != FieldKind::Results && kind != FieldKind::Reference;
}

// Shows the page's value of the control again.
void ShowValue(QWidget* w, const PageField& f, const CPageData& page)
{
    const QString value = page.GetControl(f.control);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // Writing an equal text again would move the cursor to the end of the edit.
        if (edit->text() != value)
            edit->setText(value);
    } else if (auto* styles = dynamic_cast<CLineStyleCombo*>(w)) {
        // Has to be tested before the plain combo box, because this list is matched by the number
        // in its item data and not by the text it shows.
        bool known = false;
        const int style = value.toInt(&known);
        styles->setCurrentIndex(known ? styles->findData(style) : -1);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (combo->isEditable())
            combo->setEditText(value);
        else if (const int at = combo->findText(value); at >= 0)
            combo->setCurrentIndex(at);
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        box->setChecked(value == QLatin1String("1"));
    } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
        // Within a group Qt ignores unchecking the chosen radio, so the choice moves when the
        // radio whose value is "1" is checked, whatever the order of the calls.
        radio->setChecked(value == QLatin1String("1"));
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
        text->setPlainText(value);
    } else if (f.kind == FieldKind::Color) {
        bool ok = false;
        const int color = value.toInt(&ok);
        // Only the stored colour changes here; the caller repaints the swatch with PaintSwatch.
        w->setProperty("color", ok ? color : -1);
    }
}

// Reads a widget back in the form MakeFieldWidget was given: "1" or "0" for boxes and radios, the
// style number for a line style, the decimal colour for a swatch. A widget that holds no value
// gives an empty string.
QString FieldValue(const QWidget* w)
{
    if (auto* radio = qobject_cast<const QRadioButton*>(w))
        return radio->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    // Tested before the plain combo box, which would return the style's name instead of its
    // number. No selection gives an empty string.
    if (auto* combo = dynamic_cast<const CLineStyleCombo*>(w))
        return combo->currentIndex() < 0 ? QString() : QString::number(combo->currentData().toInt());
    if (auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->currentText();
    if (auto* box = qobject_cast<const QCheckBox*>(w))
        return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // The color property tells a swatch from an ordinary push button, which has no value.
    if (auto* button = qobject_cast<const QPushButton*>(w); button && button->property("color").isValid())
        return QString::number(button->property("color").toInt());
    return {};
}

} // namespace

// Translates the button set to Qt and the answer back. An unknown set shows OK alone, and an
// answer other than Yes, No or Cancel counts as IDOK.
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
    // The text leaves the pending set only after its box has closed, so the same message arriving
    // while the box is open is dropped too.
    QTimer::singleShot(0, [this, text] {
        MessageBox(text, MB_OK);
        m_pending.remove(text);
    });
}

// Shows the sheet as a modal dialog with one tab per page. IDOK is returned only after the values
// were taken, SheetRefusal had no objection and the session was confirmed; however else the dialog
// ends, the session is cancelled and the result is IDCANCEL.
int CQtDialogHost::RunSheet(CSheetData& sheet)
{
    // A sheet with a page this window cannot show is cancelled.
    for (const CPageData* page : sheet.pages)
        if (!page || PageFields(page->GetDialogId()).empty())
            return IDCANCEL;

    QDialog dlg(m_pParent);
    dlg.setWindowTitle(sheet.title);
    auto* layout = new QVBoxLayout(&dlg);
    auto* tabs = new QTabWidget(&dlg);
    tabs->setUsesScrollButtons(false); // the sheet widens until every tab shows whole
    layout->addWidget(tabs);
    // Ties a widget to its page for the time of the dialog. The page belongs to the caller, the
    // widgets to the dialog, and edit is the widget that holds the value, so for a colour it is
    // the button.
    struct Field {
        CPageData* page;
        PageField def;
        QWidget* edit;
        QWidget* label; // may be null
    };
    // Filled completely before the first signal is connected, because the lambdas below refer to
    // this vector while the dialog runs.
    std::vector<Field> fields;
    for (CPageData* page : sheet.pages) {
        auto* w = new QWidget(tabs);
        auto* column = new QVBoxLayout(w);
        auto* form = new QFormLayout;
        column->addLayout(form);
        std::map<QString, QFormLayout*> groups;
        QButtonGroup* radios = nullptr;
        QHBoxLayout* buttonRow = nullptr;
        for (const PageField& f : PageFields(page->GetDialogId())) {
            QFormLayout* into = form;
            if (!f.group.isEmpty()) {
                // A title seen for the first time yields a null entry, and its frame is made then;
                // later fields with the title join it, as the check box and the colour under
                // "Fill" do. Frames go below the form, so ungrouped fields stay above them
                // whatever their place in the table.
                auto& g = groups[f.group];
                if (!g) {
                    auto* box = new QGroupBox(f.group, w);
                    g = new QFormLayout(box);
                    column->addWidget(box);
                }
                into = g;
            }
            const FieldWidgets made = MakeFieldWidget(f, *page, w);
            // Any other kind of field ends a run of radios, so the next radio starts a new group.
            // Rows of buttons are split in the same way.
            if (f.kind != FieldKind::Radio)
                radios = nullptr;
            if (f.kind != FieldKind::Button)
                buttonRow = nullptr;
            QLabel* label = nullptr;
            switch (f.kind) {
            case FieldKind::Radio:
                if (!radios)
                    radios = new QButtonGroup(w);
                radios->addButton(static_cast<QRadioButton*>(made.w));
                into->addRow(made.w);
                break;
            case FieldKind::Button:
                if (!buttonRow) {
                    buttonRow = new QHBoxLayout;
                    buttonRow->addStretch();
                    into->addRow(buttonRow);
                }
                // The stretch stays last: with it alone the count is 1 and the first button goes
                // in at 0, the second at 1. The buttons thus keep their order and sit at the left.
                buttonRow->insertWidget(buttonRow->count() - 1, made.w);
                break;
            default:
                // A check box carries its own label, so it takes the whole row, as does a field
                // without a label.
                if (f.kind == FieldKind::Check || f.label.isEmpty()) {
                    into->addRow(made.w);
                } else {
                    label = new QLabel(f.label, w);
                    into->addRow(label, made.w);
                }
                break;
            }
            fields.push_back({page, f, made.focus, label});
        }
        column->addStretch();
        tabs->addTab(w, page->GetTitle());
    }

    // The page's values (after the page changed them itself: a button, a box that
    // converts other fields) and which controls take input, shown again.
    const auto refresh = [&fields](const CPageData* page, bool bValues) {
        for (const Field& f : fields) {
            if (f.page != page)
                continue;
            if (bValues)
                ShowValue(f.edit, f.def, *page);
            // Asked again on each refresh, since a change to one control can switch others on or
            // off.
            const bool enabled = page->IsControlEnabled(f.def.control);
            f.edit->setEnabled(enabled);
            if (f.label)
                f.label->setEnabled(enabled);
            // Painted last, when both the colour and the enabled state are up to date.
            if (f.def.kind == FieldKind::Color)
                PaintSwatch(f.edit);
        }
    };
    // Every field of the page (null: of every page) that waits for OK, to the page;
    // false at the first it refuses.
    const auto flush = [&](const CPageData* page, bool bStopAtRefusal) {
        for (const Field& f : fields) {
            if ((page && f.page != page) || f.def.live || !TakesValue(f.def.kind) || !f.edit->isEnabled())
                continue; // a live field's page has every change already
            if (f.def.kind == FieldKind::Radio && FieldValue(f.edit) != QLatin1String("1"))
                continue; // the chosen radio of a group says it all
            // SetControl stands first in the condition so that it runs even when refusals are to
            // be passed over. When a refusal does stop the loop, the fields before it have already
            // reached their pages.
            if (!f.page->SetControl(f.def.control, FieldValue(f.edit)) && bStopAtRefusal) {
                MessageBox(QStringLiteral("The value of this field cannot be used."), MB_OK);
                f.edit->setFocus();
                return false;
            }
        }
        return true;
    };
    // Runs before the signals are connected, so setting the first values and states does not reach
    // the pages as changes.
    for (const CPageData* page : sheet.pages)
        refresh(page, true);

    for (const Field& f : fields) {
        CPageData* page = f.page;
        const int id = f.def.control;
        QWidget* edit = f.edit;
        if (f.def.kind == FieldKind::Button) {
            QObject::connect(static_cast<QPushButton*>(edit), &QPushButton::clicked, &dlg, [=, &refresh, &flush] {
                // The page gets what has been typed before it acts on the button. A value it
                // refuses is passed over, and the refresh afterwards replaces it with the page's
                // own.
                flush(page, false);
                page->PressButton(id);
                refresh(page, true);
            });
            continue;
        }
        if (f.def.live) {
            // A live field goes to the page with every change.
            const auto take = [page, id, edit, refresh] {
                page->SetControl(id, FieldValue(edit));
                // Only the enabled states are refreshed; writing values back here would disturb
                // the text while it is being typed.
                refresh(page, false);
            };
            if (auto* line = qobject_cast<QLineEdit*>(edit)) {
                QObject::connect(line, &QLineEdit::textChanged, line, take);
                // On leaving the edit the page's own form of the value replaces the typed one.
                // setText emits textChanged, so the new text goes through take to the page once
                // more.
                QObject::connect(line, &QLineEdit::editingFinished, line, [page, id, line] {
                    if (const QString shown = page->GetControl(id); shown != line->text())
                        line->setText(shown);
                });
            } else if (auto* combo = qobject_cast<QComboBox*>(edit)) {
                QObject::connect(combo, &QComboBox::currentIndexChanged, combo, take);
            } else if (auto* box = qobject_cast<QCheckBox*>(edit)) {
                QObject::connect(box, &QCheckBox::toggled, box, take);
            } else if (auto* button = qobject_cast<QPushButton*>(edit)) {
                QObject::connect(button, &QPushButton::clicked, button, [&dlg, button, take] {
                    // The colour keeps red in the low byte: red 255, green 128 and blue 0 make 255
                    // + 128 * 256 = 33023, and the shifts take it apart again. A stored -1 has all
                    // bits set, so the colour dialog then starts at white.
                    const int c = button->property("color").toInt();
                    const QColor chosen = QColorDialog::getColor(
                        QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), &dlg, QStringLiteral("Color"));
                    if (!chosen.isValid())
                        return; // cancelled: nothing changes
                    // The property must be set before take runs, because FieldValue reads the
                    // colour from it.
                    button->setProperty("color", chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
                    take();
                });
            }
            continue;
        }
        // Any other field: the page hears of each change as it is made; what it
        // changed in return is shown at once, and which controls take input.
        const auto changed = [=, &refresh](const QString& text, bool bLeft) {
            refresh(page, page->OnControlChanged(id, text, bLeft));
        };
        if (auto* line = qobject_cast<QLineEdit*>(edit)) {
            // textEdited reports only what the user types, so a refresh that writes into the edit
            // does not come back to the page as a change.
            QObject::connect(line, &QLineEdit::textEdited, &dlg, [=](const QString& text) { changed(text, false); });
            QObject::connect(line, &QLineEdit::editingFinished, &dlg, [=] { changed(line->text(), true); });
        } else if (auto* combo = qobject_cast<QComboBox*>(edit)) {
            QObject::connect(combo, &QComboBox::currentTextChanged, &dlg,
                             [=](const QString& text) { changed(text, false); });
        } else if (auto* radio = qobject_cast<QRadioButton*>(edit)) {
            // Switching radios toggles two of them; only the one switched on is reported.
            QObject::connect(radio, &QRadioButton::toggled, &dlg, [=](bool on) {
                if (on)
                    changed(QStringLiteral("1"), true);
            });
        } else if (auto* box = qobject_cast<QCheckBox*>(edit)) {
            QObject::connect(box, &QCheckBox::toggled, &dlg,
                             [=](bool on) { changed(on ? QStringLiteral("1") : QStringLiteral("0"), true); });
        }
    }

    CSheetSession session(sheet); // the start page hears OnActivate
    // Done before currentChanged is connected, so selecting the start page does not count as
    // leaving another one.
    tabs->setCurrentIndex(sheet.nStartPage);
    // Leaving a page: a value it refuses keeps it showing, unless the pages are
    // alternatives (only the one the sheet closes on counts).
    QObject::connect(tabs, &QTabWidget::currentChanged, &dlg, [&](int index) {
        // Going back to a refused page below emits currentChanged again; the index then equals the
        // active page and the call ends here.
        const int active = session.Active();
        if (index == active || !session.Page(index))
            return;
        if (CPageData* left = session.Page(active); left && !sheet.bActivePageOnly) {
            // Single values that are refused do not stop the change of tab at this point; Validate
            // judges the page by what it holds afterwards.
            flush(left, false);
            if (const QString refusal = left->Validate(); !refusal.isEmpty()) {
                MessageBox(refusal, MB_OK);
                tabs->setCurrentIndex(active);
                return;
            }
        }
        // Reached only when the page being left raised no objection or was not asked, so the
        // session's active page changes after the check.
        session.Show(index);
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    if (sheet.bApplyButton)
        buttons->addButton(QDialogButtonBox::Apply)->setEnabled(false);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
        // Covers the fields of all pages, not just the one showing; the first refusal keeps the
        // sheet open.
        if (!flush(nullptr, true))
            return;
        // A refused value keeps the sheet open, as every confirmed field must fit.
        sheet.nActivePage = tabs->currentIndex();
        // The page now showing was recorded just before, because SheetRefusal is given nothing but
        // the sheet.
        if (const QString refusal = SheetRefusal(sheet); !refusal.isEmpty()) {
            MessageBox(refusal, MB_OK);
            return;
        }
        // Confirmed while the dialog is still open; the code after exec then sees IDOK and does
        // not cancel the session.
        session.Confirm();
        dlg.accept();
    });
    // Typing starts in the start page's first control that takes it.
    for (const Field& f : fields)
        if (f.page == session.Page(sheet.nStartPage) && (f.edit->focusPolicy() & Qt::TabFocus) && f.edit->isEnabled()) {
            // The test for tab focus leaves out lists shown for reference, and disabled fields are
            // skipped as well.
            f.edit->setFocus();
            break;
        }
    // Escape and closing the window end here as a rejection, just like the Cancel button.
    const int result = dlg.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    if (result != IDOK)
        session.Cancel();
    // Recorded after a cancel too, so the caller can tell which page was showing last.
    sheet.nActivePage = tabs->currentIndex();
    return result;
}

// Qt returns an empty string when the user cancels.
QString CQtDialogHost::GetFileName(bool bOpen, const QString& filter, const QString& initial)
{
    return bOpen ? QFileDialog::getOpenFileName(m_pParent, QString(), initial, filter)
                 : QFileDialog::getSaveFileName(m_pParent, QString(), initial, filter);
}

// Asks for a file name to save under, with the controls of an optional extra page below the file
// list. data.path is written only when the result is IDOK.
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
        // Where file names are case-sensitive, a pattern of *.EMF alone would hide files ending in
        // .emf, so it becomes "*.EMF *.emf".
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
        // Qt's own file dialog lays itself out in a grid; should the layout be of another type,
        // the dialog still runs, just without the extra page.
        if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) {
            auto* group = new QGroupBox(data.extra->GetTitle(), &dlg);
            group->setObjectName(QStringLiteral("page%1").arg(data.extra->GetDialogId()));
            auto* row = new QHBoxLayout(group);
            for (const PageField& f : PageFields(data.extra->GetDialogId())) {
                // Radios with the same parent exclude each other by Qt's default, so no button
                // group is needed as in RunSheet.
                QWidget* w = MakeFieldWidget(f, *data.extra, group).w;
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
            // Added as a new last row across the full width, so the dialog's own rows stay where
            // they are.
            grid->addWidget(group, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    // The check for an empty selection also protects constFirst below, which needs at least one
    // entry.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return IDCANCEL;
    data.path = WithTypeSuffix(data, dlg.selectedFiles().constFirst(), type);
    return IDOK;
}
