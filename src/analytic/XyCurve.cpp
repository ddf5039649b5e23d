// CXyCurve: mapping, sampling buffers, the clipped polyline, bounds and records.
#include "analytic/XyCurve.h"

#include "analytic/XyCoordSystem.h"
#include "analytic/XyInternal.h"
#include "core/DocServices.h"
#include "core/Geometry.h"
#include "core/UndoJournal.h"
#include "platform/ActiveView.h"
#include "platform/Archive.h"
#include "platform/DC.h"
#include "platform/MemFile.h"
#include "platform/Units.h"

#include <algorithm>
#include <cmath>
#include <limits>

// ---- Mapping ---------------------------------------------------------------------------

namespace {

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3. The result stays a double so that
// ClampInt can bound it before the conversion to int.
double RoundHalfAwayD(double v) { return v < 0 ? std::trunc(v - 0.5) : std::trunc(v + 0.5); }

int ClampInt(double v)
{
    // The lower bound stops one above the smallest int, because that value is the coordinate of
    // XY_NO_POINT: a far-off real point must not turn into the marker for a missing one.
    constexpr double lo = std::numeric_limits<int>::min() + 1.0;
    constexpr double hi = std::numeric_limits<int>::max();
    return v < lo ? int(lo) : v > hi ? int(hi) : int(v);
}

} // namespace

namespace {
bool g_bClearUpper = true;
} // namespace

void SetUpperVectorClearing(bool on) { g_bClearUpper = on; }

void ClearUpperVectorState()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // The processor is asked once and the answer kept; vzeroupper is an illegal instruction on a
    // processor without AVX, so the test has to stay in front of it.
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx && g_bClearUpper)
        asm volatile("vzeroupper" ::: "memory");
#endif
}

double XyMapping::IdxX(double v) const
{
    // With 50 pixels per tick and 2 units per tick, v = 3 gives 3 * 50 / 2 = 75. Infinite results
    // end at plus or minus 40000000, which still fits an int, and NaN becomes 0, so IntIdxX can
    // convert whatever comes back.
    const double r = std::trunc(v * sx / ux);
    return std::isnan(r) ? 0 : std::clamp(r, -2.0 * XY_COORD_LIMIT, 2.0 * XY_COORD_LIMIT);
}

double XyMapping::IdxY(double v) const
{
    const double r = std::trunc(v * sy / uy);
    return std::isnan(r) ? 0 : std::clamp(r, -2.0 * XY_COORD_LIMIT, 2.0 * XY_COORD_LIMIT);
}

int XyMapping::IntIdxX(double v) const { return int(IdxX(v)); }
int XyMapping::IntIdxY(double v) const { return int(IdxY(v)); }


// Rows grow downwards, hence the signs: with cs = 0 and sn = 1 a point 10 to the right of the
// origin lands 10 rows above it, a quarter turn counter-clockwise.
CPoint XyMapping::Rotate(CPoint p) const
{
    // The marker has to be caught before the arithmetic, which would turn it into an ordinary
    // point and join the runs it is meant to break.
    if (p == XY_NO_POINT || rotation == 0)
        return p;
    const double dx = double(p.x) - origin.x;
    const double dy = double(p.y) - origin.y;
    return CPoint(ClampInt(origin.x + RoundHalfAwayD(dx * cs + dy * sn)),
                  ClampInt(origin.y + RoundHalfAwayD(dy * cs - dx * sn)));
}

// The inverse of Rotate up to rounding, with the sign of sn swapped. It does not look for
// XY_NO_POINT, so it is meant for real points.
CPoint XyMapping::RotateBack(CPoint p) const
{
    if (rotation == 0)
        return p;
    const double dx = double(p.x) - origin.x;
    const double dy = double(p.y) - origin.y;
    return CPoint(ClampInt(origin.x + RoundHalfAwayD(dx * cs - dy * sn)),
                  ClampInt(origin.y + RoundHalfAwayD(dy * cs + dx * sn)));
}

namespace {

// The plot area's corners in the unrotated grid, relative to the origin.
void UnrotatedPlotBox(const XyMapping& m, double& minX, double& maxX, double& minY, double& maxY)
{
    // Only what lies on the page can be seen: a damaged file's huge frame costs no
    // more than the page does.
    const CRect box(std::max(m.plot.left, m.view.left), std::max(m.plot.top, m.view.top),
                    std::min(m.plot.right, m.view.right), std::min(m.plot.bottom, m.view.bottom));
    minX = minY = std::numeric_limits<double>::max();
    maxX = maxY = std::numeric_limits<double>::lowest();
    // The margin Window adds cannot make this valid again: for x it yields 1 - 3 = -2 to -8 + 3 =
    // -5, for y 8 - 3 = 5 to -1 + 3 = 2, both with the start above the end.
    if (box.left > box.right || box.top > box.bottom) {
        minX = minY = 1;
        maxX = maxY = -8; // an empty window, however wide the margin
        return;
    }
    // The extremes of a turned rectangle lie at its corners, so turning these four back by the
    // inverse rotation is enough to bound the whole area.
    const double xs[2] = {double(box.left), double(box.right)};
    const double ys[2] = {double(box.top), double(box.bottom)};
    for (double x : xs)
        for (double y : ys) {
            const double dx = x - m.origin.x, dy = y - m.origin.y;
            const double ux = dx * m.cs - dy * m.sn;
            const double uy = dy * m.cs + dx * m.sn;
            minX = std::min(minX, ux);
            maxX = std::max(maxX, ux);
            minY = std::min(minY, uy);
            maxY = std::max(maxY, uy);
        }
}

// Rounds outwards and adds three samples on each side: 10.2 to 20.7 becomes 7 to 24. The clamp
// keeps both ends convertible to int.
std::pair<int, int> Window(double lo, double hi)
{
    const double limit = 2.0 * XY_COORD_LIMIT;
    return {int(std::clamp(std::floor(lo) - 3, -limit, limit)), int(std::clamp(std::ceil(hi) + 3, -limit, limit))};
}

} // namespace

std::pair<int, int> XyMapping::VisibleX() const
{
    double minX, maxX, minY, maxY;
    UnrotatedPlotBox(*this, minX, maxX, minY, maxY);
    return Window(minX, maxX);
}

std::pair<int, int> XyMapping::VisibleY() const
{
    // Sample index j stands for pixel row origin.y - j.
    double minX, maxX, minY, maxY;
    // Changing the sign also swaps the ends. A box from 100 rows above the origin to 50 below has
    // minY = -100 and maxY = 50, and gives the indices -53 to 103.
    UnrotatedPlotBox(*this, minX, maxX, minY, maxY);
    return Window(-maxY, -minY);
}

// ---- Records --------------------------------------------------------------------------

double ReadFinite(CArchive& ar)
{
    const double v = ar.ReadDouble();
    if (!std::isfinite(v))
        ar.SetError();
    // A refused value is still returned; only the archive's error tells the caller that the record
    // is damaged.
    return v;
}

void WriteFormWord(CArchive& ar, std::int32_t form)
{
    ar.WriteInt32(form);
    ar.WriteInt32(0);
}

std::int32_t ReadFormWord(CArchive& ar)
{
    const std::int32_t form = ar.ReadInt32();
    // The reserved word is consumed whatever it holds; without this read every later field would
    // be taken four bytes too early.
    ar.ReadInt32();
    return form;
}

void CheckForm(CArchive& ar, std::int32_t form, std::int32_t last)
{
    if (form < 0 || form > last)
        ar.SetError();
}

// The order of the list is the record's layout, so the matching ReadDoubles call must name its
// targets in the same order.
void WriteDoubles(CArchive& ar, std::initializer_list<double> values)
{
    for (double v : values)
        ar.WriteDouble(v);
}

void ReadDoubles(CArchive& ar, std::initializer_list<double*> values)
{
    for (double* v : values)
        *v = ReadFinite(ar);
}

void WriteRange(CArchive& ar, double start, double end)
{
    ar.WriteDouble(0);
    ar.WriteDouble(start);
    ar.WriteDouble(end);
}

void ReadRange(CArchive& ar, double& start, double& end)
{
    // Skipped rather than read through ReadFinite, so the content of these bytes can never damage
    // a record.
    ar.Skip(8); // reserved
    start = ReadFinite(ar);
    end = ReadFinite(ar);
}

CXyCurve::CXyCurve() = default;

// Three words of four bytes make up CURVE_PART_SIZE, which LoadFrom checks against; a field added
// here must also go into ReadCurvePart and that constant.
void CXyCurve::WriteCurvePart(CArchive& ar) const
{
    ar.WriteInt32(std::int32_t(m_crColor));
    ar.WriteInt32(m_nPenWidth);
    ar.WriteInt32(m_nRotation);
}

void CXyCurve::ReadCurvePart(CArchive& ar)
{
    m_crColor = COLORREF(ar.ReadInt32());
    m_nPenWidth = ar.ReadInt32();
    m_nRotation = ar.ReadInt32();
}

// Base record, curve part and class fields follow in this order in both directions, and SaveTo and
// LoadFrom use the same order. Loading does not recompute the bounds here, unlike a read from the
// journal.
void CXyCurve::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        WriteBaseRecord(ar);
        WriteCurvePart(ar);
        WriteFields(ar);
        return;
    }
    ReadBaseRecord(ar);
    ReadCurvePart(ar);
    ReadFields(ar);
}

void CXyCurve::SaveTo(CMemFile& file)
{
    CArchive ar(file, CArchive::store);
    WriteBaseRecord(ar);
    WriteCurvePart(ar);
    WriteFields(ar);
}

void CXyCurve::LoadFrom(CMemFile& file)
{
    CArchive ar(file, CArchive::load);
    // Only the fixed part can be checked here, since the length of the class fields depends on the
    // class; ReadFields reports its own damage through the archive.
    if (file.Remaining() < std::size_t(BASE_RECORD_SIZE + CURVE_PART_SIZE))
        ar.SetError();
    ReadBaseRecord(ar);
    ReadCurvePart(ar);
    ReadFields(ar);
    if (CDocServices* doc = GetActiveServices())
        m_nId = doc->TakeNextId(); // a pasted curve never keeps its clipboard identifier
}

// Journal: op 10 (undo) and op 1 (redo) carry the whole curve, op 80 the attributes
// and the class fields.
void CXyCurve::WriteUndo(int op) { TransferJournal(ActiveUndoStream(), op, JournalOp::Delete, true); }
void CXyCurve::WriteRedo(int op) { TransferJournal(ActiveRedoStream(), op, JournalOp::Create, true); }
void CXyCurve::ReadUndo(int op) { TransferJournal(ActiveUndoStream(), op, JournalOp::Delete, false); }
void CXyCurve::ReadRedo(int op) { TransferJournal(ActiveRedoStream(), op, JournalOp::Create, false); }

// The four journal operations differ only in stream, direction and the operation that means the
// whole curve. For undo, op 10 moves base record, curve part and fields, op 80 leaves out the base
// record, and other operations return before the stream is touched.
void CXyCurve::TransferJournal(CMemFile* f, int op, JournalOp whole, bool bStore)
{
    if (!f || !IsOneOf(op, {whole, JournalOp::Properties}))
        return;
    CArchive ar(*f, bStore ? CArchive::store : CArchive::load);
    // Writer and reader derive this from the same op. If they disagreed, the base record would be
    // read as attributes and everything after it in the stream would be shifted.
    const bool bWhole = ToJournalOp(op) == whole;
    if (bStore) {
        if (bWhole)
            WriteBaseRecord(ar);
        WriteCurvePart(ar);
        WriteFields(ar);
        return;
    }
    if (bWhole)
        ReadBaseRecord(ar);
    ReadCurvePart(ar);
    ReadFields(ar);
    // The bounds depend on the fields just read and on the owning system, so they are sampled
    // anew.
    Recalc();
}

// ---- Attributes and mapping -----------------------------------------------------------------

void CXyCurve::SetAttributes(COLORREF color, int width, int rotation)
{
    // Only stores the values. A new rotation moves the curve on the page, so the caller has to
    // follow with Recalc before the bounds are used.
    m_crColor = color;
    m_nPenWidth = width;
    m_nRotation = rotation;
}

void CXyCurve::SetCoordSystem(CXyCoordSystem* system) { SetOwner(system); }

// Null when there is no owner or the owner is something else; GetMapping then fails, and the curve
// neither draws nor can be hit.
CXyCoordSystem* CXyCurve::GetCoordSystem() const { return dynamic_cast<CXyCoordSystem*>(GetOwner()); }

bool CXyCurve::GetMapping(int res, XyMapping& m) const
{
    const CXyCoordSystem* system = GetCoordSystem();
    if (!system)
        return false;
    m = system->GetMapping(res);
    // Summed in 64 bits because a stored rotation is not range-checked and could overflow an int.
    // A system at 30000 and a curve at 9000 give 39000, which the remainder brings to 3000; a
    // negative remainder is left to NormalizeAngle.
    m.rotation = NormalizeAngle(int((std::int64_t(m.rotation) + m_nRotation) % 36000));
    const double th = AngleToRadians(m.rotation);
    // The system's own cosine and sine belong to its rotation alone and would place the curve
    // wrongly once the curve's is added.
    m.cs = std::cos(th);
    m.sn = std::sin(th);
    return true;
}

int CXyCurve::PixelWidth(int res) const
{
    // A negative stored width counts by its magnitude. The width goes through document units first
    // and is then scaled to the device.
    const int stored = HundredthsMmToUnits(m_nPenWidth < 0 ? -m_nPenWidth : m_nPenWidth);
    return DeviceScale(stored, res);
}

// The comparison is strict, so a tolerance of 0 matches nothing, and a NaN on either side is never
// near.
bool CXyCurve::Near(double a, double b, double tol) { return std::fabs(a - b) < tol; }

// ---- Plotting ------------------------------------------------------------------------------

namespace {

// The plot-area walk: line(from, to) for every piece drawn; a point alone is
// reported as line(p, p).
template <class Line>
void Walk(const XyMapping& m, const XySamples& s, Line&& line)
{
    const CRect& r = m.plot;
    const auto inside = [&r](CPoint p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; };
    for (const auto& [first, count] : s.runs) {
        // start means the next drawn point opens a new stroke, outside that the previous sample
        // lay beyond the plot area. Both begin afresh for each run, so no line joins two runs.
        bool start = true, outside = false;
        CPoint prev = XY_NO_POINT, pen;
        for (int k = first; k < first + count; ++k) {
            const CPoint q = s.points[std::size_t(k)];
            if (q == XY_NO_POINT) {
                // No real value: the line stops at the last drawn point.
                start = true;
                outside = false;
                prev = q;
                continue;
            }
            if (inside(q)) {
                const CPoint drawn = outside && prev != XY_NO_POINT ? CXyCoordSystem::ClipToFrame(r, prev, q) : q;
                if (start) {
                    pen = drawn;
                    // Reported as a piece of no length so that a single visible sample still
                    // counts in ComputeBounds.
                    line(drawn, drawn);
                    start = false;
                } else {
                    line(pen, drawn);
                    pen = drawn;
                }
                outside = false;
            } else {
                // Leaving the area: the stroke ends on the border, so with the right edge at 100 a
                // step from (90,50) to (110,50) is drawn up to (100,50). Further samples outside
                // find outside set and draw nothing.
                if (!outside && !start && prev != XY_NO_POINT) {
                    const CPoint cross = CXyCoordSystem::ClipToFrame(r, prev, q);
                    line(pen, cross);
                    start = true;
                }
                outside = true;
            }
            prev = q;
        }
    }
}

} // namespace

void CXyCurve::WalkRuns(const XyMapping& m, const XySamples& s, const std::function<void(CPoint, CPoint)>& line)
{
    Walk(m, s, line);
}


void CXyCurve::DrawPolyline(CDC* pDC)
{
    // The mapping is taken at the device's own resolution, so a printer gets samples on its finer
    // grid instead of enlarged screen points.
    XyMapping m;
    if (!pDC || !GetMapping(pDC->GetResolution(), m))
        return;
    XySamples s;
    Sample(m, s);
    if (s.runs.empty())
        return;
    const CPen old = pDC->SelectPen(CPen{PS_INSIDEFRAME, PixelWidth(pDC->GetResolution()), m_crColor, true});
    // Pieces joined end to end go out as one polyline.
    std::vector<CPoint> stroke;
    const auto flush = [&] {
        if (stroke.size() > 1)
            pDC->Polyline(stroke.data(), int(stroke.size()));
        stroke.clear();
    };
    Walk(m, s, [&](CPoint a, CPoint b) {
        // The pieces (A,A), (A,B), (B,C) collect into the one polyline A B C. A piece that starts
        // elsewhere, or has no length, closes the stroke; a stroke of a single vertex is dropped
        // by flush.
        if (stroke.empty() || stroke.back() != a || a == b) {
            flush();
            stroke.push_back(a);
        }
        if (a != b)
            stroke.push_back(b);
    });
    flush();
    pDC->SelectPen(old);
}


void CXyCurve::Draw(CDC* pDC) { DrawPolyline(pDC); }

void CXyCurve::ComputeBounds()
{
    XyMapping m;
    XySamples s;
    // Resolution 144 is document units. Without a system the samples stay empty, the walk reports
    // nothing and the bounds become all zero.
    if (GetMapping(144, m))
        Sample(m, s);
    bool any = false;
    CRect rc;
    Walk(m, s, [&](CPoint a, CPoint b) {
        for (CPoint p : {a, b}) {
            if (!any) {
                // The first point seeds the rectangle; starting from a zero one would stretch the
                // bounds to the page's corner.
                rc = CRect(p.x, p.y, p.x, p.y);
                any = true;
            }
            rc = CRect(std::min(rc.left, p.x), std::min(rc.top, p.y), std::max(rc.right, p.x), std::max(rc.bottom, p.y));
        }
    });
    if (!any)
        rc = CRect();
    m_nX = rc.left;
    m_nY = rc.top;
    m_nWidth = rc.right - rc.left;
    m_nHeight = rc.bottom - rc.top;
}

void CXyCurve::Recalc() { ComputeBounds(); }

CRect CXyCurve::GetInvalidRect() const
{
    // All four zero is how ComputeBounds records that nothing is drawn. A single point at (40,60)
    // also has no size but is not taken for that: it gives 24, 44 to 56, 76. DrawTracker takes the
    // same 16 off again, so the two must change together.
    if (m_nWidth == 0 && m_nHeight == 0 && m_nX == 0 && m_nY == 0)
        return CRect();
    return CRect(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight).Inflated(16);
}

int CXyCurve::HitTest(int x, int y)
{
    // Reset first, so that a miss does not leave the code of an earlier hit behind.
    m_nHitCode = HIT_NONE;
    XyMapping m;
    // The rectangle test comes first because it is cheap; the mapping and the class's own HitCurve
    // are needed only for points near the curve.
    if (!GetInvalidRect().Contains(x, y) || !GetMapping(144, m))
        return HIT_NONE;
    if (!HitCurve(m, CPoint(x, y)))
        return HIT_NONE;
    m_nHitCode = HIT_PART;
    return HIT_PART;
}

void CXyCurve::DrawTracker()
{
    const CRect rc = GetInvalidRect().Inflated(-16);
    if (GetInvalidRect().IsEmpty())
        return;
    xy_detail::XorMarks marks;
    const CRect c = DocToClient(rc);
    for (const CPoint& p : GetHandlePoints(c.left, c.top, c.right, c.bottom, 0))
        marks.Square(p);
}
