#pragma once
// Shared test helpers: readable points and rectangles in failure messages, records
// as bytes and hex, and an active view drawing XOR feedback into an image.

#include "core/SlateBase.h"
#include "platform/ActiveView.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"
#include "platform/Types.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Found by argument-dependent lookup wherever gtest prints these.
inline void PrintTo(const CPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const DPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

// Lower-case hex of bytes [from, to).
inline std::string Hex(const std::vector<std::uint8_t>& bytes, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = from; i < bytes.size() && i < to; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

// Overwrites the little-endian word at `at`.
inline void PutInt32(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = std::uint8_t(std::uint32_t(v) >> (8 * i));
}

// An object's file record.
inline std::vector<std::uint8_t> Record(CSlateBase* obj)
{
    CMemFile file;
    CArchive ar(file, CArchive::store);
    obj->Serialize(ar);
    return file.Data();
}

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
    void EndXorDC(CDC*) override
    {
        ++ended;
        m_dc.reset();
    }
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
    int ended = 0;

private:
    CActiveView* m_pPrevious;
    std::unique_ptr<CDC> m_dc;
};
