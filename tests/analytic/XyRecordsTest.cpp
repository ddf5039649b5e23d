/*
 * Checks how coordinate systems and their curves are stored, pasted, drawn, undone and redone, by
 * comparing saved bytes or canonical text of whole documents. Save and Load run a document through
 * an in-memory archive, and System picks the coordinate system out of the result. The hex fixtures
 * serve both as reference output and as raw material: the damage tests cut the tail or patch one
 * field at a counted offset, then expect Load to refuse. Those offsets follow the record layout,
 * so a change of format means recounting them. The interactive tests feed mouse, key and menu
 * events to the handlers, with scripted answers in place of real dialogs.
 */
#include "analytic/XyCoordSystem.h"
#include "analytic/XyCurves.h"
#include "analytic/XyExprCurves.h"
#include "document/SlateDoc.h"
#include "interaction/Interaction.h"
#include "interaction/SlateCmd.h"
#include "platform/Archive.h"
#include "platform/DialogHost.h"
#include "platform/MemFile.h"
#include "resources/CommandIds.h"

#include "TestCanon.h"
#include "TestData.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The bytes are taken while the archive is still in scope, so this relies on Serialize having put
// its output into the file before the archive is destroyed. The result of Serialize is dropped; a
// failed save shows up as a byte difference.
std::vector<std::uint8_t> Save(CSlateDoc& doc)
{
    CMemFile file;
    CArchive ar(file, CArchive::store);
    doc.Serialize(ar);
    return file.Data();
}

// Returns what Serialize reports, which is how the damage tests see a refusal. The file is
// declared before the archive so that it outlives it.
bool Load(CSlateDoc& doc, const std::vector<std::uint8_t>& bytes)
{
    CMemFile file(bytes);
    CArchive ar(file, CArchive::load);
    return doc.Serialize(ar);
}

// Gives null both for an index past the end and for an object of another type, so one null check
// in a test covers a missing object as well as a wrong one.
CXyCoordSystem* System(CSlateDoc& doc, std::size_t i = 0)
{
    return i < doc.GetObjects().size() ? dynamic_cast<CXyCoordSystem*>(doc.GetObjects()[i]) : nullptr;
}

// Offset of the first curve's type code in the curves fixture.
constexpr std::size_t kFirstCurve = 13 + 4 + 24 + 12 + 48 + 36 + 16 + 12 + 4;

} // namespace

TEST(XyRecords, FixturesLoadAndSaveBackByteForByte)
{
    for (const char* name : {"xy_default.fir.hex", "xy_curves.fir.hex"}) {
        SCOPED_TRACE(name);
        const auto bytes = LoadHexFixture(name);
        ASSERT_FALSE(bytes.empty());
        CSlateDoc doc;
        ASSERT_TRUE(Load(doc, bytes));
        // The comparison yields a text that is empty on a match, so a failure prints where the
        // bytes differ rather than just that they do.
        EXPECT_EQ(DescribeByteDifference(Save(doc), name), "");
    }
    CSlateDoc doc;
    ASSERT_TRUE(Load(doc, LoadHexFixture("xy_default.fir.hex")));
    CXyCoordSystem* s = System(doc);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetBoundRect(), CRect(100, 100, 400, 300));
    EXPECT_EQ(s->m_nScaleX, 500);
    EXPECT_EQ(s->m_nArrowAngle, 1500);
    EXPECT_EQ(s->m_xAxisAttr, STARTUP_LINE_ATTR);
    EXPECT_EQ(doc.m_nNextId, 1);
}

// Checks the writer independently of the reader: a document loaded from the fixture could carry a
// wrong value straight through, while here the bounds and end points have to be computed to the
// same bytes.
TEST(XyRecords, TheProgramWritesTheFixtureForTheSameCurves)
{
    // Made as the Curve menu makes them, the bounds and end points computed.
    CSlateDoc doc;
    CActiveDocScope active(&doc);
    auto* s = new CXyCoordSystem(true);
    s->SetBoundRect(0, 0, 600, 400);
    doc.AddObject(s);
    // The order matters twice: identifiers are handed out as the loop runs, and the curves are
    // later addressed by position, with index 5 being the exponential curve.
    for (int type : {TC_XY_LINE, TC_TRIG_CURVE, TC_PARABOLA, TC_HYPERBOLA, TC_XY_ELLIPSE, TC_EXP_LOG_CURVE}) {
        CXyCurve* c = CXyCoordSystem::MakeCurve(type);
        c->SetId(doc.TakeNextId());
        s->AddCurve(c);
    }
    // The base is set before RecalcCurves so that the computed values belong to base 2. The
    // unchecked cast holds because the last type in the list above is TC_EXP_LOG_CURVE.
    static_cast<CXyExpLogCurve*>(s->GetCurves()[5])->m_dBase = 2;
    s->RecalcCurves();
    EXPECT_EQ(DescribeByteDifference(Save(doc), "xy_curves.fir.hex"), "");
}

TEST(XyRecords, DamagedRecordsOpenNothing)
{
    const auto good = LoadHexFixture("xy_curves.fir.hex");
    // Every truncation.
    for (std::size_t n = 13; n < good.size(); ++n) {
        CSlateDoc doc;
        ASSERT_FALSE(Load(doc, std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(n)))) << n;
        EXPECT_TRUE(doc.GetObjects().empty());
    }
    // Comes to 137. The two units-per-tick doubles sit at 137 and 145, and the first curve's type
    // code follows at 169.
    const std::size_t unitsX = 13 + 4 + 24 + 12 + 48 + 36;
    // Works on a copy, so each case carries a single defect. The double goes in with memcpy
    // because offsets such as 137 are not aligned for a direct write.
    const auto withDouble = [&](std::size_t at, double v) {
        auto b = good;
        std::memcpy(b.data() + at, &v, 8);
        return b;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    auto unknownCode = good;
    PutInt32(unknownCode, kFirstCurve, 2100); // no curve class has it
    auto baseCode = good;
    PutInt32(baseCode, kFirstCurve, 2008);
    auto badForm = good;
    // The curve's own fields begin 4 + 24 + 12 bytes after its type code, at 209: the line form is
    // there, the slope 8 bytes on at 217 and the range end 48 bytes on at 257.
    PutInt32(badForm, kFirstCurve + 4 + 24 + 12, 3);
    const Case cases[] = {
        {"zero units per tick", withDouble(unitsX, 0)},
        {"negative units per tick", withDouble(unitsX + 8, -1)},
        {"NaN units per tick", withDouble(unitsX, nan)},
        {"infinite units per tick", withDouble(unitsX, inf)},
        {"units beyond the page's range", withDouble(unitsX, 1e301)},
        {"unknown curve code", unknownCode},
        {"the curve base code", baseCode},
        {"a line form that does not exist", badForm},
        {"a NaN slope", withDouble(kFirstCurve + 4 + 24 + 12 + 8, nan)},
        {"an infinite range end", withDouble(kFirstCurve + 4 + 24 + 12 + 48, inf)},
    };
    for (const Case& c : cases) {
        CSlateDoc doc;
        EXPECT_FALSE(Load(doc, c.bytes)) << c.what;
        EXPECT_TRUE(doc.GetObjects().empty()) << c.what;
    }
    // Legal values that give no real points still load.
    CSlateDoc doc;
    // Marks the lower side of the check: 0 is refused above, yet a tiny positive value is
    // accepted, so the loader must not demand that a curve be drawable.
    EXPECT_TRUE(Load(doc, withDouble(unitsX, 1e-300)));
}

// Builds a clipboard block by hand, pastes it into a document whose next identifier is 100, and
// checks identifiers, positions, the journal and the refusal of a cut block.
TEST(XyRecords, PasteGivesFreshIdentifiersAndMovesBy50)
{
    CSlateDoc from;
    ASSERT_TRUE(Load(from, LoadHexFixture("xy_curves.fir.hex")));
    CMemFile block;
    {
        // The block begins with an object count and the type code, followed by the object's own
        // record. The archive has its own scope so that it is finished before SaveTo appends to
        // the same file.
        CArchive ar(block, CArchive::store);
        ar.WriteInt32(1);
        ar.WriteInt32(TC_COORD_SYSTEM);
    }
    {
        CActiveDocScope active(&from);
        System(from)->SaveTo(block);
    }
    const QByteArray bytes(reinterpret_cast<const char*>(block.Data().data()), qsizetype(block.Data().size()));

    CSlateDoc doc;
    doc.m_nNextId = 100;
    ASSERT_TRUE(doc.PasteData(bytes));
    CXyCoordSystem* s = System(doc);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetId(), 100);
    // The source lies at (0, 0, 600, 400), so a shift of 50 both ways gives (50, 50, 650, 450).
    // The system takes identifier 100 and its six curves 101 to 106.
    EXPECT_EQ(s->GetBoundRect(), CRect(50, 50, 650, 450));
    ASSERT_EQ(s->GetCurves().size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(s->GetCurves()[i]->GetId(), 101 + int(i));
    EXPECT_TRUE(s->GetSelectedChildren().empty());
    // The curves follow the system: the ellipse's bounds moved with it.
    EXPECT_EQ(s->GetCurves()[4]->GetBoundRect(), CRect(210, 166, 490, 334));
    // The paste is one step.
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(doc.GetObjects().empty());
    ASSERT_TRUE(doc.Redo());
    // The system is looked up afresh, since a pointer taken before Undo need not refer to the
    // object that Redo brings back.
    ASSERT_NE(System(doc), nullptr);
    EXPECT_EQ(System(doc)->GetCurves().size(), 6u);

    // A damaged block pastes nothing.
    QByteArray cut = bytes.left(bytes.size() - 3);
    CSlateDoc other;
    EXPECT_FALSE(other.PasteData(cut));
    EXPECT_TRUE(other.GetObjects().empty());
    // A refused paste must not use up identifiers either, so the counter is still at its start.
    EXPECT_EQ(other.m_nNextId, 0);
}

// Walks through five recorded steps, namely the system, two curves, a deletion and a move, and
// takes a canonical text at the points where Undo and Redo must arrive again.
TEST(XyRecords, ToolAndCurveMenuStepsUndoAndRedo)
{
    CSlateDoc doc;
    CActiveDocScope active(&doc);
    CScriptedDialogHost host;
    CDialogHostScope scope(host);
    CInteraction ui(doc);
    CSlateCmd cmd(&doc);
    const std::string empty = Canon(doc);

    ASSERT_TRUE(cmd.IsEnabled(ID_DRAW_COORD_SYSTEM));
    cmd.OnCommand(ID_DRAW_COORD_SYSTEM);
    EXPECT_EQ(doc.m_nState, InteractionState::CoordSystemTool);
    // The drag runs up and to the left, from (500, 400) to (100, 100), so the expected rectangle
    // also proves that the corners are put in order.
    ui.OnButtonDown(0, 500, 400);
    ui.OnMouseMove(0, 300, 350);
    ui.OnMouseMove(0, 100, 100);
    ui.OnButtonUp(0, 100, 100);
    CXyCoordSystem* s = System(doc);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetBoundRect(), CRect(100, 100, 500, 400));
    EXPECT_EQ(doc.GetSelection(), std::vector<CSlateBase*>{s});
    const std::string withSystem = Canon(doc);

    // The cosine page, with its own values; then the conic sheet's first page.
    host.QueueSheetAnswer({{{1026, "-1"}, {1027, "1"}}, IDOK, 1});
    ASSERT_TRUE(cmd.IsEnabled(ID_CURVE_TRIGONOMETRIC));
    ASSERT_TRUE(cmd.OnCommand(ID_CURVE_TRIGONOMETRIC));
    // An answer has to be queued before the command that opens the sheet. This one changes no
    // controls and ends in 2, which yields the hyperbola checked below.
    host.QueueSheetAnswer({{}, IDOK, 2});
    ASSERT_TRUE(cmd.OnCommand(ID_CURVE_CONIC));
    ASSERT_EQ(s->GetCurves().size(), 2u);
    auto* cosine = dynamic_cast<CXyTrigCurve*>(s->GetCurves()[0]);
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine->m_nKind, TK_COS);
    EXPECT_EQ(cosine->m_dXs, -1);
    EXPECT_EQ(s->GetCurves()[1]->GetTypeCode(), TC_HYPERBOLA);
    // The newest curve alone is selected within the system, and the Delete key further down
    // depends on that: it removes this curve and leaves the system and the cosine.
    EXPECT_EQ(s->GetSelectedChildren(), std::vector<CSlateBase*>{s->GetCurves()[1]});
    // A cancelled sheet makes nothing and records nothing.
    const int steps = doc.m_journal.UndoIndex();
    host.QueueSheetAnswer({{}, IDCANCEL, 0});
    EXPECT_FALSE(cmd.OnCommand(ID_CURVE_LINEAR));
    EXPECT_EQ(doc.m_journal.UndoIndex(), steps);
    const std::string withCurves = Canon(doc);

    // Delete the selected curve, then move the system with a key.
    ui.OnKeyDown(VK_DELETE, 1, 0);
    EXPECT_EQ(s->GetCurves().size(), 1u);
    ui.OnKeyDown(VK_RIGHT, 1, MK_CONTROL);
    EXPECT_EQ(s->GetBoundRect(), CRect(110, 100, 510, 400));
    const std::string end = Canon(doc);

    // Two steps back undo the move and the deletion, two more the curves, and the fifth the
    // system. A sixth must fail, which shows that neither the cancelled sheet nor the mouse moves
    // were recorded.
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), withCurves);
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), withSystem);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), empty);
    EXPECT_FALSE(doc.Undo());
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(doc.Redo()) << i;
    EXPECT_EQ(Canon(doc), end);
}

// The right button comes while the left is still down, and the later left release must not finish
// the object after all. The identifier counter has to read 0 again, as if nothing had been
// started.
TEST(XyRecords, ACoordinateSystemCancelledWhileDrawnLeavesNothing)
{
    CSlateDoc doc;
    CActiveDocScope active(&doc);
    CInteraction ui(doc);
    CSlateCmd cmd(&doc);
    cmd.OnCommand(ID_DRAW_COORD_SYSTEM);
    ui.OnButtonDown(0, 100, 100);
    ui.OnMouseMove(0, 300, 250);
    ui.OnRightButtonDown(0, 300, 250);
    ui.OnButtonUp(0, 300, 250);
    EXPECT_TRUE(doc.GetObjects().empty());
    EXPECT_EQ(doc.m_pCreating, nullptr);
    EXPECT_FALSE(doc.m_journal.CanUndo());
    EXPECT_EQ(doc.m_nNextId, 0);
    EXPECT_FALSE(cmd.IsArmed());
}

TEST(XyRecords, ExpressionCurvesLoadAndSaveBackByteForByte)
{
    const auto bytes = LoadHexFixture("xy_expr.fir.hex");
    ASSERT_FALSE(bytes.empty());
    CSlateDoc doc;
    ASSERT_TRUE(Load(doc, bytes));
    EXPECT_EQ(DescribeByteDifference(Save(doc), "xy_expr.fir.hex"), "");
    CXyCoordSystem* s = System(doc);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetCurves().size(), 3u);
    for (CXyCurve* c : s->GetCurves())
        EXPECT_EQ(c->BrokenExpression(), nullptr) << c->GetTypeCode();
    EXPECT_EQ(static_cast<CXyFunctionCurve*>(s->GetCurves()[0])->m_strExpr, "sin(x) / x");
    // Read, the curves are compiled: their bounds come out as stored.
    for (CXyCurve* c : s->GetCurves()) {
        const CRect stored = c->GetBoundRect();
        c->Recalc();
        EXPECT_EQ(c->GetBoundRect(), stored) << c->GetTypeCode();
    }

    // Made through the model as the Curve menu makes them, the same bytes.
    CSlateDoc made;
    {
        CActiveDocScope active(&made);
        auto* sys = new CXyCoordSystem(true);
        sys->SetBoundRect(0, 0, 600, 400);
        made.AddObject(sys);
        auto* f = new CXyFunctionCurve();
        f->m_strExpr = "sin(x) / x", f->m_dStart = -6.5, f->m_dEnd = 6.5;
        auto* r = new CXyPolarCurve();
        r->m_strExpr = "cos(3*t)", r->m_dStart = 0, r->m_dEnd = 2;
        auto* p = new CXyParametricCurve();
        p->m_strExprX = "3*sin(2*t)", p->m_strExprY = "2*cos(3*t)", p->m_dTs = 0, p->m_dTe = 6.2832;
        // The element type is spelled out because the three pointers have different types and a
        // plain braced list could not settle on one. Their order fixes both identifiers and record
        // order.
        for (CXyCurve* c : std::initializer_list<CXyCurve*>{f, r, p}) {
            c->SetId(made.TakeNextId());
            c->SetCoordSystem(sys);
            c->Normalize();
            sys->AddCurve(c);
            // Recalc runs last, once text, range and system are in place, because the bounds it
            // computes are among the bytes compared below.
            c->Recalc();
        }
    }
    EXPECT_EQ(DescribeByteDifference(Save(made), "xy_expr.fir.hex"), "");

    // Through the clipboard and the journal the texts and compiled forms come along.
    CMemFile block;
    {
        CArchive ar(block, CArchive::store);
        ar.WriteInt32(1);
        ar.WriteInt32(TC_COORD_SYSTEM);
    }
    {
        CActiveDocScope active(&doc);
        s->SaveTo(block);
    }
    CSlateDoc pasted;
    ASSERT_TRUE(pasted.PasteData(QByteArray(reinterpret_cast<const char*>(block.Data().data()), qsizetype(block.Data().size()))));
    ASSERT_NE(System(pasted), nullptr);
    ASSERT_EQ(System(pasted)->GetCurves().size(), 3u);
    for (CXyCurve* c : System(pasted)->GetCurves()) {
        EXPECT_EQ(c->BrokenExpression(), nullptr);
        EXPECT_FALSE(c->GetBoundRect().IsEmpty());
    }
}

TEST(XyRecords, DamagedExpressionRecordsOpenNothing)
{
    const auto good = LoadHexFixture("xy_expr.fir.hex");
    for (std::size_t n = 13; n < good.size(); ++n) {
        CSlateDoc doc;
        ASSERT_FALSE(Load(doc, std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(n)))) << n;
    }
    // Comes to 209. From there the tests use doubles at 8 and 16, the kind at 24 and the text's
    // length byte at 28.
    const std::size_t first = kFirstCurve + 4 + 24 + 12; // the function curve's fields
    const auto with = [&](std::size_t at, double v) {
        auto b = good;
        std::memcpy(b.data() + at, &v, 8);
        return b;
    };
    auto kind = good;
    PutInt32(kind, first + 24, 2);
    auto longer = good;
    // The length byte stands for the 10 characters of "sin(x) / x"; 200 makes the reader ask for
    // more than the remaining bytes hold.
    longer[first + 28] = 200; // the text runs past the end
    for (const auto& bytes : {with(first + 8, std::nan("")), with(first + 16, INFINITY), kind, longer}) {
        CSlateDoc doc;
        EXPECT_FALSE(Load(doc, bytes));
        EXPECT_TRUE(doc.GetObjects().empty());
    }
}

TEST(XyRecords, AStoredExpressionThatDoesNotCompileLoadsAndKeepsItsText)
{
    // The rose's text becomes "cos(3*t" plus a byte the compiler never takes.
    auto bytes = LoadHexFixture("xy_expr.fir.hex");
    // Skips the whole first curve, including its length byte and 10 characters, then the second
    // curve's fields up to its text, which starts at 317. The closing parenthesis is character 7,
    // and the check below catches a miscount before the byte is changed.
    const std::size_t rose = kFirstCurve + 4 + 24 + 12 + 24 + 4 + 1 + 10 + 4 + 24 + 12 + 24 + 4 + 1;
    ASSERT_EQ(bytes[rose + 7], ')');
    // Replacing the byte in place keeps the text at 8 characters, so the record that follows stays
    // where the reader expects it.
    bytes[rose + 7] = 0;
    CSlateDoc doc;
    ASSERT_TRUE(Load(doc, bytes));
    CXyCoordSystem* s = System(doc);
    ASSERT_NE(s, nullptr);
    CXyCurve* c = s->GetCurves()[1];
    ASSERT_NE(c->BrokenExpression(), nullptr);
    // The length 8 is given explicitly, because a string built from the literal alone would stop
    // at the zero byte and have 7 characters.
    EXPECT_EQ(*c->BrokenExpression(), std::string("cos(3*t\0", 8));
    EXPECT_TRUE(doc.UnusableExpressionNotice().startsWith(QStringLiteral("The curve expression \"cos(3*t")));
    // It draws nothing, is never hit, and saves back as it was read.
    XyMapping m;
    ASSERT_TRUE(c->GetMapping(144, m));
    XySamples samples;
    c->Sample(m, samples);
    EXPECT_TRUE(samples.points.empty());
    EXPECT_EQ(c->HitTest(328, 200), HIT_NONE);
    // Must come before Recalc, which empties the bounds of a curve that does not compile; saving
    // after it would no longer give the bytes that were read.
    EXPECT_EQ(Save(doc), bytes);
    c->Recalc();
    EXPECT_EQ(c->GetBoundRect(), CRect());
}

TEST(XyRecords, LongAndDeepStoredExpressionsAreKeptButNotDrawn)
{
    // Texts past the compiler's limits, stored with the 16-bit and the 32-bit length
    // prefix: read, kept, refused by the compiler without harm, saved back unchanged.
    const std::string deep = std::string(5000, '(') + "x" + std::string(5000, ')');
    std::string longText;
    for (int i = 0; i < 20000; ++i) // 80,001 characters: the 32-bit prefix
        longText += "x+1+";
    longText += "x";
    for (const std::string& text : {deep, longText}) {
        CSlateDoc doc;
        {
            CActiveDocScope active(&doc);
            auto* sys = new CXyCoordSystem(true);
            sys->SetBoundRect(0, 0, 600, 400);
            doc.AddObject(sys);
            // CreateCurve also attaches the curve to the system, so no AddCurve follows; the curve
            // is found at index 0 after reloading.
            auto* f = static_cast<CXyFunctionCurve*>(sys->CreateCurve(TC_FUNCTION_CURVE));
            f->SetId(doc.TakeNextId());
            f->m_strExpr = text;
            // Compile reports the refusal by its result and leaves the text in place, which the
            // comparison after reloading depends on.
            EXPECT_FALSE(f->Compile());
        }
        const auto bytes = Save(doc);
        CSlateDoc loaded;
        ASSERT_TRUE(Load(loaded, bytes)) << text.size();
        const CXyCurve* c = System(loaded)->GetCurves()[0];
        ASSERT_NE(c->BrokenExpression(), nullptr);
        EXPECT_EQ(*c->BrokenExpression(), text);
        EXPECT_EQ(Save(loaded), bytes);
    }
}
