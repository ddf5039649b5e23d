// CXyCoordSystem: lifetime, mapping, records, the curve list and its selection.
#include "analytic/XyCoordSystem.h"

#include "analytic/XyCurves.h"
#include "analytic/XyExprCurves.h"
#include "core/DocServices.h"
#include "core/Geometry.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"
#include "platform/Resolution.h"
#include "platform/Units.h"

#include <algorithm>
#include <cmath>

namespace {

// Smallest curve entry: type code, base record, curve part.
constexpr std::size_t kMinCurveEntry = 4 + CSlateBase::BASE_RECORD_SIZE + CXyCurve::CURVE_PART_SIZE;

// A scale may be stored with a negative sign; only its length counts for the mapping.
int AbsLength(int hundredths)
{
    const int v = HundredthsMmToUnits(hundredths);
    return v < 0 ? -v : v;
}

} // namespace

// Both limits are accepted. NaN and infinities are refused by the first test.
bool IsValidUnitsPerScale(double v) { return std::isfinite(v) && v >= XY_MIN_UNITS && v <= XY_MAX_UNITS; }

CXyCoordSystem::CXyCoordSystem()
    : m_xAxisAttr(g_defaultLineAttr), m_yAxisAttr(g_defaultLineAttr), m_scaleAttr(g_defaultLineAttr)
{
}

// Without an active document no identifier is taken, even when one is asked for.
CXyCoordSystem::CXyCoordSystem(bool bAssignId) : CXyCoordSystem()
{
    if (bAssignId)
        if (CDocServices* doc = GetActiveServices())
            m_nId = doc->TakeNextId();
}

// The system owns the curves in m_curves; the selection and the hit pointer only refer to them.
CXyCoordSystem::~CXyCoordSystem()
{
    for (CXyCurve* c : m_curves)
        delete c;
}

// Called after each change that may have touched the angle, so the stored rotation stays in normal
// form.
void CXyCoordSystem::ComputeMetrics() { m_nRotation = NormalizeAngle(m_nRotation); }

CPoint CXyCoordSystem::GetOrigin(int res) const { return GetMapping(res).origin; }

// Builds a fresh snapshot for one resolution from the current fields. Nothing is cached, so a
// mapping taken before a change of frame or attributes is out of date afterwards.
XyMapping CXyCoordSystem::GetMapping(int res) const
{
    XyMapping m;
    m.res = res;
    const CRect base = GetBoundRect();
    m.frame = CRect(DeviceScale(base.left, res), DeviceScale(base.top, res), DeviceSize(base.right, res),
                    DeviceSize(base.bottom, res));
    // The plot area's inset is 20 document units at every resolution: in device
    // pixels a print at 600 dpi ran its curves to a quarter of the window's inset.
    m.plot = m.frame.Inflated(-DeviceScale(XY_PLOT_INSET, res));
    // The page in device units with 64 to spare on each side: a page width of 1000 at resolution
    // 288 becomes 2000, and the right edge 2064.
    m.view = CRect(-64, -64, MulDivRound(GetPageWidth(), res, 144) + 64, MulDivRound(GetPageHeight(), res, 144) + 64);
    // The inner limit turns a zero scale into one unit; the outer one keeps a small scale from
    // rounding to zero at a low resolution.
    m.sx = std::max(1, DeviceScale(std::max(1, AbsLength(m_nScaleX)), res));
    m.sy = std::max(1, DeviceScale(std::max(1, AbsLength(m_nScaleY)), res));
    // Offsets keep their sign, unlike the scales, as they may point either way from the centre.
    const int offX = DeviceScale(HundredthsMmToUnits(m_nOffsetX), res);
    const int offY = DeviceScale(HundredthsMmToUnits(m_nOffsetY), res);
    // The origin is the frame's centre plus the offset. Sides at 100 and 301 give 200 by integer
    // division, and an offset of 10 moves that to 210. The 64-bit sum cannot overflow before it is
    // clamped.
    m.origin = CPoint(ClampUnits((std::int64_t(m.frame.left) + m.frame.right) / 2 + offX),
                      ClampUnits((std::int64_t(m.frame.top) + m.frame.bottom) / 2 + offY));
    m.ux = m_dUnitsPerScaleX;
    m.uy = m_dUnitsPerScaleY;
    m.rotation = NormalizeAngle(m_nRotation);
    const double th = AngleToRadians(m.rotation);
    m.cs = std::cos(th);
    m.sn = std::sin(th);
    return m;
}

// ---- Records -----------------------------------------------------------------------------

void CXyCoordSystem::WriteCurvePart(CArchive& ar) const
{
    ar.WriteInt32(m_crCurveColor);
    ar.WriteInt32(m_nCurveWidth);
    ar.WriteInt32(m_nCurveRotation);
}

void CXyCoordSystem::ReadCurvePart(CArchive& ar)
{
    m_crCurveColor = ar.ReadInt32();
    m_nCurveWidth = ar.ReadInt32();
    m_nCurveRotation = ar.ReadInt32();
}

namespace {

// The attribute block's integers in record order: nine after the three line
// attributes, three after the two values per tick.
using SystemInt = std::int32_t CXyCoordSystem::*;
// Writing and reading both walk this table, so moving or adding an entry changes the stored
// layout. The local array in ReadAttributeBlock has to keep the same size.
constexpr SystemInt kBlockInts[9] = {
    &CXyCoordSystem::m_nArrowLength, &CXyCoordSystem::m_nArrowAngle, &CXyCoordSystem::m_crArrowColor,
    &CXyCoordSystem::m_nScaleX,      &CXyCoordSystem::m_nScaleY,     &CXyCoordSystem::m_nScaleHeight,
    &CXyCoordSystem::m_nOffsetX,     &CXyCoordSystem::m_nOffsetY,    &CXyCoordSystem::m_nRotation,
};
constexpr SystemInt kBlockFlags[3] = {&CXyCoordSystem::m_bDrawScale, &CXyCoordSystem::m_bDrawXAxis,
                                      &CXyCoordSystem::m_bDrawYAxis};

} // namespace

// The layout is three line attributes, nine integers, two doubles and three flags;
// ReadAttributeBlock must follow it exactly.
void CXyCoordSystem::WriteAttributeBlock(CArchive& ar) const
{
    m_xAxisAttr.Write(ar);
    m_yAxisAttr.Write(ar);
    m_scaleAttr.Write(ar);
    for (SystemInt f : kBlockInts)
        ar.WriteInt32(this->*f);
    ar.WriteDouble(m_dUnitsPerScaleX);
    ar.WriteDouble(m_dUnitsPerScaleY);
    for (SystemInt f : kBlockFlags)
        ar.WriteInt32(this->*f);
}

void CXyCoordSystem::ReadAttributeBlock(CArchive& ar)
{
    // Everything is read into locals first, so a refused block leaves the system's own attributes
    // as they were.
    LineAttr x, y, s;
    x.Read(ar);
    y.Read(ar);
    s.Read(ar);
    std::int32_t v[9];
    for (std::int32_t& w : v)
        w = ar.ReadInt32();
    const double ux = ar.ReadDouble();
    const double uy = ar.ReadDouble();
    // Braced initializers are evaluated from left to right, so the flags are read in record order.
    const std::int32_t flags[3] = {ar.ReadInt32(), ar.ReadInt32(), ar.ReadInt32()};
    // Every mapping divides by the values per tick: only what the page accepts.
    if (ar.Failed() || !IsValidUnitsPerScale(ux) || !IsValidUnitsPerScale(uy)) {
        // The error also tells Serialize and LoadFrom not to go on to the curves.
        ar.SetError();
        return;
    }
    m_xAxisAttr = x;
    m_yAxisAttr = y;
    m_scaleAttr = s;
    for (std::size_t i = 0; i < std::size(kBlockInts); ++i)
        this->*kBlockInts[i] = v[i];
    m_dUnitsPerScaleX = ux;
    m_dUnitsPerScaleY = uy;
    for (std::size_t i = 0; i < std::size(kBlockFlags); ++i)
        this->*kBlockFlags[i] = flags[i];
    ComputeMetrics();
}

// Loading reads the same sequence that WriteBody stores. The selection is not part of it, so it
// ends up empty.
void CXyCoordSystem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        WriteBaseRecord(ar);
        WriteBody(ar, 0);
        return;
    }
    ReadBaseRecord(ar);
    ReadCurvePart(ar);
    ReadAttributeBlock(ar);
    if (!ar.Failed())
        ReadCurves(ar, 0);
    DeselectAllCurves();
}

// Medium 0 reads each curve through this archive; any other value lets the curve load itself from
// the underlying file. It must be the value WriteBody was given.
bool CXyCoordSystem::ReadCurves(CArchive& ar, int medium)
{
    const std::int32_t count = ar.ReadInt32();
    // The count is checked against the bytes left before anything is created. If the smallest
    // entry were 100 bytes and 450 remained, 4 curves would pass and 5 would not. Negative counts
    // are caught before the cast makes them huge.
    if (ar.Failed() || count < 0 || std::size_t(count) > ar.Remaining() / kMinCurveEntry) {
        ar.SetError();
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const int code = ar.ReadInt32();
        // CreateCurve puts the curve in m_curves before its data is read, so the system already
        // owns it if reading fails.
        CXyCurve* curve = ar.Failed() ? nullptr : CreateCurve(code);
        if (curve && medium == 0)
            curve->Serialize(ar);
        else if (curve)
            curve->LoadFrom(ar.GetFile());
        // An unknown type code, or a record that did not read whole, ends the list.
        if (!curve || ar.Failed() || ar.GetFile().IsDamaged()) {
            ar.SetError();
            return false;
        }
        ar.CountRecord();
    }
    return !ar.Failed();
}

void CXyCoordSystem::WriteBody(CArchive& ar, int medium) const
{
    WriteCurvePart(ar);
    WriteAttributeBlock(ar);
    ar.WriteInt32(std::int32_t(m_curves.size()));
    for (CXyCurve* c : m_curves) {
        ar.WriteInt32(c->GetTypeCode());
        if (medium == 0)
            c->Serialize(ar);
        else
            c->SaveTo(ar.GetFile());
    }
}

// The base data goes first, then the body in medium 1, as LoadFrom expects.
void CXyCoordSystem::SaveTo(CMemFile& file)
{
    CSlateBase::SaveTo(file);
    CArchive ar(file, CArchive::store);
    WriteBody(ar, 1);
}

void CXyCoordSystem::LoadFrom(CMemFile& file)
{
    CSlateBase::LoadFrom(file);
    CArchive ar(file, CArchive::load);
    // Data too short even for the curve part is marked as failed before it is read.
    if (file.Remaining() < std::size_t(CXyCurve::CURVE_PART_SIZE))
        ar.SetError();
    if (CDocServices* doc = GetActiveServices())
        m_nId = doc->TakeNextId(); // a pasted system never keeps its clipboard identifier
    ReadCurvePart(ar);
    ReadAttributeBlock(ar);
    if (!ar.Failed() && ReadCurves(ar, 1)) {
        // A pasted system is shifted by 50 units both ways so that it does not cover its original;
        // the curves must then follow the moved frame.
        MoveBy(50, 50);
        RecalcCurves();
    }
    DeselectAllCurves();
}

// ---- Curves ----------------------------------------------------------------------------

CXyCurve* CXyCoordSystem::MakeCurve(int typeCode)
{
    switch (typeCode) {
    case TC_XY_LINE: return new CXyLine();
    case TC_TRIG_CURVE: return new CXyTrigCurve();
    case TC_PARABOLA: return new CXyParabola();
    case TC_HYPERBOLA: return new CXyHyperbola();
    case TC_XY_ELLIPSE: return new CXyEllipse();
    case TC_EXP_LOG_CURVE: return new CXyExpLogCurve();
    case TC_FUNCTION_CURVE: return new CXyFunctionCurve();
    case TC_POLAR_CURVE: return new CXyPolarCurve();
    case TC_PARAMETRIC_CURVE: return new CXyParametricCurve();
    default: return nullptr;
    }
}

// Appends without reordering, unlike AddCurve, so a list being read keeps its stored order.
CXyCurve* CXyCoordSystem::CreateCurve(int typeCode)
{
    CXyCurve* curve = MakeCurve(typeCode);
    if (!curve)
        return nullptr;
    curve->SetCoordSystem(this);
    m_curves.push_back(curve);
    return curve;
}

CXyCurve* CXyCoordSystem::FindCurve(int id) const
{
    for (CXyCurve* c : m_curves)
        if (c->GetId() == id)
            return c;
    return nullptr;
}

void CXyCoordSystem::AddCurve(CXyCurve* curve)
{
    // A curve already in the list is refused, as a second entry would make the destructor delete
    // it twice.
    if (!curve || std::find(m_curves.begin(), m_curves.end(), curve) != m_curves.end())
        return;
    curve->SetCoordSystem(this);
    m_curves.push_back(curve);
    // Parametric curves go to the end and each group keeps its order: parametric P followed by new
    // line L becomes L, P.
    std::stable_partition(m_curves.begin(), m_curves.end(),
                          [](const CXyCurve* c) { return c->GetTypeCode() != TC_PARAMETRIC_CURVE; });
}

void CXyCoordSystem::RecalcCurves()
{
    for (CXyCurve* c : m_curves) {
        c->SetCoordSystem(this);
        c->Recalc();
    }
}

bool CXyCoordSystem::IsChildSelected(const CSlateBase* child) const
{
    return std::find(m_selectedCurves.begin(), m_selectedCurves.end(), child) != m_selectedCurves.end();
}

// Returns the curve's place in the selection. With A and B selected, B again gives 1 and a new C
// gives 2.
int CXyCoordSystem::SelectCurve(CXyCurve* curve)
{
    curve->Select();
    auto it = std::find(m_selectedCurves.begin(), m_selectedCurves.end(), curve);
    if (it == m_selectedCurves.end()) {
        m_selectedCurves.push_back(curve);
        // push_back may move the storage, so the iterator has to be taken again.
        it = m_selectedCurves.end() - 1;
    }
    return int(it - m_selectedCurves.begin());
}

void CXyCoordSystem::DeselectCurve(CXyCurve* curve) { RemoveSelected(m_selectedCurves, curve); }

void CXyCoordSystem::SelectChild(CSlateBase* child)
{
    // Both identifier and pointer must match, so null or another system's curve with an equal
    // identifier is ignored.
    if (auto* c = FindCurve(child ? child->GetId() : -1); c && c == child)
        SelectCurve(c);
}

void CXyCoordSystem::DeselectChild(CSlateBase* child)
{
    if (auto* c = dynamic_cast<CXyCurve*>(child))
        DeselectCurve(c);
}

void CXyCoordSystem::DeselectAllCurves()
{
    // Loops over a copy, because DeselectCurve takes entries out of m_selectedCurves.
    for (CSlateBase* c : std::vector<CSlateBase*>(m_selectedCurves))
        DeselectCurve(static_cast<CXyCurve*>(c));
}

void CXyCoordSystem::Deselect()
{
    if (!IsSelected())
        return;
    // The curves are deselected before the system itself; the test above makes this a no-op for an
    // unselected system.
    DeselectAllCurves();
    CChildContainer::Deselect();
}

void CXyCoordSystem::DeleteCurve(CXyCurve* curve)
{
    const auto it = std::find(m_curves.begin(), m_curves.end(), curve);
    if (it == m_curves.end())
        return;
    // The selection and the hit pointer must let go of the curve before it is deleted, or they
    // would point to freed memory. A curve that is not in m_curves is left untouched.
    DeselectCurve(curve);
    if (m_pHitCurve == curve)
        m_pHitCurve = nullptr;
    m_curves.erase(it);
    delete curve;
}

void CXyCoordSystem::DeleteSelectedCurves()
{
    // A copy again: each deletion shrinks the selection during the loop.
    for (CSlateBase* c : std::vector<CSlateBase*>(m_selectedCurves))
        DeleteCurve(static_cast<CXyCurve*>(c));
}

void CXyCoordSystem::DeleteAllCurves()
{
    // Copied for the same reason, since DeleteCurve erases from m_curves.
    for (CXyCurve* c : std::vector<CXyCurve*>(m_curves))
        DeleteCurve(c);
}

// True means the child was one of this system's curves and is now deleted, so the caller must not
// use the pointer again. Null, other objects and curves of other systems give false and stay as
// they are.
bool CXyCoordSystem::RemoveWithDependents(CSlateBase* child)
{
    auto* curve = dynamic_cast<CXyCurve*>(child);
    if (!curve || std::find(m_curves.begin(), m_curves.end(), curve) == m_curves.end())
        return false;
    DeleteCurve(curve);
    return true;
}
