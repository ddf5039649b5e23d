#pragma once
// CRulerBar: a millimetre ruler along the top or the left edge of a drawing window.
// Its ticks stand for millimetres of the drawing at the drawing resolution, so they
// follow document units; its thickness is 5 mm of the real screen.

#include <QWidget>

#include <vector>

class CRulerBar : public QWidget {
    Q_OBJECT
public:
    enum Align { Top, Left };
    struct Tick {
        int k;        // millimetres from the page's corner
        int pos;      // pixel position along the ruler
        int length;   // pixels from the edge that faces the drawing
        bool numbered;
        bool operator==(const Tick&) const = default;
    };

    CRulerBar(Align align, int id, QWidget* parent = nullptr);

    Align Alignment() const { return m_align; }
    int Id() const { return m_nId; }
    // 5 mm in screen pixels while shown, 0 while hidden.
    int Thickness() const;
    bool IsShown() const { return m_bShown; }
    void SetShown(bool shown);
    // The view's scroll position along this ruler's axis.
    int ScrollPos() const { return m_nScroll; }
    void SetScrollPos(int pos);
    // Pixels of the left ruler that lie beside the top ruler, above the view's first row.
    void SetLeadIn(int pixels);
    // The ticks as painted for the ruler's current length and scroll position.
    std::vector<Tick> Ticks() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int Length() const;

    Align m_align;
    int m_nId;
    bool m_bShown = true;
    int m_nScroll = 0;
    int m_nLeadIn = 0;
};
