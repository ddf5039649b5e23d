/*
 * Lays out, draws, moves and records a short label with optional scripts that hangs on another
 * object. The anchor in the settings record is where the text stands, and the offset ties it to
 * the target: Recompute derives the anchor from target and offset, while the end of a move or
 * stretch derives the offset from the anchor. ComputeLayout turns the settings into sizes and
 * start points, which drawing, outline and bounding box share. Code that changes the anchor or the
 * settings finishes with SetBoundRect, whose arguments don't matter, to hand the newly measured
 * box to the base class.
 */
#include "plane/marks/TextMark.h"

#include "core/DocServices.h"
#include "core/Geometry.h"
#include "core/UndoJournal.h"
#include "plane/base/PgFigure.h"
#include "plane/base/PlaneRegistry.h"
#include "plane/base/PlaneUtil.h"
#include "platform/Archive.h"
#include "platform/DC.h"
#include "platform/MemFile.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>
#include <array>

namespace {

// Used for measuring only, so the escapement is left out: widths are taken along the unturned line
// and the points are turned afterwards. The lower limit of 1 is there because Qt refuses pixel
// sizes of 0 or less.
QFont MarkFont(const MarkSettings& s, int pixels, bool bItalic)
{
    QFont font(s.Face());
    font.setPixelSize(std::max(1, pixels));
    font.setWeight(s.IsBold() ? QFont::Bold : QFont::Normal);
    font.setItalic(bItalic);
    return font;
}

// The drawing counterpart of MarkFont, this time with the escapement. The two must agree on face,
// weight and height, or the measured box no longer fits the drawn text. A script at half of height
// 1 would get 0 and is raised to 1.
CFontSpec MarkFontSpec(const MarkSettings& s, int pixels, bool bItalic)
{
    CFontSpec f;
    f.nHeight = std::max(1, pixels);
    f.nWeight = s.IsBold() ? 700 : 400;
    f.bItalic = bItalic;
    f.nEscapement = s.Escapement();
    f.face = s.Face();
    return f;
}

// Width and line height of a text; without a running application (the file tools)
// a fixed proportion stands in for the font.
CSize Measure(const MarkSettings& s, int pixels, const QString& text)
{
    // Each UTF-16 unit counts as half the height: four letters at 20 pixels give a box 40 wide and
    // 20 high.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return CSize{int(text.size()) * std::max(1, pixels) / 2, std::max(1, pixels)};
    const QFontMetrics fm(MarkFont(s, pixels, s.IsItalic()));
    return CSize{fm.horizontalAdvance(text), fm.height()};
}

// The escapement as a rotation angle (hundredths of a degree), kept in one turn.
int TurnAngle(const MarkSettings& s) { return NormalizeAngle(int(std::int64_t(s.Escapement()) % 3600 * 10)); }

// When the rotation yields no point, the unturned one is used, so a caller gets a usable position
// in either case.
CPoint Turned(CPoint anchor, CPoint p, int angle)
{
    if (angle == 0)
        return p;
    const auto r = RotatePoint(anchor, p, angle);
    return r ? *r : p;
}

// Takes 64-bit sums and clamps them to the drawing range, so callers can add widths to coordinates
// near the limit without overflow.
CPoint At(std::int64_t x, std::int64_t y) { return CPoint(ClampUnits(x), ClampUnits(y)); }

} // namespace

CPgTextMark::CPgTextMark() { DeclareParents({FAMILY_ANY}); }

CPgTextMark::CPgTextMark(bool bAssignId, CPgObject* target) : CPgObject(bAssignId, 0, 0)
{
    DeclareParents({FAMILY_ANY});
    // A new mark starts from the active document's mark defaults, or from the built-in ones when
    // no document services are active.
    if (CDocServices* doc = GetActiveServices())
        m_settings = doc->MarkDefaults();
    else
        m_settings = MarkSettings::Defaults();
    SetParent(0, target);
    m_nLevel = 0;
    m_nOffsetX = m_nOffsetY = 5;
    const CPoint p = target ? target->GetPosition() : CPoint();
    // Matches the offset of 5 set above: a target at (100, 40) puts the anchor at (105, 45), just
    // as a later Recompute would.
    SetAnchor(std::int64_t(p.x) + 5, std::int64_t(p.y) + 5);
    SetBoundRect(0, 0, 0, 0);
}

void CPgTextMark::SetSettings(const MarkSettings& s)
{
    // The anchor lives inside the settings, so it is saved before the assignment. The position in
    // s is ignored, and new settings cannot move the mark.
    const CPoint anchor = GetAnchor();
    m_settings = s;
    m_settings.nX = anchor.x;
    m_settings.nY = anchor.y;
    SetBoundRect(0, 0, 0, 0);
}

void CPgTextMark::SetAnchor(std::int64_t x, std::int64_t y)
{
    m_settings.nX = ClampUnits(x);
    m_settings.nY = ClampUnits(y);
}

// ---- Layout ---------------------------------------------------------------------------------

CPgTextMark::Layout CPgTextMark::ComputeLayout(int res) const
{
    Layout l;
    const int h = HundredthsMmToUnits(m_settings.Height());
    // At 144 the layout is in document units; other resolutions scale like every
    // other drawn length.
    const bool device = res != 144;
    l.height = device ? DeviceSize(h, res) : h;
    const CSize main = Measure(m_settings, l.height, m_settings.Text());
    l.width = main.cx;
    l.textHeight = main.cy;
    // Both scripts are measured at the full main height although they are drawn at half of it, so
    // users of scriptWidth have to halve it.
    l.scriptWidth = std::max(Measure(m_settings, l.height, m_settings.Superscript()).cx,
                             Measure(m_settings, l.height, m_settings.Subscript()).cx);
    l.main = device ? CPoint(DeviceSize(m_settings.nX, res), DeviceSize(m_settings.nY, res)) : GetAnchor();
    // The gap is res / 72 rounded to the nearest whole unit: 2 at resolution 144, and 8 at 600,
    // where the quotient is 8.33.
    const int gap = (2 * res * 5 + 360) / 720;
    const std::int64_t sx = std::int64_t(l.main.x) + gap + l.width;
    // The scripts turn with the main text about its anchor.
    const int angle = TurnAngle(m_settings);
    l.sup = Turned(l.main, At(sx, l.main.y), angle);
    l.sub = Turned(l.main, At(sx, std::int64_t(l.main.y) + l.height / 2), angle);
    return l;
}

CRect CPgTextMark::GetBoundRect() const
{
    // Measuring builds fonts, so the last box is reused for as long as the settings compare equal
    // to those it was measured for.
    if (m_bMeasured && m_measured == m_settings)
        return m_rcMeasured;
    const Layout l = ComputeLayout(144);
    const CPoint lt = GetAnchor();
    // Half the script width, rounded up, because the scripts are drawn at half height: a measured
    // 31 adds 16.
    const std::int64_t right = std::int64_t(lt.x) + l.width + (std::int64_t(l.scriptWidth) + 1) / 2;
    const std::int64_t bottom = std::int64_t(lt.y) + l.textHeight;
    // The escapement counts tenths of a degree and the turn hundredths: 450 becomes 4500, and 3700
    // is first reduced to 100 and becomes 1000.
    const int angle = TurnAngle(m_settings);
    const std::array<CPoint, 4> corners = {lt, Turned(lt, At(lt.x, bottom), angle), Turned(lt, At(right, bottom), angle),
                                           Turned(lt, At(right, lt.y), angle)};
    // Grows from the anchor to the upright box around the four turned corners. It is larger than
    // the text itself when the text stands at a slant.
    CRect rc(lt.x, lt.y, lt.x, lt.y);
    for (const CPoint& c : corners)
        rc = CRect(std::min(rc.left, c.x), std::min(rc.top, c.y), std::max(rc.right, c.x), std::max(rc.bottom, c.y));
    m_measured = m_settings;
    m_rcMeasured = rc;
    m_bMeasured = true;
    return rc;
}

void CPgTextMark::SetBoundRect(int, int, int, int)
{
    const CRect rc = GetBoundRect();
    CPgObject::SetBoundRect(rc.left, rc.top, rc.right, rc.bottom);
}

// ---- Drawing ----------------------------------------------------------------------------------

void CPgTextMark::Draw(CDC* pDC)
{
    if (!pDC)
        return;
    const Layout l = ComputeLayout(pDC->GetResolution());
    // Font selections are not undone one by one; RestoreState at the end brings back the state
    // saved here.
    pDC->SaveState();
    const COLORREF oldColor = pDC->SetTextColor(COLORREF(m_lineAttr.crColor));
    pDC->SelectFont(MarkFontSpec(m_settings, l.height, m_settings.IsItalic()));
    pDC->TextOut(l.main.x, l.main.y, m_settings.Text());
    // The scripts are half as high and upright.
    pDC->SelectFont(MarkFontSpec(m_settings, l.height / 2, false));
    if (!m_settings.Subscript().isEmpty())
        pDC->TextOut(l.sub.x, l.sub.y, m_settings.Subscript());
    if (!m_settings.Superscript().isEmpty())
        pDC->TextOut(l.sup.x, l.sup.y, m_settings.Superscript());
    pDC->SetTextColor(oldColor);
    pDC->RestoreState();
}

void CPgTextMark::DrawOutline()
{
    // The turned box of the text: drawn twice, it is gone.
    const Layout l = ComputeLayout(144);
    const CPoint lt = GetAnchor();
    const std::int64_t right = std::int64_t(lt.x) + l.width + (std::int64_t(l.scriptWidth) + 1) / 2;
    const std::int64_t bottom = std::int64_t(lt.y) + l.textHeight;
    const int angle = TurnAngle(m_settings);
    // Polyline does not close a figure by itself, so the first corner is repeated as the fifth
    // point.
    const CPoint pts[5] = {Client(lt), Client(Turned(lt, At(right, lt.y), angle)),
                           Client(Turned(lt, At(right, bottom), angle)), Client(Turned(lt, At(lt.x, bottom), angle)),
                           Client(lt)};
    XorScope xor_;
    xor_.dc().Polyline(pts, 5);
}

int CPgTextMark::HitTest(int x, int y)
{
    // The test uses the upright box, so with slanted text a click in an empty corner of that box
    // also hits the mark.
    m_nHitCode = GetBoundRect().Contains(x, y) ? HIT_EDGE : HIT_NONE;
    return m_nHitCode;
}

// ---- Following the target and moving ------------------------------------------------------

void CPgTextMark::Recompute()
{
    // Without a target the anchor stays where it is and only the box is refreshed.
    if (const CPgObject* target = GetTarget()) {
        const CPoint p = target->GetPosition();
        SetAnchor(std::int64_t(p.x) + m_nOffsetX, std::int64_t(p.y) + m_nOffsetY);
    }
    SetBoundRect(0, 0, 0, 0);
}

void CPgTextMark::TakeOffsetFromTarget()
{
    // The inverse of Recompute: an anchor at x 130 with the target at 100 gives an offset of 30,
    // and the next Recompute returns to 130.
    if (const CPgObject* target = GetTarget()) {
        const CPoint p = target->GetPosition();
        m_nOffsetX = ClampUnits(std::int64_t(m_settings.nX) - p.x);
        m_nOffsetY = ClampUnits(std::int64_t(m_settings.nY) - p.y);
    }
}

void CPgTextMark::BeginMove(int, int x, int y) { m_ptDragStart = m_ptDragLast = CPoint(x, y); }

void CPgTextMark::MoveDrag(int, int x, int y)
{
    // Only the anchor follows the mouse here. The outline is laid out from the anchor and needs no
    // more; stored box and offset wait for EndMove.
    StepTo(m_ptDragLast, x, y,
           [this](int dx, int dy) { SetAnchor(std::int64_t(m_settings.nX) + dx, std::int64_t(m_settings.nY) + dy); });
}

void CPgTextMark::EndMove(int flags, int x, int y)
{
    MoveDrag(flags, x, y);
    SetBoundRect(0, 0, 0, 0);
    // The offset is where the mark now stands from its target: a mark dragged alone
    // keeps its new place, one moved with its target (a paste, the whole figure)
    // keeps the old one.
    TakeOffsetFromTarget();
}

void CPgTextMark::BeginStretch()
{
    m_nSavedX = m_settings.nX;
    m_nSavedY = m_settings.nY;
}

void CPgTextMark::Stretch(int oldL, int oldT, int oldR, int, int newL, int newT, int newR, int)
{
    // Each step starts from the anchor saved by BeginStretch, so the steps of one drag do not add
    // up. One factor, taken from the widths, serves both directions, and the text height does not
    // change. Without a factor or a point the anchor stays as the last step left it.
    const auto k = StretchFactor(oldL, oldR, newL, newR);
    if (const auto p = k ? StretchPoint(CPoint(m_nSavedX, m_nSavedY), oldL, oldT, newL, newT, *k) : std::nullopt)
        SetAnchor(p->x, p->y);
}

void CPgTextMark::EndStretch()
{
    SetBoundRect(0, 0, 0, 0);
    TakeOffsetFromTarget();
}

int CPgTextMark::EditProperties(int, int, int)
{
    // The dialog works on a copy, so a cancel leaves the mark untouched.
    MarkSettings s = m_settings;
    if (!RunMarkDialog(s))
        return 0; // the figure drops the step it opened
    CDocServices* doc = GetActiveServices();
    // The area is reported twice: here for the old text, which must be known before the settings
    // change, and below for the new one.
    if (doc)
        doc->AddDirtyRect(GetInvalidRect());
    SetSettings(s);
    if (doc) {
        doc->AddDirtyRect(GetInvalidRect());
        // The undo record is closed after SetSettings, when the mark already holds its new state.
        if (doc->Journal().IsEnabled())
            doc->Journal().EndUndoRecord();
    }
    return 0;
}

// ---- Records --------------------------------------------------------------------------------

void CPgTextMark::WriteFields(CArchive& ar, Medium)
{
    // ReadFields takes the values back in exactly this order: target id, both offsets, settings.
    WriteParentId(ar, 0);
    ar.WriteInt32(m_nOffsetX);
    ar.WriteInt32(m_nOffsetY);
    m_settings.Write(ar);
}

void CPgTextMark::ReadFields(CArchive& ar, Medium m)
{
    ReadParentId(ar, 0);
    m_nOffsetX = ar.ReadInt32();
    m_nOffsetY = ar.ReadInt32();
    m_settings.Read(ar);
    if (ar.Failed())
        return;
    // The id becomes an object here. This has to precede Recompute, which asks the target for its
    // position.
    ResolveParents(ar, m);
    // Pasted or restored, it stands beside its target; a file keeps the stored box.
    if (m != Medium::File && !ar.Failed())
        Recompute();
}

// ---- Journal ----------------------------------------------------------------------------------

// Only an attribute step comes here: a mark carries nothing for a turn.
void CPgTextMark::WriteTurnExtra(CArchive& ar, int, bool bUndo) { WriteFields(ar, JournalMedium(bUndo)); }

// Goes through the full ReadFields, so an undone or redone attribute step also attaches the target
// again.
void CPgTextMark::ReadTurnExtra(CArchive& ar, int, bool bUndo) { ReadFields(ar, JournalMedium(bUndo)); }

// ---- The default text --------------------------------------------------------------------------

QString NextMarkText(const QString& text)
{
    // Longer texts, an empty one and characters outside the 16-bit range come back unchanged: "AB"
    // stays "AB".
    if (text.size() != 1 || text.at(0).isSurrogate())
        return text;
    const char16_t c = text.at(0).unicode();
    if (c == u'Z')
        return QStringLiteral("A");
    const QChar next(char16_t(c + 1));
    // Stepping into the surrogate range, or past 0xFFFF round to 0, would give no usable
    // character, so the text stays as it was.
    return next.isSurrogate() || next.isNull() ? text : QString(next);
}
