#pragma once
// The attribute pages' own controls in the window: the owner-drawn list of dash
// styles and a colour swatch with its "Reselect" button.

#include <QComboBox>

class QWidget;

// The style list: each item is the style's sample and its name; the items' data are
// style numbers. The closed box shows the chosen style as the list does.
class CLineStyleCombo : public QComboBox {
public:
    explicit CLineStyleCombo(QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

// A colour swatch with its "Reselect" button (returned in `button`, the colour
// 0x00BBGGRR, or -1 for none, in its "color" property); the box to lay out.
QWidget* MakeColorField(int control, int color, QWidget* parent, QWidget*& button);

// Shows the button's colour in the swatch beside it, or an empty frame when the
// button cannot be used.
void PaintSwatch(QWidget* button);
