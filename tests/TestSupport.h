#pragma once
// Shared test helpers: an active view drawing XOR feedback into an image.

#include "platform/ActiveView.h"

#include <QImage>

#include <memory>

class ImageView : public CActiveView {
public:
    explicit ImageView(int w = 200, int h = 200, CPoint scroll = {}) : image(w, h, QImage::Format_RGB32), scroll(scroll)
    {
        image.fill(Qt::white);
        m_pPrevious = GetActiveView();
        SetActiveView(this);
    }
    ~ImageView() override { SetActiveView(m_pPrevious); }

    CDC* BeginXorDC() override
    {
        ++begun;
        m_dc = std::make_unique<CDC>(&image);
        return m_dc.get();
    }
    void EndXorDC(CDC*) override { m_dc.reset(); }
    CPoint GetScrollPosition() const override { return scroll; }

    int CountNonWhite() const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) != qRgb(255, 255, 255);
        return n;
    }

    QImage image;
    CPoint scroll;
    int begun = 0;

private:
    CActiveView* m_pPrevious;
    std::unique_ptr<CDC> m_dc;
};
