/*
 * Writes a drawing as one JSON object: a few document fields, the selection and tool inputs as
 * ids, then the top-level objects in full. DumpDrawing calls TopLevel for each of these, which
 * passes a figure's children to PlaneObject and a coordinate system to CoordSystem, whose curves
 * go through Curve. PlaneObject and Curve return one element as a finished string; DumpOut gathers
 * the pieces and hands them to the caller's function. The JSON is joined by hand: Common gives an
 * object's first fields without a leading comma, and whatever is added after it must bring its
 * own.
 */
#include "shell/Dump.h"

#include "analytic/XyCoordSystem.h"
#include "document/SlateDoc.h"
#include "plane/marks/AngleMarks.h"
#include "plane/circles/Circles.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/points/Points.h"
#include "plane/marks/TextMark.h"
#include "platform/Archive.h"

#include <QStringList>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// JSON has no numbers for NaN and the infinities: they are written as null.
QString Num(double v)
{
    if (!std::isfinite(v))
        return QStringLiteral("null");
    char buf[40];
    // Seventeen significant digits are enough to read back exactly the same double; 0.1 comes out
    // as 0.10000000000000001. The longest result, with sign, point and a three-digit exponent, is
    // 24 characters, so 40 bytes hold it.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return QString::fromLatin1(buf);
}

QString Rect(const CRect& r)
{
    return QStringLiteral("[%1, %2, %3, %4]").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

// A JSON string: quotes, backslashes and control characters escaped.
QString JsonString(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\') + c;
        else if (c.unicode() < 0x20)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

QString Point(const CPoint& p) { return QStringLiteral("[%1, %2]").arg(p.x).arg(p.y); }

// An empty list gives "[]", so fields built from it stay valid JSON.
QString Ids(const std::vector<int>& ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Returns bare fields without braces, so that the caller can open the object, add fields of its
// own kind and close it.
QString Common(const CSlateBase* o)
{
    return QStringLiteral("\"type\": %1, \"id\": %2, \"rect\": %3, \"selected\": %4")
        .arg(o->GetTypeCode())
        .arg(o->GetId())
        .arg(Rect(o->GetBoundRect()))
        .arg(o->IsSelected() ? QStringLiteral("true") : QStringLiteral("false"));
}

// Calls itself for the object's parts, so the parts must form a tree; a part that led back to its
// owner would never end. Parents are given by id only, which keeps the links upward out of the
// recursion.
QString PlaneObject(const CPgObject* o)
{
    QString s = QLatin1Char('{') + Common(o);
    const LineAttr& a = o->GetLineAttr();
    s += QStringLiteral(", \"level\": %1, \"lineAttr\": [%2, %3, %4, %5], \"fill\": %6, \"angle\": %7")
             .arg(o->GetLevel())
             .arg(a.nStyle)
             .arg(a.nWidth)
             .arg(qint64(a.crColor))
             .arg(a.bRoundEnds)
             .arg(o->GetFillColor())
             .arg(o->GetAngle());
    std::vector<int> parents;
    // A null parent is written as -1 rather than skipped, so the remaining ids keep their
    // positions in the list.
    o->ForEachParent([&](CPgObject* p) { parents.push_back(p ? p->GetId() : -1); });
    s += QStringLiteral(", \"parents\": ") + Ids(parents);
    QStringList parts;
    o->ForEachPart([&](CPgObject* part) { parts << PlaneObject(part); });
    s += QStringLiteral(", \"parts\": [") + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    // The type code alone vouches for the static_cast, so an object reporting TC_POINT as its base
    // type must derive from CPgPoint. The dynamic_casts below then pick out the kinds that carry
    // an extra parameter.
    if (o->GetBaseTypeCode() == TC_POINT) {
        auto* p = static_cast<const CPgPoint*>(o);
        s += QStringLiteral(", \"pos\": %1, \"radius\": [%2, %3]")
                 .arg(Point(p->GetPos()))
                 .arg(p->GetDisplayRadius())
                 .arg(p->GetPrintRadius());
        if (auto* on = dynamic_cast<const CPgPointOnLine*>(o))
            s += QStringLiteral(", \"t\": ") + Num(on->GetParam());
        if (auto* oc = dynamic_cast<const CPgPointOnCircle*>(o))
            s += QStringLiteral(", \"angleRad\": ") + Num(oc->GetCircleAngle());
    } else if (auto* l = dynamic_cast<const CPgLine*>(o); l && l->GetEnd1() && l->GetEnd2()) {
        // Reached only when both ends are present; a line lacking one is still written, but
        // without these two fields.
        s += QStringLiteral(", \"ends\": [%1, %2], \"endIds\": [%3, %4]")
                 .arg(Point(l->GetEnd1()->GetPos()))
                 .arg(Point(l->GetEnd2()->GetPos()))
                 .arg(l->GetEnd1()->GetId())
                 .arg(l->GetEnd2()->GetId());
    } else if (o->GetBaseTypeCode() == TC_CIRCLE) {
        auto* c = static_cast<const CPgCircle*>(o);
        s += QStringLiteral(", \"center\": %1, \"radius\": %2, \"centerId\": %3")
                 .arg(Point(c->GetCentre()))
                 .arg(c->GetRadius())
                 .arg(c->GetCentreId());
    }
    // This test stands apart from the point, line and circle chain above, so an object can receive
    // fields from both.
    if (auto* mark = dynamic_cast<const CPgTextMark*>(o)) {
        const MarkSettings& m = mark->GetSettings();
        // The texts are joined on, never put through arg(): a "%1" in a text would
        // take the place of a later field.
        s += QStringLiteral(", \"text\": ") + JsonString(m.Text()) + QStringLiteral(", \"sup\": ")
            + JsonString(m.Superscript()) + QStringLiteral(", \"sub\": ") + JsonString(m.Subscript())
            + QStringLiteral(", \"target\": %1, \"anchor\": %2, \"offset\": %3, \"font\": [%4, %5, %6, %7], \"face\": ")
                  .arg(mark->GetTargetId())
                  .arg(Point(mark->GetAnchor()), Point(mark->GetOffset()))
                  .arg(m.Height())
                  .arg(m.Escapement())
                  .arg(m.IsBold() ? 1 : 0)
                  .arg(m.IsItalic() ? 1 : 0)
            + JsonString(m.Face());
    } else if (auto* arc = dynamic_cast<const CPgAngleMark*>(o)) {
        s += QStringLiteral(", \"inner\": %1, \"radius\": %2").arg(arc->IsInner() ? 1 : 0).arg(Num(arc->GetRadius()));
    }
    std::vector<CPoint> corners;
    std::vector<int> cornerIds;
    // When GetVertices returns false, neither field is written. Corners without ids give
    // "vertices" alone.
    if (o->GetVertices(corners, cornerIds)) {
        QStringList pts;
        for (const CPoint& c : corners)
            pts << Point(c);
        s += QStringLiteral(", \"vertices\": [") + pts.join(QStringLiteral(", ")) + QLatin1Char(']');
        if (!cornerIds.empty())
            s += QStringLiteral(", \"vertexIds\": ") + Ids(cornerIds);
    }
    return s + QLatin1Char('}');
}

QString Curve(const CXyCurve* c)
{
    QString s = QLatin1Char('{') + Common(c);
    s += QStringLiteral(", \"color\": %1, \"width\": %2, \"rotation\": %3")
             .arg(qint64(c->GetColor()))
             .arg(c->GetPenWidth())
             .arg(c->GetRotation());
    // The decoded text is appended after arg() has filled in the name, so a percent sign in a
    // formula cannot be taken for a placeholder.
    c->ForEachText([&](const char* name, const std::string& text) {
        s += QStringLiteral(", \"%1\": ").arg(QLatin1String(name)) + JsonString(DecodeStoredText(text));
    });
    c->ForEachParam([&](const char* name, double v) {
        s += QStringLiteral(", \"%1\": %2").arg(QLatin1String(name), Num(v));
    });
    return s + QLatin1Char('}');
}

// Where the text goes: pieces gathered and handed on as UTF-8 in blocks, so a
// drawing of a million objects is never held whole as text.
class DumpOut {
public:
    explicit DumpOut(const std::function<void(const QByteArray&)>& write) : m_write(write) {}
    // Sends the last, partly filled block. The output is therefore complete only once this object
    // has gone out of scope.
    ~DumpOut() { Flush(); }
    DumpOut& operator<<(const QString& text)
    {
        m_pending += text;
        // Tested after the piece is added, so a block may exceed kBlock by nearly a whole piece.
        // Blocks end only between pieces, which keeps a surrogate pair inside a text from being
        // split before the UTF-8 conversion.
        if (m_pending.size() >= kBlock)
            Flush();
        return *this;
    }
    void Flush()
    {
        if (m_pending.isEmpty())
            return;
        m_write(m_pending.toUtf8());
        m_pending.clear();
    }

private:
    // Counted in QString's 16-bit units, 65536 of them, not in bytes of UTF-8.
    static constexpr qsizetype kBlock = 1 << 16;
    // A reference, not a copy: the function must outlive this object, since the destructor still
    // calls it.
    const std::function<void(const QByteArray&)>& m_write;
    QString m_pending;
};

// Each element of a list, separated as a JSON array's.
template <class List, class Fn>
void Elements(DumpOut& out, const List& list, Fn&& element)
{
    // The comma goes before each element but the first, so the list needs no known length and an
    // empty one writes nothing.
    bool first = true;
    for (const auto* item : list) {
        if (!first)
            out << QStringLiteral(", ");
        first = false;
        out << element(item);
    }
}

// Continues the object TopLevel has opened: it starts with a comma and leaves the closing brace to
// the caller.
void CoordSystem(DumpOut& out, const CXyCoordSystem* x)
{
    // At 144 a document unit is one device unit: DeviceScale(100, 144) is (72000 + 360) / 720 =
    // 100.
    const XyMapping m = x->GetMapping(144);
    std::vector<int> selected;
    for (const CSlateBase* c : x->GetSelectedChildren())
        selected.push_back(c->GetId());
    const auto attr = [](const LineAttr& a) {
        return QStringLiteral("[%1, %2, %3, %4]").arg(a.nStyle).arg(a.nWidth).arg(qint64(a.crColor)).arg(a.bRoundEnds);
    };
    // Each arg() fills the lowest-numbered marker left, so the values must follow in exactly the
    // order of the markers, 22 in all. Qt reads two-digit markers whole: %10 is the tenth, not %1
    // followed by 0.
    out << QStringLiteral(", \"frame\": %1, \"origin\": %2, \"tickSpacing\": [%3, %4], \"scale\": [%5, %6, %7], "
                          "\"offset\": [%8, %9], \"rotation\": %10, \"unitsPerScale\": [%11, %12], "
                          "\"draw\": [%13, %14, %15], \"axisAttr\": [%16, %17, %18], \"arrow\": [%19, %20, %21], "
                          "\"selectedChildren\": %22, \"curves\": [")
               .arg(Rect(m.frame), Point(m.origin))
               .arg(m.sx)
               .arg(m.sy)
               .arg(x->m_nScaleX)
               .arg(x->m_nScaleY)
               .arg(x->m_nScaleHeight)
               .arg(x->m_nOffsetX)
               .arg(x->m_nOffsetY)
               .arg(x->m_nRotation)
               .arg(Num(x->m_dUnitsPerScaleX), Num(x->m_dUnitsPerScaleY))
               .arg(x->m_bDrawScale)
               .arg(x->m_bDrawXAxis)
               .arg(x->m_bDrawYAxis)
               .arg(attr(x->m_xAxisAttr), attr(x->m_yAxisAttr), attr(x->m_scaleAttr))
               .arg(x->m_nArrowLength)
               .arg(x->m_nArrowAngle)
               .arg(x->m_crArrowColor)
               .arg(Ids(selected));
    Elements(out, x->GetCurves(), Curve);
    out << QStringLiteral("]");
}

// An object that is neither a figure nor a coordinate system gets the common fields only.
void TopLevel(DumpOut& out, const CSlateBase* o)
{
    out << QLatin1Char('{') + Common(o);
    if (o->GetTypeCode() == TC_FIGURE) {
        auto* f = static_cast<const CPgFigure*>(o);
        std::vector<int> selected;
        for (const CSlateBase* c : f->GetSelectedChildren())
            selected.push_back(c->GetId());
        out << QStringLiteral(", \"mode\": %1, \"selectedChildren\": %2, \"children\": [")
                   .arg(f->GetMode())
                   .arg(Ids(selected));
        Elements(out, f->GetChildren(), PlaneObject);
        out << QStringLiteral("]");
    } else if (o->GetTypeCode() == TC_COORD_SYSTEM) {
        CoordSystem(out, static_cast<const CXyCoordSystem*>(o));
    }
    out << QStringLiteral("}");
}

} // namespace

void DumpDrawing(const CSlateDoc& doc, const std::function<void(const QByteArray&)>& write)
{
    std::vector<int> selection;
    for (const CSlateBase* o : doc.GetSelection())
        selection.push_back(o->GetId());
    std::vector<int> inputs;
    for (const CSlateBase* o : doc.GetToolInputs())
        inputs.push_back(o->GetId());
    DumpOut out(write);
    out << QStringLiteral("{\"version\": %1, \"nextId\": %2, \"state\": %3, \"tool\": %4, \"selection\": %5, "
                          "\"toolInputs\": %6, \"objects\": [")
               .arg(int(doc.m_header[3]))
               .arg(doc.m_nNextId)
               .arg(ToCode(doc.m_nState))
               .arg(doc.m_nTool)
               .arg(Ids(selection))
               .arg(Ids(inputs));
    // Elements is not used here because TopLevel writes straight to the output instead of
    // returning a string; a figure with many children is thus passed on child by child.
    bool first = true;
    for (const CSlateBase* o : doc.GetObjects()) {
        if (!first)
            out << QStringLiteral(", ");
        first = false;
        TopLevel(out, o);
    }
    out << QStringLiteral("]}\n");
}

QString DumpDrawing(const CSlateDoc& doc)
{
    QByteArray json;
    // The inner call has destroyed its DumpOut by the time it returns, so json already holds the
    // last block when it is decoded.
    DumpDrawing(doc, [&](const QByteArray& piece) { json += piece; });
    return QString::fromUtf8(json);
}
