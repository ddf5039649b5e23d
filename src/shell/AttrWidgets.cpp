#include "shell/AttrWidgets.h"

#include "attributes/LineAttr.h"
#include "attributes/StyledStroke.h"
#include "platform/DC.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>

namespace {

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

} // namespace

CLineStyleCombo::CLineStyleCombo(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new CLineStyleDelegate(this));
    setMinimumWidth(340); // the sample on the left half, the longest name on the right
    setMinimumHeight(kStyleItemHeight + 4);
}

void CLineStyleCombo::paintEvent(QPaintEvent*)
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
