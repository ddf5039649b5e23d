#pragma once
// CXyCurve: the base of every function curve a coordinate system owns. It keeps the
// curve attributes (colour, width, rotation), and the shared plotting: samples taken
// in the system's unrotated pixel grid become rotated device points, runs of points
// become a polyline clipped to the plot area, and the same walk gives the bounds.

#include "core/SlateBase.h"
#include "platform/Types.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class CArchive;
class CDC;
class CXyCoordSystem;

// The plot area lies this far inside the frame, the axes' clip this far outside
// it, and the negative ticks stop this far short of the frame; document units,
// scaled to the device like every length, so a print shows what the window shows.
constexpr int XY_PLOT_INSET = 20;
constexpr int XY_AXIS_CLIP_OUTSET = 6;
constexpr int XY_TICK_END_GAP = 10;

// Every computed pixel is kept within this range.
constexpr int XY_COORD_LIMIT = 20000000;

// A sample with no real value: it breaks its run, no line goes to or from it.
constexpr CPoint XY_NO_POINT{-2147483647 - 1, -2147483647 - 1};

// What a curve takes from its coordinate system, in device pixels at one resolution.
struct XyMapping {
    int res = 144;        // the device's pixels per inch
    int sx = 1, sy = 1;   // tick spacings, at least 1
    CPoint origin;
    double ux = 1, uy = 1; // mathematical units per tick
    int rotation = 0;      // the system's plus the curve's, 0..35999
    CRect frame;
    CRect plot;            // frame deflated by XY_PLOT_INSET: curves are clipped to it
    CRect view;            // what can be seen at all (the page and a margin)
    double cs = 1, sn = 0; // cos and sin of the rotation

    // idx(v) = trunc(v * s / u), taken in double and kept within the pixel range.
    double IdxX(double v) const;
    double IdxY(double v) const;
    int IntIdxX(double v) const;
    int IntIdxY(double v) const;
    // A sample's pixel from its double value: clamped before conversion; NaN gives
    // XY_NO_POINT's coordinate.
    static int Clamp(double v)
    {
        if (v != v)
            return XY_NO_POINT.x;
        constexpr double limit = XY_COORD_LIMIT;
        return int(v < -limit ? -limit : v > limit ? limit : v); // int() truncates
    }
    // The unrotated pixel (x, y) turned about the origin by the rotation, rounded as
    // RotatePoint rounds; XY_NO_POINT stays.
    CPoint Rotate(CPoint p) const;
    CPoint RotateBack(CPoint p) const;
    // The sample indices along x (or y) that can reach the plot area, plus a margin:
    // samples outside it cannot change what is drawn.
    std::pair<int, int> VisibleX() const;
    std::pair<int, int> VisibleY() const;
};

// The points of one sampling: runs of consecutive points, already rotated.
struct XySamples {
    std::vector<CPoint> points;
    std::vector<std::pair<int, int>> runs; // first index and count in points
    void BeginRun() { runs.emplace_back(int(points.size()), 0); }
    void Add(CPoint p)
    {
        points.push_back(p);
        ++runs.back().second;
    }
    void Clear()
    {
        points.clear();
        runs.clear();
    }
};

// libm's transcendental functions run many times slower while the upper halves of
// the vector registers are dirty (as Qt's drawing code leaves them): cleared once
// before a whole run is sampled.
void ClearUpperVectorState();
// Off only in the benchmark that shows what the clearing saves.
void SetUpperVectorClearing(bool on);

class CXyCurve : public CSlateBase {
public:
    CXyCurve();

    // Operations replaced from the base.
    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return TC_CURVE; }
    void Draw(CDC* pDC) override;
    void DrawTracker() override;
    // The bounds of what is drawn, as computed: empty when nothing is.
    CRect GetBoundRect() const override { return CRect(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight); }
    CRect GetInvalidRect() const override;
    int HitTest(int x, int y) override;
    // The curve's editing sheet: its page filled from the curve; on OK the curve takes
    // the page's values and the step its system opened is closed.
    int EditProperties(int flags, int x, int y) override;
    void SaveTo(CMemFile& file) override;
    void LoadFrom(CMemFile& file) override;
    void WriteUndo(int op) override;
    void WriteRedo(int op) override;
    void ReadUndo(int op) override;
    void ReadRedo(int op) override;

private:
    // Writes (bStore) or reads a journal record: op `whole` (10 undo, 1 redo) carries
    // the whole curve, op 80 the attributes and fields, other operations nothing.
    void TransferJournal(CMemFile* f, int op, JournalOp whole, bool bStore);

public:
    // Operations the curves add, in this order.
    virtual void SetCoordSystem(CXyCoordSystem* system);
    // Recomputes the bounding rectangle from the system's geometry.
    virtual void Recalc();
    // Ranges in ascending order, parameters made usable.
    virtual void Normalize() {}
    // Draws the sampled runs clipped to the plot area.
    virtual void DrawPolyline(CDC* pDC);
    // Fills the runs for a mapping (nothing in the base).
    virtual void Sample(const XyMapping& m, XySamples& out) const {}
    // Bounding rectangle of what the plot-area walk would draw.
    virtual void ComputeBounds();
    static int ClampCoord(double v) { return XyMapping::Clamp(v); }
    // Hit test of the curve itself at document point (x, y), mapped at 144.
    virtual bool HitCurve(const XyMapping& m, CPoint p) const { return false; }

    // The parameters of the class by name, for the dump; the ints are stored as ints.
    virtual void ForEachParam(const std::function<void(const char*, double)>& fn) const {}
    // The texts of the class by name (the expressions of expression curves), as stored.
    virtual void ForEachText(const std::function<void(const char*, const std::string&)>& fn) const {}
    // An expression that does not compile (the curve then draws nothing): its text as
    // stored, or null when every expression of the curve is usable.
    virtual const std::string* BrokenExpression() const { return nullptr; }

    // Colour, width, rotation.
    COLORREF GetColor() const { return m_crColor; }
    int GetPenWidth() const { return m_nPenWidth; }
    int GetRotation() const { return m_nRotation; }
    void SetAttributes(COLORREF color, int width, int rotation);
    CXyCoordSystem* GetCoordSystem() const;
    // The system's mapping at resolution res with this curve's rotation.
    bool GetMapping(int res, XyMapping& m) const;

    // The curve part of the records, 12 bytes after the base record.
    static constexpr int CURVE_PART_SIZE = 12;

protected:
    // The class fields of every medium: the same layout in files, clipboard and
    // journal. Reading sets the archive's error on values the class refuses.
    virtual void WriteFields(CArchive& ar) const {}
    virtual void ReadFields(CArchive& ar) {}
    void WriteCurvePart(CArchive& ar) const;
    void ReadCurvePart(CArchive& ar);
    // The pen of the curve at resolution res.
    int PixelWidth(int res) const;
    // Walks the runs as the plot-area clipping does, calling line(from, to) for
    // every drawn piece and point(p) for every point that would be drawn.
    static void WalkRuns(const XyMapping& m, const XySamples& s, const std::function<void(CPoint, CPoint)>& line);
    // Tolerance test along the dependent axis: |a - b| < tol with doubles.
    static bool Near(double a, double b, double tol);

    COLORREF m_crColor = 0;
    std::int32_t m_nPenWidth = 20;
    std::int32_t m_nRotation = 0;
};

// Reads a double that must be finite; anything else damages the record.
double ReadFinite(CArchive& ar);

// The pieces the curves' records are built of. A form word (the curve's form or
// kind) and the reserved word after it:
void WriteFormWord(CArchive& ar, std::int32_t form);
std::int32_t ReadFormWord(CArchive& ar);
// Parameters, one double each, read as ReadFinite reads them:
void WriteDoubles(CArchive& ar, std::initializer_list<double> values);
void ReadDoubles(CArchive& ar, std::initializer_list<double*> values);
// A stored form or kind outside 0..last damages the record.
void CheckForm(CArchive& ar, std::int32_t form, std::int32_t last);
// 8 reserved bytes, then the range (24 bytes together).
void WriteRange(CArchive& ar, double start, double end);
void ReadRange(CArchive& ar, double& start, double& end);
