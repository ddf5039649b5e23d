#include "shell/QtDialogHost.h"

#include "attributes/LineAttr.h"
#include "attributes/StyledStroke.h"
#include "platform/DC.h"
#include "resources/Strings.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <map>
#include <utility>
#include <vector>

namespace {

// How a control is shown: an edit, a list to choose from, a list that also takes
// typed text, a check box ("1" or "0"), the owner-drawn list of dash styles (the
// page's choices are style numbers), or a colour swatch with its "Reselect" button
// (the value is the colour 0x00BBGGRR).
enum class FieldKind { Edit, List, EditableList, Check, LineStyle, Color };

struct PageField {
    int control;
    QString label;
    FieldKind kind = FieldKind::Edit;
    int maxLength = 0; // characters an edit takes; 0: no limit
    // The page takes every change at once (it may write into what it edits), and an
    // edit shows the page's own form of its value when it is left ("45.00Degree").
    bool live = false;
    QString group = {}; // fields of one group share a frame with this title
};

// The fields of the pages this window can show, by dialog identifier.
std::vector<PageField> PageFields(int dialogId)
{
    const auto live = [](int control, const char* label, FieldKind kind = FieldKind::Edit, const char* group = "") {
        return PageField{control, QString::fromUtf8(label), kind, 0, true, QString::fromUtf8(group)};
    };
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
    default: return {};
    }
}

// One item of the dash-style list: the style's sample on the left half and its
// name beside it; "Null" (and anything outside 1..11) only its name.
void PaintStyleItem(QPainter& painter, const QRect& r, int style, bool selected, const QPalette& palette,
                    const QFont& font)
{
    painter.save();
    painter.fillRect(r, palette.color(QPalette::Base));
    if (style < 1 || style > 11)
        style = 0;
    const int half = r.left() + r.width() / 2;
    if (style != 0) {
        CDC dc(&painter);
        const int my = r.top() + r.height() / 2;
        StrokeStyledSegment(dc, r.left() + 6, my, half, my, style, 3, 0, 0);
    }
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::Text));
    const QRect text(style != 0 ? half + 5 : r.left() + 6, r.top() + 2, r.width(), r.height() - 4);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, LineStyleName(style));
    if (selected) {
        painter.setPen(palette.color(QPalette::Highlight));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    painter.restore();
}

constexpr int kStyleItemHeight = 25;

class CLineStyleDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        PaintStyleItem(*painter, option.rect, index.data(Qt::UserRole).toInt(),
                       (option.state & QStyle::State_Selected) != 0, option.palette, option.font);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kStyleItemHeight);
    }
};

// The owner-drawn style list: the closed box shows the chosen style as the list does.
class CLineStyleCombo : public QComboBox {
public:
    explicit CLineStyleCombo(QWidget* parent) : QComboBox(parent)
    {
        setItemDelegate(new CLineStyleDelegate(this));
        setMinimumWidth(340); // the sample on the left half, the longest name on the right
        setMinimumHeight(kStyleItemHeight + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        opt.currentText.clear();
        style()->drawComplexControl(QStyle::CC_ComboBox, &opt, &painter, this);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        if (currentIndex() >= 0)
            PaintStyleItem(painter, field, currentData().toInt(), false, palette(), font());
    }
};

// A colour swatch with its "Reselect" button; the colour sits in the "color"
// property of the button.
QWidget* MakeColorField(int control, int color, QWidget* parent, QWidget*& button)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* swatch = new QFrame(box);
    swatch->setObjectName(QStringLiteral("swatch%1").arg(control));
    swatch->setFixedSize(48, 20);
    auto* reselect = new QPushButton(QStringLiteral("Reselect"), box);
    reselect->setAutoDefault(false);
    reselect->setProperty("color", color);
    row->addWidget(swatch);
    row->addWidget(reselect);
    row->addStretch();
    button = reselect;
    return box;
}

// Shows the colour in the swatch beside the button, or an empty frame when the
// button cannot be used.
void PaintSwatch(QWidget* button)
{
    auto* swatch = button->parentWidget()->findChild<QFrame*>();
    if (!swatch)
        return;
    const int c = button->property("color").toInt();
    const QString fill = button->isEnabled() && c >= 0
                             ? QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF).name()
                             : QStringLiteral("transparent");
    swatch->setStyleSheet(QStringLiteral("QFrame { background: %1; border: 1px solid black; }").arg(fill));
}

// One control's widget, filled from its page. `focus` is the widget that takes
// the value (the button of a colour field), `w` what goes into the layout.
struct FieldWidgets {
    QWidget* w;
    QWidget* focus;
};

FieldWidgets MakeFieldWidget(const PageField& f, const CPageData& page, QWidget* parent)
{
    const QString value = page.GetControl(f.control);
    QWidget* w = nullptr;
    QWidget* focus = nullptr;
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
    case FieldKind::LineStyle: {
        auto* combo = new CLineStyleCombo(parent);
        for (const QString& choice : page.GetChoices(f.control))
            combo->addItem(LineStyleName(choice.toInt()), choice.toInt());
        // A style the list does not have leaves it without a selection.
        bool known = false;
        const int style = value.toInt(&known);
        combo->setCurrentIndex(known ? combo->findData(style) : -1);
        w = combo;
        break;
    }
    case FieldKind::Check: {
        auto* box = new QCheckBox(f.label, parent);
        box->setChecked(value == QLatin1String("1"));
        w = box;
        break;
    }
    case FieldKind::Color: {
        bool ok = false;
        const int color = value.toInt(&ok);
        w = MakeColorField(f.control, ok ? color : -1, parent, focus);
        break;
    }
    }
    if (!focus)
        focus = w;
    focus->setObjectName(QStringLiteral("control%1").arg(f.control));
    return {w, focus};
}

QString FieldValue(const QWidget* w)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    if (auto* combo = dynamic_cast<const CLineStyleCombo*>(w))
        return combo->currentIndex() < 0 ? QString() : QString::number(combo->currentData().toInt());
    if (auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->currentText();
    if (auto* box = qobject_cast<const QCheckBox*>(w))
        return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* button = qobject_cast<const QPushButton*>(w))
        return QString::number(button->property("color").toInt());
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
    tabs->setUsesScrollButtons(false); // every page's name shows
    layout->addWidget(tabs);
    struct Field {
        CPageData* page;
        PageField def;
        QWidget* edit;
        QWidget* label; // may be null
    };
    std::vector<Field> fields;
    for (CPageData* page : sheet.pages) {
        auto* w = new QWidget(tabs);
        auto* column = new QVBoxLayout(w);
        auto* form = new QFormLayout;
        column->addLayout(form);
        std::map<QString, QFormLayout*> groups;
        for (const PageField& f : PageFields(page->GetDialogId())) {
            QFormLayout* into = form;
            if (!f.group.isEmpty()) {
                auto& g = groups[f.group];
                if (!g) {
                    auto* box = new QGroupBox(f.group, w);
                    g = new QFormLayout(box);
                    column->addWidget(box);
                }
                into = g;
            }
            const FieldWidgets made = MakeFieldWidget(f, *page, w);
            QLabel* label = nullptr;
            if (f.kind == FieldKind::Check || f.label.isEmpty()) {
                into->addRow(made.w);
            } else {
                label = new QLabel(f.label, w);
                into->addRow(label, made.w);
            }
            fields.push_back({page, f, made.focus, label});
        }
        column->addStretch();
        tabs->addTab(w, page->GetTitle());
    }
    CSheetSession session(sheet);
    tabs->setCurrentIndex(sheet.nStartPage);

    // Greyed-out controls follow the page after every change.
    const auto refresh = [&fields](const CPageData* page) {
        for (const Field& f : fields) {
            if (f.page != page)
                continue;
            const bool enabled = page->IsControlEnabled(f.def.control);
            f.edit->setEnabled(enabled);
            if (f.label)
                f.label->setEnabled(enabled);
            if (f.def.kind == FieldKind::Color)
                PaintSwatch(f.edit);
        }
    };
    for (CPageData* page : sheet.pages)
        refresh(page);
    for (const Field& f : fields) {
        if (!f.def.live)
            continue;
        CPageData* page = f.page;
        const int id = f.def.control;
        QWidget* edit = f.edit;
        const auto take = [page, id, edit, refresh] {
            page->SetControl(id, FieldValue(edit));
            refresh(page);
        };
        if (auto* line = qobject_cast<QLineEdit*>(edit)) {
            QObject::connect(line, &QLineEdit::textChanged, line, take);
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
                const int c = button->property("color").toInt();
                const QColor chosen = QColorDialog::getColor(
                    QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), &dlg, QStringLiteral("Color"));
                if (!chosen.isValid())
                    return; // cancelled: nothing changes
                button->setProperty("color", chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
                take();
            });
        }
    }

    // Leaving a page: a value it refuses keeps it showing.
    QObject::connect(tabs, &QTabWidget::currentChanged, &dlg, [&](int index) {
        const int active = session.Active();
        if (index == active || !session.Page(index))
            return;
        if (CPageData* left = session.Page(active))
            if (const QString refusal = left->Validate(); !refusal.isEmpty()) {
                MessageBox(refusal, MB_OK);
                tabs->setCurrentIndex(active);
                return;
            }
        session.Show(index);
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    if (sheet.bApplyButton)
        buttons->addButton(QDialogButtonBox::Apply)->setEnabled(false);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
        for (const Field& f : fields) {
            if (f.def.live)
                continue; // the page has every change already
            if (!f.page->SetControl(f.def.control, FieldValue(f.edit))) {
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
        session.Confirm();
        dlg.accept();
    });
    const int result = dlg.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    if (result != IDOK)
        session.Cancel();
    sheet.nActivePage = tabs->currentIndex();
    return result;
}

QString CQtDialogHost::GetFileName(bool bOpen, const QString& filter, const QString& initial)
{
    return bOpen ? QFileDialog::getOpenFileName(m_pParent, QString(), initial, filter)
                 : QFileDialog::getSaveFileName(m_pParent, QString(), initial, filter);
}
