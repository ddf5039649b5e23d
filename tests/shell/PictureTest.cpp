// Pictures, not models: one drawing holding every plane class the registry knows and
// every curve page of the Curve menu, drawn before, after and between coordinate
// systems, selected and not, goes to every output; each output must show every
// object where it draws, nothing outside the objects' repaint areas, and agree with
// the others.
#include "EmfReader.h"
#include "ModalDriver.h"
#include "ProgramRun.h"
#include "TestDrawing.h"
#include "TestSupport.h"

#include "analytic/XyCoordSystem.h"
#include "analytic/XyCurvePages.h"
#include "core/ChildContainer.h"
#include "document/SlateDoc.h"
#include "interaction/Interaction.h"
#include "interaction/SlateCmd.h"
#include "plane/circles/Circles.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/base/PlaneRegistry.h"
#include "plane/points/Points.h"
#include "plane/polygons/Shapes.h"
#include "plane/polygons/Triangles.h"
#include "platform/Archive.h"
#include "platform/DC.h"
#include "platform/DialogHost.h"
#include "platform/MemFile.h"
#include "platform/Resolution.h"
#include "resources/CommandIds.h"
#include "shell/ClipPictures.h"
#include "shell/Export.h"
#include "shell/MainFrame.h"
#include "shell/ShellIds.h"
#include "view/SlateView.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// ---- The drawing ------------------------------------------------------------------------

// A top-level object as its file record (type code first), with the identifiers of
// what the command made in it (selected in the selected arrangement).
struct Piece {
    QByteArray record;
    bool bSystem = false;
    std::set<int> made;
    std::string what; // for failure messages
    int id = -1;      // the top-level object's
};

QByteArray RecordOf(CSlateDoc& doc, CSlateBase* obj)
{
    CActiveDocScope active(&doc);
    CMemFile f;
    CArchive ar(f, CArchive::store);
    ar.WriteInt32(obj->GetTypeCode());
    obj->Serialize(ar);
    return QByteArray(reinterpret_cast<const char*>(f.Data().data()), qsizetype(f.Data().size()));
}

// The page in cells; each piece is made in a scratch drawing of its own with the
// identifiers it would have in one drawing, so the pieces can be put together in any
// drawing order.
class PieceMaker {
public:
    static constexpr int kColumns = 7, kRows = 9;
    static constexpr int kMargin = 26; // a system's frame inside its cell

    // The next free cell of `span` columns (on the next row when this one has not
    // room), taken only when what was made in it keeps to it.
    CRect Cell(int span) const
    {
        const int w = GetPageWidth() / kColumns, h = GetPageHeight() / kRows;
        const int column = m_nColumn + span > kColumns ? 0 : m_nColumn;
        const int row = m_nColumn + span > kColumns ? m_nRow + 1 : m_nRow;
        return CRect(column * w, row * h, (column + span) * w, (row + 1) * h);
    }
    void Take(int span)
    {
        if (m_nColumn + span > kColumns) {
            m_nColumn = 0;
            ++m_nRow;
        }
        m_nColumn += span;
    }
    bool Fits(int span) const { return Cell(span).bottom <= GetPageHeight(); }

    // A scratch drawing taking identifiers from where the last one stopped.
    struct Scratch {
        CSlateDoc doc;
        CActiveDocScope active{&doc};
        CScriptedDialogHost host;
        CDialogHostScope hostScope{host};
        CInteraction ui{doc};
        CSlateCmd cmd{&doc};
        explicit Scratch(int nextId)
        {
            doc.m_nNextId = nextId;
        }
    };

    int m_nNextId = 1;
    int m_nColumn = 0, m_nRow = 0;
};

// The inputs constructions are built on: points a, b and p, lines l and m, a
// triangle and its vertex 0, circles c and c2 apart, a hexagon. Each set of inputs
// goes in a figure of its own, in a cell of its own.
enum Input { IN_A, IN_B, IN_P, IN_L, IN_M, IN_T, IN_C, IN_C2, IN_HEX, IN_TV0 };

const std::vector<std::vector<Input>> kInputSets = {
    {IN_L}, {IN_A, IN_B}, {IN_A, IN_L}, {IN_L, IN_M}, {IN_A}, {IN_T}, {IN_C}, {IN_A, IN_B, IN_P},
    {IN_HEX}, {IN_A, IN_C}, {IN_C, IN_C2}, {IN_A, IN_B, IN_TV0}};

// Inputs laid out in a box of 100 x 115 units at `o`, shrunk by `scale`.
struct Layout {
    CPoint o;
    double scale = 1;
    CPoint At(int x, int y) const
    {
        return CPoint(o.x + int(std::lround(x * scale)), o.y + int(std::lround(y * scale)));
    }
};

// The inputs of a set, in its order, in a new figure of the drawing.
std::vector<CPgObject*> BuildInputs(CSlateDoc& doc, const std::vector<Input>& set, const Layout& at)
{
    std::vector<CPgObject*> in;
    auto* figure = new CPgFigure(true);
    const auto need = [&](Input i) { return std::find(set.begin(), set.end(), i) != set.end(); };
    const auto drawn = [&](auto* obj, CPoint from, CPoint to) {
        obj->CreateButtonDown(0, from.x, from.y);
        obj->CreateButtonUp(0, to.x, to.y);
        obj->Deselect();
        return obj;
    };
    const auto point = [&](int x, int y) { return new CPgFreePoint(true, at.At(x, y).x, at.At(x, y).y); };
    const auto line = [&](int x1, int y1, int x2, int y2) {
        auto* l = new CPgFreeLine(true, at.At(x1, y1).x, at.At(x1, y1).y);
        l->GetEnd2()->SetPos(at.At(x2, y2).x, at.At(x2, y2).y);
        l->UpdateBoundsFromEnds();
        l->UpdatePivot();
        return l;
    };
    std::map<Input, CPgObject*> made;
    if (need(IN_T) || need(IN_TV0)) {
        // Obtuse at its apex (vertex 0): an altitude from a base vertex has its foot
        // beyond the opposite side, so the side extension shows.
        auto* triangle = drawn(new CPgTriangle(true, at.At(10, 46).x, at.At(10, 46).y), at.At(10, 46), at.At(90, 66));
        made[IN_T] = triangle;
        made[IN_TV0] = triangle->GetVertex(0);
    }
    if (need(IN_A))
        made[IN_A] = point(30, 14);
    if (need(IN_B))
        made[IN_B] = point(94, 24);
    if (need(IN_P))
        made[IN_P] = point(40, 100);
    if (need(IN_L))
        made[IN_L] = line(0, 112, 100, 54);
    if (need(IN_M))
        made[IN_M] = line(0, 54, 100, 96);
    if (need(IN_C))
        made[IN_C] = drawn(new CPgFreeCircle(true, at.At(38, 48).x, at.At(38, 48).y), at.At(38, 48), at.At(96, 106));
    if (need(IN_C2))
        made[IN_C2] = drawn(new CPgFreeCircle(true, at.At(0, 0).x, at.At(0, 0).y), at.At(0, 0), at.At(30, 30));
    if (need(IN_HEX))
        made[IN_HEX] = drawn(new CPgRegularPolygon(true, 6, 0, at.At(12, 18).x, at.At(12, 18).y), at.At(12, 18),
                             at.At(88, 94));
    for (Input i : set) {
        CPgObject* obj = made.at(i);
        in.push_back(obj);
        if (i != IN_TV0 && obj->GetOwner() == nullptr)
            figure->AddChild(obj);
    }
    doc.AddObject(figure);
    doc.DeselectAll();
    figure->DeselectAllChildren();
    return in;
}

bool Inside(const CRect& inner, const CRect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

void Pick(CSlateDoc& doc, const std::vector<CPgObject*>& children)
{
    doc.DeselectAll();
    for (CPgObject* child : children) {
        doc.AddToSelection(child->GetFigure());
        child->GetFigure()->SelectChild(child);
    }
    doc.UpdateToolInputs();
    doc.m_nState = InteractionState::Selected;
}

// Where a user clicks a construction's first input: a triangle's vertex, a circle's
// outline, else the middle of its box.
std::vector<CPoint> ClickPoints(const CPgObject* input)
{
    const CRect rc = input->GetBoundRect().Normalized();
    std::vector<CPoint> at;
    if (const auto* tri = dynamic_cast<const CPgPolygon*>(input))
        at.push_back(tri->VertexPos(2));
    if (dynamic_cast<const CPgCircle*>(input))
        at.emplace_back((rc.left + rc.right) / 2, rc.top);
    at.emplace_back((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    return at;
}

// The pieces of one scratch drawing, with what was made from `firstMade` on.
std::vector<Piece> PiecesOf(CSlateDoc& doc, int firstMade, const std::string& what)
{
    std::vector<Piece> pieces;
    for (CSlateBase* obj : doc.GetObjects()) {
        Piece piece{RecordOf(doc, obj), obj->GetTypeCode() == TC_COORD_SYSTEM, {}, what, obj->GetId()};
        if (auto* figure = dynamic_cast<CPgFigure*>(obj)) {
            for (CPgObject* child : figure->GetChildren())
                if (child->GetId() >= firstMade)
                    piece.made.insert(child->GetId());
        } else if (auto* system = dynamic_cast<CXyCoordSystem*>(obj)) {
            for (CXyCurve* curve : system->GetCurves())
                piece.made.insert(curve->GetId());
        }
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

// One plane command's object in a cell, made as a user makes it: a drawing tool
// pressed, dragged and released; a construction on the first inputs that suit it,
// clicked where its kind needs. Empty when nothing made an object of `code`.
std::vector<Piece> MakeWithTool(PieceMaker& pm, int code, const CPlaneTool& tool, const CRect& cell, double scale,
                                 bool bCentred)
{
    // The box of the inputs in the middle of the cell, or in its top left corner for
    // what grows to the lower right (the similar triangle).
    const int inset = 44;
    const Layout at{bCentred ? CPoint((cell.left + cell.right - int(100 * scale)) / 2,
                                      (cell.top + cell.bottom - int(115 * scale)) / 2)
                             : CPoint(cell.left + inset, cell.top + inset),
                    scale};
    const std::string what = "class " + std::to_string(code) + " by command " + std::to_string(tool.command);
    // Inputs: none first for a drawing tool (one that draws about a selected input
    // takes a set), then each set in turn; a construction's click at each place.
    std::vector<std::pair<std::vector<Input>, int>> tries;
    if (tool.press)
        tries.push_back({{}, 0});
    for (const auto& set : kInputSets)
        for (int k = 0; k < 3; ++k)
            tries.push_back({set, k});
    for (const auto& [set, clickIndex] : tries) {
        if (clickIndex > 0 && !tool.click && !tool.clickMade)
            continue;
        PieceMaker::Scratch s(pm.m_nNextId);
        std::vector<CPgObject*> in;
        if (!set.empty()) {
            in = BuildInputs(s.doc, set, at);
            Pick(s.doc, in);
            if (!s.cmd.IsEnabled(tool.command))
                continue;
        } else {
            s.doc.DeselectAll();
            s.doc.m_nState = InteractionState::Idle;
        }
        const int firstMade = s.doc.m_nNextId;
        if (tool.command == ID_MARK)
            s.host.QueueSheetAnswer({{{1120, QStringLiteral("Ab")}, {1122, QStringLiteral("1")}, {1124, QStringLiteral("2")}}});
        else
            s.host.QueueSheetAnswer({}); // a sheet first (the regular polygon's) takes its defaults
        const bool ran = s.cmd.OnCommand(tool.command);
        s.host.Clear();
        if (!ran)
            continue;
        if (tool.press) {
            // About a selected input, the drag starts on it.
            const CPoint from = set.empty() ? at.At(16, 16) : at.At(30, 14), to = at.At(set.empty() ? 86 : 60, 98);
            s.ui.OnButtonDown(0, from.x, from.y);
            s.ui.OnMouseMove(0, (from.x + to.x) / 2, (from.y + to.y) / 2);
            s.ui.OnMouseMove(0, to.x, to.y);
            s.ui.OnButtonUp(0, to.x, to.y);
        } else if (tool.click || tool.clickMade) {
            const std::vector<CPoint> clicks = ClickPoints(in.front());
            if (clickIndex >= int(clicks.size()))
                continue;
            const CPoint click = clicks[std::size_t(clickIndex)];
            s.ui.OnButtonDown(0, click.x, click.y);
            s.ui.OnButtonUp(0, click.x, click.y);
        }
        s.doc.DeselectAll();
        bool madeIt = false;
        for (CPgObject* obj : PlaneObjects(s.doc))
            madeIt = madeIt || (obj->GetTypeCode() == code && obj->GetId() >= firstMade);
        if (!madeIt)
            continue;
        // Points large enough to be told from the lines they lie on: the point
        // page's display radius of 1.2 mm, given to every point of the piece at once.
        std::vector<CPgObject*> points;
        for (CSlateBase* obj : s.doc.GetObjects())
            if (auto* figure = dynamic_cast<CPgFigure*>(obj))
                for (CPgObject* child : figure->GetChildren())
                    if (child->GetBaseTypeCode() == TC_POINT)
                        points.push_back(child);
        if (!points.empty()) {
            Pick(s.doc, points);
            s.host.QueueSheetAnswer({{{1093, QStringLiteral("1.2")}}});
            s.ui.OnRightButtonDown(0, 0, 0);
            s.host.Clear();
            s.doc.DeselectAll();
        }
        // What does not keep to its cell is made again smaller.
        for (CSlateBase* obj : s.doc.GetObjects())
            if (!Inside(obj->GetInvalidRect(), cell))
                return {};
        pm.m_nNextId = s.doc.m_nNextId;
        return PiecesOf(s.doc, firstMade, what);
    }
    return {};
}

// The expressions the expression pages of the Curve menu are given, by page.
const std::map<int, std::vector<std::pair<int, QString>>> kExpressions = {
    {152, {{1066, QStringLiteral("2*sin(x)")}}},
    {153, {{1066, QStringLiteral("y*y/4-2")}}},
    {156, {{1066, QStringLiteral("1+cos(3*t)")}}},
    {157, {{1066, QStringLiteral("r/2")}}},
    {158, {{1066, QStringLiteral("3*cos(t)")}, {1067, QStringLiteral("2*sin(3*t)")}}},
};

// A coordinate system drawn in a cell with one curve of every page of a Curve-menu
// command, each made through its sheet.
std::vector<Piece> MakeSystem(PieceMaker& pm, int command, std::size_t firstPage, std::size_t pageCount,
                              const CRect& cell, std::string* error)
{
    PieceMaker::Scratch s(pm.m_nNextId);
    const CPoint o(cell.left + PieceMaker::kMargin, cell.top + PieceMaker::kMargin);
    const CPoint e(cell.right - PieceMaker::kMargin, cell.bottom - PieceMaker::kMargin);
    const int firstMade = s.doc.m_nNextId;
    if (!s.cmd.OnCommand(ID_DRAW_COORD_SYSTEM)) {
        *error = "the coordinate tool is disabled";
        return {};
    }
    s.ui.OnButtonDown(0, o.x, o.y);
    s.ui.OnMouseMove(0, (o.x + e.x) / 2, (o.y + e.y) / 2);
    s.ui.OnButtonUp(0, e.x, e.y);
    if (s.doc.GetObjects().size() != 1 || s.doc.GetObjects().front()->GetTypeCode() != TC_COORD_SYSTEM) {
        *error = "no coordinate system was drawn";
        return {};
    }
    auto* system = static_cast<CXyCoordSystem*>(s.doc.GetObjects().front());
    // Ticks of 1.5 mm (as the coordinate page sets them), so the curves' default
    // ranges show within a cell.
    system->m_nScaleX = system->m_nScaleY = 150;
    system->ComputeMetrics();
    const auto pages = MakeCurvePages(command);
    for (std::size_t k = firstPage; k < std::min(pages.size(), firstPage + pageCount); ++k) {
        const int id = pages[k]->GetDialogId();
        CScriptedAnswer answer{{}, IDOK, int(k)};
        if (pages[k]->IsExpressionPage()) {
            const auto texts = kExpressions.find(id);
            if (texts == kExpressions.end()) {
                *error = "no expression for curve page " + std::to_string(id);
                return {};
            }
            answer.controls = texts->second;
        }
        s.doc.DeselectAll();
        s.doc.AddToSelection(system);
        s.doc.m_nState = InteractionState::Selected;
        const std::size_t before = system->GetCurves().size();
        s.host.QueueSheetAnswer(answer);
        s.cmd.OnCommand(command);
        if (!s.host.Errors().empty() || system->GetCurves().size() != before + 1) {
            *error = "curve page " + std::to_string(id) + " made no curve";
            return {};
        }
        s.host.Clear();
        // Turned apart, as the curve's attribute page turns it, so curves of the same
        // defaults do not cover each other; in colours and widths of their own.
        static const COLORREF palette[] = {RGB(0, 0, 0), RGB(200, 0, 0), RGB(0, 0, 220), RGB(0, 130, 0), RGB(160, 0, 160)};
        CXyCurve* curve = *std::max_element(system->GetCurves().begin(), system->GetCurves().end(),
                                            [](CXyCurve* x, CXyCurve* y) { return x->GetId() < y->GetId(); });
        curve->SetAttributes(palette[k % 5], k % 2 ? 40 : 20, int(36000 * (k - firstPage) / pageCount) + 2000);
        curve->Recalc();
    }
    s.doc.DeselectAll();
    system->DeselectAllCurves();
    pm.m_nNextId = s.doc.m_nNextId;
    return PiecesOf(s.doc, firstMade, "curve command " + std::to_string(command));
}

// The Curve menu's commands: those the curve sheets know.
std::vector<int> CurveCommands()
{
    std::vector<int> commands;
    for (int id = ID_CURVE_LINEAR; id <= ID_CURVE_PARAMETRIC; ++id)
        if (!MakeCurvePages(id).empty())
            commands.push_back(id);
    return commands;
}

// Every piece: systems for the curve commands, then a cell per plane command.
struct Pieces {
    std::vector<Piece> pieces;
    int nextId = 0;
    std::vector<std::string> errors;
};

Pieces MakePieces()
{
    Pieces out;
    PieceMaker pm;
    for (int command : CurveCommands()) {
        // Four curves at most in a system, so each has some ink of its own.
        const std::size_t pages = MakeCurvePages(command).size();
        const std::size_t systems = (pages + 3) / 4;
        for (std::size_t k = 0; k < systems; ++k) {
            std::string error;
            const std::size_t first = k * pages / systems, next = (k + 1) * pages / systems;
            auto made = MakeSystem(pm, command, first, next - first, pm.Cell(1), &error);
            pm.Take(1);
            if (made.empty())
                out.errors.push_back(error);
            for (Piece& p : made)
                out.pieces.push_back(std::move(p));
        }
    }
    std::set<int> commandsDone;
    for (const CPlaneClass& c : CPlaneRegistry::Get().Classes()) {
        for (const CPlaneTool& tool : c.tools) {
            if (!commandsDone.insert(tool.command).second)
                continue;
            // Smaller, then in the corner, then in two cells, until it keeps to its cell.
            std::vector<Piece> made;
            for (int span = 1; made.empty() && span <= 2 && pm.Fits(span); ++span) {
                for (double scale = 1; made.empty() && scale > 0.3; scale *= 0.88)
                    for (const bool centred : {true, false})
                        if (made.empty())
                            made = MakeWithTool(pm, c.typeCode, tool, pm.Cell(span), scale, centred);
                if (!made.empty())
                    pm.Take(span);
            }
            if (made.empty())
                out.errors.push_back("command " + std::to_string(tool.command) + " made no object of class " +
                                     std::to_string(c.typeCode));
            for (Piece& p : made)
                out.pieces.push_back(std::move(p));
        }
    }
    out.nextId = pm.m_nNextId;
    return out;
}

// A drawing file of the pieces in the order given.
QByteArray DrawingFile(const std::vector<const Piece*>& order, int nextId)
{
    CMemFile f;
    CArchive ar(f, CArchive::store);
    const std::uint8_t header[5] = {'F', 'I', 0, 2, 0};
    ar.WriteBytes(header, sizeof header);
    ar.WriteInt32(std::int32_t(order.size()));
    ar.WriteInt32(nextId);
    QByteArray bytes(reinterpret_cast<const char*>(f.Data().data()), qsizetype(f.Data().size()));
    for (const Piece* p : order)
        bytes += p->record;
    return bytes;
}

// ---- What each object draws -------------------------------------------------------------

// Ink is what a reader sees as drawn; paper is what no mark of any strength touches.
int Darkness(QRgb c) { return 255 - std::min({qRed(c), qGreen(c), qBlue(c)}); }
bool IsInk(QRgb c) { return Darkness(c) >= 96; }
bool IsPaper(QRgb c) { return Darkness(c) < 16; }
// The ground of a picture of one object alone: no object draws in it.
constexpr QRgb kGround = qRgb(0, 128, 128);

// One thing the drawing draws: a child of a figure, the axes of a system, a curve.
struct Element {
    std::string name;
    CSlateBase* container = nullptr;
    CSlateBase* object = nullptr; // the child or curve; null for axes
    CRect invalid;                // where it may draw, document units
    std::function<void(CDC&)> draw;
    // Drawn alone at 144 dpi on the ground, over `area` (its invalid rectangle and
    // a border, to see what falls outside).
    CRect area;
    QImage alone;
    // Page pixels where it draws ink and nothing else draws anything near.
    std::vector<QPoint> own;
    // Its drawing records, drawn alone into a metafile of the page.
    std::vector<QByteArray> records;
};

Element MakeElement(std::string name, CSlateBase* container, CSlateBase* object, const CRect& invalid,
                    std::function<void(CDC&)> draw)
{
    Element e;
    e.name = std::move(name);
    e.container = container;
    e.object = object;
    e.invalid = invalid;
    e.draw = std::move(draw);
    return e;
}

constexpr int kBorder = 12;
// Fewer own pixels than this say little (a dot of a dotted line): not checked alone.
constexpr int kCheckable = 8;

std::vector<QByteArray> DrawingRecords(const std::vector<EmfRecord>& records)
{
    std::vector<QByteArray> out;
    for (const EmfRecord& r : records)
        if (IsDrawingRecord(r.type))
            out.push_back(r.bytes);
    return out;
}

std::vector<Element> ElementsOf(CSlateDoc& doc)
{
    CActiveDocScope active(&doc);
    std::vector<Element> out;
    for (CSlateBase* top : doc.GetObjects()) {
        if (auto* figure = dynamic_cast<CPgFigure*>(top)) {
            for (CPgObject* child : figure->GetChildren())
                out.push_back(MakeElement("class " + std::to_string(child->GetTypeCode()) + " (id " +
                                              std::to_string(child->GetId()) + ")",
                                          figure, child, child->GetInvalidRect(), [child](CDC& dc) { child->Draw(&dc); }));
        } else if (auto* system = dynamic_cast<CXyCoordSystem*>(top)) {
            // The system's own drawing without its curves, then each curve in the
            // plot area, as the system draws them.
            out.push_back(MakeElement("axes of system " + std::to_string(system->GetId()), system, nullptr,
                           system->GetBoundRect().Inflated(16), [system](CDC& dc) {
                               const XyMapping m = system->GetMapping(dc.GetResolution());
                               dc.SaveState();
                               const CRect f = m.frame.Inflated(DeviceScale(XY_AXIS_CLIP_OUTSET, dc.GetResolution()));
                               const CRgn clip(QRegion(f.left, f.top, f.Width() + 1, f.Height() + 1));
                               dc.SelectClipRgn(&clip);
                               system->DrawAxes(&dc, m, dc.GetResolution());
                               dc.RestoreState();
                           }));
            for (CXyCurve* curve : system->GetCurves())
                out.push_back(MakeElement("curve " + std::to_string(curve->GetTypeCode()) + " (id " +
                                              std::to_string(curve->GetId()) + ")",
                               system, curve, curve->GetInvalidRect(), [system, curve](CDC& dc) {
                                   const CRect p = system->GetMapping(dc.GetResolution()).plot;
                                   dc.SaveState();
                                   const CRgn clip(QRegion(p.left, p.top, p.Width() + 1, p.Height() + 1));
                                   dc.SelectClipRgn(&clip);
                                   curve->Draw(&dc);
                                   dc.RestoreState();
                               }));
        }
    }
    const int w = GetPageWidth(), h = GetPageHeight();
    // Who draws near each page pixel: -1 nobody, -2 more than one.
    std::vector<int> owner(std::size_t(w) * std::size_t(h), -1);
    for (std::size_t i = 0; i < out.size(); ++i) {
        Element& e = out[i];
        e.area = e.invalid.Inflated(kBorder);
        e.alone = QImage(e.area.Width(), e.area.Height(), QImage::Format_RGB32);
        e.alone.fill(kGround);
        {
            QPainter p(&e.alone);
            CDC dc(&p, 144);
            dc.SetViewportOrg(-e.area.left, -e.area.top);
            e.draw(dc);
        }
        {
            CEmfDevice emf(QSize(w, h), 144);
            {
                QPainter p(&emf);
                CDC dc(&p, 144);
                e.draw(dc);
            }
            e.records = DrawingRecords(ReadEmf(emf.Bytes()));
        }
        // Its footprint, white fills included, widened by a pixel.
        for (int y = 0; y < e.alone.height(); ++y)
            for (int x = 0; x < e.alone.width(); ++x) {
                if (e.alone.pixel(x, y) == kGround)
                    continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int px = e.area.left + x + dx, py = e.area.top + y + dy;
                        if (px < 0 || py < 0 || px >= w || py >= h)
                            continue;
                        int& o = owner[std::size_t(py) * std::size_t(w) + std::size_t(px)];
                        o = o == -1 || o == int(i) ? int(i) : -2;
                    }
            }
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        Element& e = out[i];
        for (int y = 0; y < e.alone.height(); ++y)
            for (int x = 0; x < e.alone.width(); ++x) {
                const int px = e.area.left + x, py = e.area.top + y;
                const QRgb c = e.alone.pixel(x, y);
                if (c != kGround && IsInk(c) && px >= 0 && py >= 0 && px < w && py < h &&
                    owner[std::size_t(py) * std::size_t(w) + std::size_t(px)] == int(i))
                    e.own.emplace_back(px, py);
            }
    }
    return out;
}

// ---- Pictures of the page ---------------------------------------------------------------

// A page-sized picture at 144 dpi from one output; `region` is the part the output
// can show (a print leaves the printer's margins out).
struct Picture {
    std::string name;
    QImage image;
    QRect region;
};

bool InkNear(const QImage& image, QPoint p)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.valid(p.x() + dx, p.y() + dy) && IsInk(image.pixel(p.x() + dx, p.y() + dy)))
                return true;
    return false;
}

// Every element with ink of its own shows it: at least `share` of its own pixels
// have ink within a pixel (vector rasterisers place lines half a pixel apart).
void ExpectEveryElementShows(const Picture& pic, const std::vector<Element>& elements, double share)
{
    std::string missing;
    for (const Element& e : elements) {
        int seen = 0, counted = 0;
        for (const QPoint& p : e.own) {
            if (!pic.region.contains(p))
                continue;
            ++counted;
            seen += InkNear(pic.image, p);
        }
        if (counted >= kCheckable && seen < share * counted)
            missing += "\n  " + e.name + ": " + std::to_string(seen) + " of " + std::to_string(counted);
    }
    EXPECT_TRUE(missing.empty()) << pic.name << ": elements without their ink (own pixels seen):" << missing;
}

// Outside every element's invalid rectangle the page is paper.
void ExpectPaperOutside(const Picture& pic, const std::vector<Element>& elements)
{
    QImage allowed(pic.image.size(), QImage::Format_Grayscale8);
    allowed.fill(0);
    {
        QPainter p(&allowed);
        for (const Element& e : elements)
            p.fillRect(QRect(e.invalid.left, e.invalid.top, e.invalid.Width(), e.invalid.Height()), Qt::white);
    }
    int stray = 0;
    QPoint first;
    for (int y = pic.region.top(); y <= pic.region.bottom(); ++y)
        for (int x = pic.region.left(); x <= pic.region.right(); ++x)
            if (!allowed.constScanLine(y)[x] && !IsPaper(pic.image.pixel(x, y)))
                if (stray++ == 0)
                    first = QPoint(x, y);
    EXPECT_EQ(stray, 0) << pic.name << ": marks outside every invalid rectangle, the first at (" << first.x() << ", "
                        << first.y() << ")";
}

// Ink by cells of 6 x 6 pixels.
constexpr int kCell = 6;
std::vector<char> InkCells(const QImage& image, const QRect& region)
{
    const int cw = (image.width() + kCell - 1) / kCell, ch = (image.height() + kCell - 1) / kCell;
    std::vector<char> cells(std::size_t(cw) * std::size_t(ch), 0);
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (IsInk(image.pixel(x, y)))
                cells[std::size_t(y / kCell) * std::size_t(cw) + std::size_t(x / kCell)] = 1;
    return cells;
}

// The coarse ink of two outputs agrees: a cell inked in one has ink in or beside the
// same cell in the other (antialiasing moves a line across a cell border).
void ExpectSameInk(const Picture& a, const Picture& b)
{
    const QRect region = a.region & b.region;
    const std::vector<char> ca = InkCells(a.image, region), cb = InkCells(b.image, region);
    const int cw = (a.image.width() + kCell - 1) / kCell, ch = (a.image.height() + kCell - 1) / kCell;
    const auto near = [&](const std::vector<char>& c, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && y + dy >= 0 && x + dx < cw && y + dy < ch &&
                    c[std::size_t(y + dy) * std::size_t(cw) + std::size_t(x + dx)])
                    return true;
        return false;
    };
    int onlyA = 0, onlyB = 0;
    QPoint firstA, firstB;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(cw) + std::size_t(x);
            if (ca[i] && !near(cb, x, y) && onlyA++ == 0)
                firstA = QPoint(x * kCell, y * kCell);
            if (cb[i] && !near(ca, x, y) && onlyB++ == 0)
                firstB = QPoint(x * kCell, y * kCell);
        }
    EXPECT_EQ(onlyA, 0) << a.name << " has ink " << b.name << " lacks, the first near (" << firstA.x() << ", "
                        << firstA.y() << ")";
    EXPECT_EQ(onlyB, 0) << b.name << " has ink " << a.name << " lacks, the first near (" << firstB.x() << ", "
                        << firstB.y() << ")";
}


// Every element's drawing records are in the metafile where the clip in force lets
// them show.
void ExpectEveryElementsRecords(const std::vector<EmfRecord>& records, const std::vector<Element>& elements)
{
    std::multiset<QByteArray> shown;
    for (const EmfRecord& r : VisibleDrawing(records))
        shown.insert(r.bytes);
    std::string missing;
    for (const Element& e : elements) {
        int lost = 0;
        for (const QByteArray& r : e.records) {
            const auto it = shown.find(r);
            if (it == shown.end())
                ++lost;
            else
                shown.erase(it);
        }
        if (lost)
            missing += "\n  " + e.name + ": " + std::to_string(lost) + " of " + std::to_string(e.records.size());
    }
    EXPECT_TRUE(missing.empty()) << "metafile: drawing records missing or clipped away:" << missing;
    EXPECT_TRUE(shown.empty()) << "metafile: " << shown.size() << " drawing records no element draws alone";
}

// Selects every top-level object; in each figure what its piece's command made, in
// each system every other curve: marks of children and of curves, and objects
// without, side by side.
void SelectPieces(CSlateDoc& doc, const std::vector<Piece>& pieces)
{
    CActiveDocScope active(&doc);
    std::map<int, const Piece*> byId;
    for (const Piece& p : pieces)
        byId[p.id] = &p;
    for (CSlateBase* obj : doc.GetObjects()) {
        doc.AddToSelection(obj);
        if (auto* figure = dynamic_cast<CPgFigure*>(obj)) {
            for (CPgObject* child : figure->GetChildren())
                if (byId.count(figure->GetId()) && byId[figure->GetId()]->made.count(child->GetId()))
                    figure->SelectChild(child);
        } else if (auto* system = dynamic_cast<CXyCoordSystem*>(obj)) {
            for (std::size_t i = 0; i < system->GetCurves().size(); i += 2)
                system->SelectCurve(system->GetCurves()[i]);
        }
    }
    doc.m_nState = InteractionState::Selected;
}

// The selection marks alone, drawn by XOR on white as the window draws them.
QImage Marks(CSlateDoc& doc)
{
    CActiveDocScope active(&doc);
    ImageView marks(GetPageWidth(), GetPageHeight());
    for (CSlateBase* obj : doc.GetObjects()) {
        if (!obj->IsSelected())
            continue;
        if (auto* container = dynamic_cast<CChildContainer*>(obj))
            for (CSlateBase* child : container->GetSelectedChildren())
                child->DrawTracker();
        obj->DrawTracker();
    }
    return marks.image;
}

// ---- The outputs ------------------------------------------------------------------------

// A picture of part of the page put on a whole one; none stays none.
QImage OnPage(const QImage& part, QPoint at)
{
    if (part.isNull())
        return {};
    QImage page(GetPageWidth(), GetPageHeight(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.drawImage(at, part.convertToFormat(QImage::Format_RGB32));
    return page;
}

// A rasteriser the picture tests run; missing, the test says which package has it.
QImage Rasterise(const QString& program, const QStringList& args, const QString& out, std::string* error)
{
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        *error = program.toStdString() + " is missing: tools/ensure-deps.sh installs it (" +
                 (program == "pdftoppm" ? "poppler-utils" : "librsvg2-bin") + ")";
        return {};
    }
    QProcess run;
    run.start(program, args);
    if (!run.waitForFinished(60000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        *error = program.toStdString() + " failed: " + run.readAllStandardError().toStdString();
        return {};
    }
    QImage image(out);
    if (image.isNull())
        *error = program.toStdString() + " wrote no picture";
    return image;
}

// A PDF page at 144 dpi: one pixel per document unit.
QImage PdfPicture(const QString& pdf, std::string* error)
{
    const QString base = pdf + QStringLiteral(".raster");
    return Rasterise(QStringLiteral("pdftoppm"), {"-r", "144", "-singlefile", "-png", pdf, base}, base + ".png", error);
}

QImage SvgPicture(const QString& svg, QSize size, std::string* error)
{
    const QString out = svg + QStringLiteral(".png");
    return Rasterise(QStringLiteral("rsvg-convert"),
                     {"-w", QString::number(size.width()), "-h", QString::number(size.height()), "-b", "white", "-o", out, svg},
                     out, error);
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The window's back buffer over the whole page, scrolled to every part in turn: the
// parts scrolled in are painted as the user's scrolling paints them.
QImage ViewPicture(CSlateView* view)
{
    const int w = GetPageWidth(), h = GetPageHeight();
    QImage page(w, h, QImage::Format_RGB32);
    page.fill(Qt::red);
    const QSize client = view->viewport()->size();
    QScrollBar* hs = view->horizontalScrollBar();
    QScrollBar* vs = view->verticalScrollBar();
    for (int y = 0;; y += client.height()) {
        const int sy = std::min(y, vs->maximum());
        for (int x = 0;; x += client.width()) {
            const int sx = std::min(x, hs->maximum());
            hs->setValue(sx);
            vs->setValue(sy);
            view->viewport()->repaint();
            QPainter p(&page);
            p.drawImage(QPoint(sx, sy), view->BackBuffer(),
                        QRect(0, 0, std::min(client.width(), w - sx), std::min(client.height(), h - sy)));
            if (sx + client.width() >= w)
                break;
        }
        if (sy + client.height() >= h)
            break;
    }
    hs->setValue(0);
    vs->setValue(0);
    return page;
}

// The scripted host, except that the print dialog is the real one, accepted.
class CPrintingHost : public CScriptedDialogHost {
public:
    int RunDialog(const QString&, const std::function<int()>& show) override
    {
        Driver driver({[](QWidget* w) { static_cast<QDialog*>(w)->accept(); }});
        return show();
    }
};

// What every output made of one drawing, and what can be compared without a
// rasteriser (bytes that must not change with the selection).
struct Outputs {
    std::vector<Picture> pictures; // the window first, then the PNG export
    QByteArray png, svg, emf, clipPng, clipSvg;
    std::vector<EmfRecord> emfRecords;
    const Picture& Window() const { return pictures.at(0); }
    const Picture& Png() const { return pictures.at(1); }
};

enum class Order { PlaneFirst, SystemsFirst, Between };

std::string OrderName(Order order)
{
    switch (order) {
    case Order::PlaneFirst: return "PlaneObjectsBeforeSystems";
    case Order::SystemsFirst: return "PlaneObjectsAfterSystems";
    case Order::Between: return "PlaneObjectsBetweenSystems";
    }
    return {};
}
void PrintTo(Order order, std::ostream* os) { *os << OrderName(order); }

class PictureLayer : public testing::TestWithParam<Order> {
protected:
    PictureLayer()
    {
        ComputePageExtent(std::nullopt);
        frame.resize(1400, 1100);
        frame.show();
    }

    // The pieces in the drawing order of the arrangement.
    std::vector<const Piece*> Arrange(const std::vector<Piece>& pieces) const
    {
        std::vector<const Piece*> systems, figures, order;
        for (const Piece& p : pieces)
            (p.bSystem ? systems : figures).push_back(&p);
        const auto add = [&](const std::vector<const Piece*>& v, std::size_t from, std::size_t to) {
            order.insert(order.end(), v.begin() + std::ptrdiff_t(from), v.begin() + std::ptrdiff_t(to));
        };
        switch (GetParam()) {
        case Order::PlaneFirst: add(figures, 0, figures.size()); add(systems, 0, systems.size()); break;
        case Order::SystemsFirst: add(systems, 0, systems.size()); add(figures, 0, figures.size()); break;
        case Order::Between:
            add(systems, 0, systems.size() / 2);
            add(figures, 0, figures.size());
            add(systems, systems.size() / 2, systems.size());
            break;
        }
        return order;
    }

    Outputs MakeOutputs(CSlateDoc& doc, CSlateView* view, const QString& tag)
    {
        Outputs out;
        const QSize page(GetPageWidth(), GetPageHeight());
        const QRect all(QPoint(0, 0), page);
        std::string error;
        const auto add = [&](const char* name, const QImage& image, QRect region = QRect()) {
            EXPECT_FALSE(image.isNull()) << name << ": " << error;
            error.clear();
            if (!image.isNull()) {
                out.pictures.push_back({name, image.convertToFormat(QImage::Format_RGB32), region.isNull() ? all : region});
                kept.push_back({tag + " " + name, out.pictures.back().image});
            }
        };
        add("window", ViewPicture(view));
        QString failure;
        const QString base = dir.filePath(tag);
        for (const char* type : {".png", ".svg", ".pdf", ".emf"})
            EXPECT_TRUE(ExportDrawing(doc, base + type, false, &failure)) << type << ": " << failure.toStdString();
        out.png = ReadAll(base + ".png");
        add("PNG export", QImage::fromData(out.png));
        out.svg = ReadAll(base + ".svg");
        add("SVG export", SvgPicture(base + ".svg", page, &error));
        add("PDF export", OnPage(PdfPicture(base + ".pdf", &error), QPoint(0, 0)));
        out.emf = ReadAll(base + ".emf");
        out.emfRecords = ReadEmf(out.emf);
        add("metafile", PlayEmf(out.emfRecords, page));

        // Print, on Qt's PDF printer: the page starts at the printable area's corner.
        QPrinter& printer = frame.Printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(base + "-print.pdf");
        EXPECT_TRUE(frame.RunCommand(ID_FILE_PRINT));
        EXPECT_TRUE(host.Messages().empty()) << host.Messages().front().toStdString();
        const QRectF paint = printer.pageLayout().paintRect(QPageLayout::Inch);
        const QPoint corner(int(std::lround(paint.left() * 144)), int(std::lround(paint.top() * 144)));
        const QImage printed = PdfPicture(base + "-print.pdf", &error);
        add("print", OnPage(printed, -corner),
            all & QRect(0, 0, int(paint.width() * 144), int(paint.height() * 144)));

        // The pictures Copy puts beside the drawing: the whole drawing's area.
        const CRect area = PictureArea(doc.GetObjects());
        out.clipPng = PicturePng(doc.GetObjects(), &failure);
        add("clipboard PNG", OnPage(QImage::fromData(out.clipPng), QPoint(area.left, area.top)),
            all & QRect(area.left, area.top, area.Width(), area.Height()));
        out.clipSvg = PictureSvg(doc.GetObjects());
        WriteBytes(base + "-clip.svg", out.clipSvg);
        add("clipboard SVG",
            OnPage(SvgPicture(base + "-clip.svg", QSize(area.Width(), area.Height()), &error), QPoint(area.left, area.top)),
            all & QRect(area.left, area.top, area.Width(), area.Height()));
        // No output drew on the window: its marks are its own.
        EXPECT_TRUE(ViewPicture(view) == out.pictures.front().image) << "the outputs changed the window";
        return out;
    }

    // A failure keeps the folder with every picture in it, to be looked at.
    void TearDown() override
    {
        if (!HasFailure())
            return;
        dir.setAutoRemove(false);
        for (const auto& [name, image] : kept)
            image.save(dir.filePath(QString(name).replace(' ', '-') + ".png"));
        std::cerr << "The pictures are kept in " << dir.path().toStdString() << "\n";
    }

    QTemporaryDir dir;
    std::vector<std::pair<QString, QImage>> kept;
    CPrintingHost host;
    CDialogHostScope scope{host};
    CMainFrame frame;
};

std::string TestName(const testing::TestParamInfo<Order>& info) { return OrderName(info.param); }

} // namespace

TEST_P(PictureLayer, EveryOutputShowsEveryObjectWhereItDrawsAndNothingElse)
{
    const Pieces pieces = MakePieces();
    for (const std::string& e : pieces.errors)
        ADD_FAILURE() << e;
    const QString path = WriteBytes(dir.filePath("whole.FIR"), DrawingFile(Arrange(pieces.pieces), pieces.nextId));
    CChildFrame* child = frame.OpenFile(path);
    ASSERT_NE(child, nullptr);
    child->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CSlateDoc& doc = *child->GetDocument();
    CSlateView* view = child->GetView();

    // Every class of the registry is in the drawing.
    std::set<int> classes;
    for (CPgObject* obj : PlaneObjects(doc))
        classes.insert(obj->GetTypeCode());
    for (const CPlaneClass& c : CPlaneRegistry::Get().Classes())
        EXPECT_TRUE(classes.count(c.typeCode)) << "no object of class " << c.typeCode << " in the drawing";

    const std::vector<Element> elements = ElementsOf(doc);
    std::set<int> checked;
    // Each draws, inside its invalid rectangle, and somewhere nothing else draws.
    for (const Element& e : elements) {
        int ink = 0, outside = 0;
        const CRect inv = e.invalid.Offset(-e.area.left, -e.area.top);
        for (int y = 0; y < e.alone.height(); ++y)
            for (int x = 0; x < e.alone.width(); ++x)
                if (e.alone.pixel(x, y) != kGround) {
                    ++ink;
                    outside += !inv.Contains(x, y);
                }
        EXPECT_GT(ink, 0) << e.name << " draws nothing";
        EXPECT_EQ(outside, 0) << e.name << " draws outside its invalid rectangle";
        if (e.object && int(e.own.size()) >= kCheckable)
            checked.insert(e.object->GetTypeCode());
    }
    // Every class and curve type has an object whose ink can be told apart.
    for (const CPlaneClass& c : CPlaneRegistry::Get().Classes())
        EXPECT_TRUE(checked.count(c.typeCode)) << "no object of class " << c.typeCode << " has ink of its own";
    for (int code = TC_CURVE + 1; IsCurveCode(code); ++code) {
        if (const std::unique_ptr<CXyCurve> curve{CXyCoordSystem::MakeCurve(code)}) {
            EXPECT_TRUE(checked.count(code)) << "no curve of type " << code << " has ink of its own";
        }
    }

    const Outputs plain = MakeOutputs(doc, view, QStringLiteral("plain"));
    ASSERT_EQ(plain.pictures.size(), 8u);
    for (const Picture& pic : plain.pictures) {
        ExpectEveryElementShows(pic, elements, 0.9);
        ExpectPaperOutside(pic, elements);
        if (&pic != &plain.Png())
            ExpectSameInk(plain.Png(), pic);
    }
    // The window and the PNG export are the same drawing at the same resolution.
    EXPECT_TRUE(plain.Window().image == plain.Png().image) << "the window and the PNG export differ";
    ExpectEveryElementsRecords(plain.emfRecords, elements);

    // Selected: the window shows the marks, XOR-ed over the drawing exactly where
    // they fall, and no output changes.
    SelectPieces(doc, pieces.pieces);
    view->Refresh();
    const QImage marks = Marks(doc);
    const Outputs selected = MakeOutputs(doc, view, QStringLiteral("selected"));
    ASSERT_EQ(selected.pictures.size(), plain.pictures.size());
    const QImage& before = plain.Window().image;
    const QImage& after = selected.Window().image;
    int wrong = 0, marked = 0;
    QPoint firstWrong;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const QRgb mark = (marks.pixel(x, y) ^ qRgb(255, 255, 255)) & 0xffffff;
            marked += mark != 0;
            if (((before.pixel(x, y) ^ mark) & 0xffffff) != (after.pixel(x, y) & 0xffffff) && wrong++ == 0)
                firstWrong = QPoint(x, y);
        }
    EXPECT_GT(marked, 0);
    EXPECT_EQ(wrong, 0) << "window: pixels not what the marks make of the drawing, the first at (" << firstWrong.x()
                        << ", " << firstWrong.y() << ")";
    std::vector<Element> containers;
    for (CSlateBase* obj : doc.GetObjects())
        containers.push_back(MakeElement("", obj, obj, obj->GetInvalidRect(), {}));
    ExpectPaperOutside({"marks", marks, marks.rect()}, containers);
    for (CSlateBase* obj : doc.GetObjects()) {
        const CRect r = obj->GetInvalidRect();
        int in = 0;
        for (int y = std::max(0, r.top); y < std::min(marks.height(), r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(marks.width(), r.right); ++x)
                in += marks.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_GT(in, 0) << "object " << obj->GetId() << " is selected and shows no marks";
    }
    EXPECT_TRUE(selected.png == plain.png) << "the PNG export changed with the selection";
    EXPECT_TRUE(selected.svg == plain.svg) << "the SVG export changed with the selection";
    EXPECT_TRUE(selected.emf == plain.emf) << "the metafile changed with the selection";
    // The PDF files differ in their dates and the printer's in how its state is set
    // out: what they show must not differ.
    for (std::size_t i = 1; i < plain.pictures.size(); ++i)
        EXPECT_TRUE(selected.pictures[i].image == plain.pictures[i].image) << plain.pictures[i].name
                                                                             << " changed with the selection";
    EXPECT_TRUE(selected.clipPng == plain.clipPng) << "the clipboard PNG changed with the selection";
    EXPECT_TRUE(selected.clipSvg == plain.clipSvg) << "the clipboard SVG changed with the selection";
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureLayer,
                         testing::Values(Order::PlaneFirst, Order::SystemsFirst, Order::Between), TestName);
