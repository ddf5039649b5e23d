// Text marks and angle marks: the Mark command and its dialog, following the
// target, scripts and turning, records (fixtures, damage, text fields), and the
// angle mark's arc, handle, stretch and bounds.
#include "plane/marks/AngleMarks.h"
#include "plane/marks/MarkDialog.h"
#include "plane/marks/TextMark.h"

#include "core/Geometry.h"
#include "document/SlateDoc.h"
#include "interaction/Interaction.h"
#include "interaction/SlateCmd.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/points/Points.h"
#include "platform/DC.h"
#include "platform/DialogHost.h"
#include "resources/CommandIds.h"

#include "TestCanon.h"
#include "TestData.h"
#include "TestDrawing.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <vector>

namespace {

CPoint operator+(CPoint a, CPoint b) { return CPoint(a.x + b.x, a.y + b.y); }
CPoint operator-(CPoint a, CPoint b) { return CPoint(a.x - b.x, a.y - b.y); }

class MarksTest : public ::testing::Test {
protected:
    MarksTest()
    {
        g_defaultLineAttr = STARTUP_LINE_ATTR;
        doc.m_nNextId = 1;
        doc.AddObject(fig);
    }

    CPgFreePoint* Point(int x, int y)
    {
        auto* p = new CPgFreePoint(true, x, y);
        fig->AddChild(p);
        return p;
    }
    void Pick(std::initializer_list<CPgObject*> children)
    {
        doc.DeselectAll();
        doc.AddToSelection(fig);
        fig->DeselectAllChildren();
        for (CPgObject* c : children)
            fig->SelectChild(c);
        doc.UpdateToolInputs();
        doc.m_nState = InteractionState::Selected;
    }
    // The Mark command on one object, the dialog answered with these controls.
    CPgTextMark* Mark(CPgObject* target, std::vector<std::pair<int, QString>> controls = {})
    {
        Pick({target});
        host.QueueSheetAnswer({std::move(controls)});
        EXPECT_TRUE(cmd.OnCommand(ID_MARK));
        CPgTextMark* made = nullptr;
        for (CPgObject* c : fig->GetChildren())
            if (c->GetTypeCode() == TC_TEXT_MARK)
                made = static_cast<CPgTextMark*>(c);
        return made;
    }
    void Click(CPoint at)
    {
        ui.OnButtonDown(0, at.x, at.y);
        ui.OnButtonUp(0, at.x, at.y);
    }
    // Selects the child under `at` as a user does: the figure first, then the child.
    void SelectChildAt(CPoint at)
    {
        Click(CPoint(5000, 5000));
        Click(at);
        ASSERT_EQ(doc.HitTestSelection(at.x, at.y), HIT_PART);
    }
    void DragChild(CPoint from, CPoint to)
    {
        SelectChildAt(from);
        ui.OnButtonDown(0, from.x, from.y);
        ui.OnMouseMove(0, (from.x + to.x) / 2, (from.y + to.y) / 2);
        ui.OnMouseMove(0, to.x, to.y);
        ui.OnButtonUp(0, to.x, to.y);
    }

    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CScriptedDialogHost host;
    CDialogHostScope hostScope{host};
    CInteraction ui{doc};
    CSlateCmd cmd{&doc};
    CPgFigure* fig = new CPgFigure(true);
};

// ---- The Mark command and the dialog ------------------------------------------------------

TEST_F(MarksTest, FirstDefaultMarkIsABesideThePointAndTheNextIsB)
{
    CPgFreePoint* p = Point(100, 200);
    CPgTextMark* a = Mark(p);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetSettings().Text(), "A");
    EXPECT_EQ(a->GetTarget(), p);
    EXPECT_EQ(a->GetAnchor(), p->GetPosition() + CPoint(5, 5));
    EXPECT_EQ(a->GetOffset(), CPoint(5, 5));
    EXPECT_EQ(a->GetSettings().Height(), 370);
    EXPECT_EQ(a->ComputeLayout(144).height, 20); // 3.70 mm on screen
    EXPECT_EQ(a->GetLevel(), 0);
    EXPECT_EQ(doc.m_markDefaults.Text(), "B");
    CPgTextMark* b = Mark(p);
    ASSERT_NE(b, a);
    EXPECT_EQ(b->GetSettings().Text(), "B");
    EXPECT_EQ(host.Sheets().size(), 2u);
    EXPECT_TRUE(host.Errors().empty());
    // A cancelled dialog makes nothing and keeps the defaults.
    Pick({p});
    cmd.OnCommand(ID_MARK); // no answer queued: cancelled
    EXPECT_EQ(fig->GetChildren().size(), 3u);
    EXPECT_EQ(doc.m_markDefaults.Text(), "C");
    // In serial mode no dialog is shown.
    doc.m_bSerialMode = true;
    Mark(p);
    EXPECT_EQ(host.Sheets().size(), 3u);
    EXPECT_EQ(fig->GetChildren().size(), 4u);
    EXPECT_EQ(doc.m_markDefaults.Text(), "D");
}

TEST_F(MarksTest, DefaultTextAdvancesOneCharacterOnly)
{
    const std::pair<const char*, const char*> cases[] = {{"A", "B"}, {"Y", "Z"}, {"Z", "A"}, {"a", "b"},
                                                          {"AB", "AB"}, {"", ""}, {"P1", "P1"}};
    for (const auto& [from, to] : cases)
        EXPECT_EQ(NextMarkText(QString::fromUtf8(from)), QString::fromUtf8(to)) << from;
}

TEST_F(MarksTest, DialogWritesItsControlsBackOnOkOnly)
{
    MarkSettings s = MarkSettings::Defaults();
    CPgMarkDlg dlg(s);
    EXPECT_EQ(dlg.GetControl(IDC_MARK_TEXT), "A");
    EXPECT_EQ(dlg.GetControl(IDC_MARK_ANGLE), " 0.00D");
    EXPECT_EQ(dlg.GetControl(IDC_MARK_SIZE), "10.5"); // 370 is 10.5 points
    EXPECT_EQ(dlg.GetControl(IDC_MARK_BOLD), "0");
    EXPECT_EQ(dlg.GetChoices(IDC_MARK_SIZE).size(), 17u);
    for (const QString& face : dlg.GetChoices(IDC_MARK_FONT))
        EXPECT_FALSE(face.startsWith(u'@'));

    host.QueueSheetAnswer({{{IDC_MARK_TEXT, "x"}, {IDC_MARK_SUPERSCRIPT, "2"}, {IDC_MARK_SUBSCRIPT, "1"},
                            {IDC_MARK_SIZE, "12"}, {IDC_MARK_ANGLE, "45.57"}, {IDC_MARK_BOLD, "1"},
                            {IDC_MARK_ITALIC, "1"}}});
    ASSERT_TRUE(RunMarkDialog(s));
    EXPECT_EQ(s.Text(), "x");
    EXPECT_EQ(s.Superscript(), "2");
    EXPECT_EQ(s.Subscript(), "1");
    EXPECT_EQ(s.Height(), 423); // 12 points, 4.23 mm
    EXPECT_EQ(s.Escapement(), 455);
    EXPECT_TRUE(s.IsBold());
    EXPECT_TRUE(s.IsItalic());
    EXPECT_EQ(CPgMarkDlg(s).GetControl(IDC_MARK_ANGLE), "45.00D"); // whole degrees shown

    // Refused: texts over their length, sizes out of range (the sheet stays open and
    // the next answer is taken), then Cancel leaves the record alone.
    const MarkSettings before = s;
    host.QueueSheetAnswer({{{IDC_MARK_TEXT, QString(81, u'a')}, {IDC_MARK_SUPERSCRIPT, QString(17, u'b')},
                            {IDC_MARK_SIZE, "0"}}});
    host.QueueSheetAnswer({{{IDC_MARK_SIZE, "99999"}}});
    host.QueueSheetAnswer({{}, IDCANCEL});
    EXPECT_FALSE(RunMarkDialog(s));
    EXPECT_EQ(s, before);
    EXPECT_EQ(host.Errors().size(), 2u);
    EXPECT_EQ(host.Messages().size(), 2u);

    // Every listed name gives its own point size.
    for (const CPgMarkDlg::Size& size : CPgMarkDlg::Sizes())
        EXPECT_EQ(CPgMarkDlg::HeightOfSizeText(QLatin1String(size.name)), PointsToHeight(size.points));
    EXPECT_EQ(PointsToHeight(72), 2540);
}

// ---- Following, moving, pasting ---------------------------------------------------------------

TEST_F(MarksTest, MarkFollowsItsPointAndKeepsADraggedOffset)
{
    CPgFreePoint* p = Point(100, 200);
    Point(600, 600); // keeps the figure when the marked point goes
    CPgTextMark* m = Mark(p);
    ASSERT_NE(m, nullptr);
    // The point dragged: the mark goes along.
    DragChild(CPoint(100, 200), CPoint(140, 230));
    EXPECT_EQ(p->GetPos(), CPoint(140, 230));
    EXPECT_EQ(m->GetAnchor(), p->GetPosition() + CPoint(5, 5));
    // The mark dragged by its text: a new offset.
    const CRect box = m->GetBoundRect();
    const CPoint at((box.left + box.right) / 2, box.bottom - 3); // clear of the point
    DragChild(at, at + CPoint(30, -12));
    EXPECT_EQ(m->GetOffset(), CPoint(35, -7));
    EXPECT_EQ(m->GetAnchor(), p->GetPosition() + CPoint(35, -7));
    // The point again: the new offset stays.
    DragChild(CPoint(140, 230), CPoint(60, 300));
    EXPECT_EQ(m->GetAnchor(), p->GetPosition() + CPoint(35, -7));
    // Undone step by step, the mark comes back with its point.
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(m->GetAnchor(), p->GetPosition() + CPoint(35, -7));
    EXPECT_EQ(p->GetPos(), CPoint(140, 230));
    // Deleting the point deletes its mark.
    SelectChildAt(CPoint(140, 230));
    fig->DeselectAllChildren();
    fig->SelectChild(p);
    ui.OnKeyDown(VK_DELETE, 1, 0);
    ASSERT_EQ(fig->GetChildren().size(), 1u);
    for (CPgObject* c : fig->GetChildren())
        EXPECT_NE(c->GetTypeCode(), TC_TEXT_MARK);
}

TEST_F(MarksTest, PastedMarkedPointKeepsItsMark)
{
    CPgFreePoint* p = Point(100, 200);
    CPgTextMark* m = Mark(p);
    ASSERT_NE(m, nullptr);
    const QByteArray block = CopyAll(doc);
    ASSERT_TRUE(doc.PasteData(block));
    ASSERT_EQ(doc.GetObjects().size(), 2u);
    auto* pasted = static_cast<CPgFigure*>(doc.GetObjects().back());
    ASSERT_EQ(pasted->GetChildren().size(), 2u);
    auto* p2 = static_cast<CPgPoint*>(pasted->GetChildren()[0]);
    auto* m2 = static_cast<CPgTextMark*>(pasted->GetChildren()[1]);
    ASSERT_EQ(m2->GetTypeCode(), TC_TEXT_MARK);
    EXPECT_EQ(m2->GetTarget(), p2);
    EXPECT_EQ(m2->GetTargetId(), p2->GetId());
    EXPECT_NE(m2->GetId(), m->GetId());
    EXPECT_EQ(p2->GetPos(), p->GetPos() + CPoint(50, 50));
    EXPECT_EQ(m2->GetAnchor(), m->GetAnchor() + CPoint(50, 50));
    EXPECT_EQ(m2->GetOffset(), m->GetOffset());
    EXPECT_EQ(m2->GetSettings().Text(), "A");
}

// The foot of a perpendicular is rounded by adding a half and cutting toward zero, so
// the paste offset carries a foot from below zero to above it a unit away from 50
// further. A mark on the perpendicular stands beside it as its pasted parents put
// it, and the paste's redo puts the mark there again.
TEST_F(MarksTest, PastedMarkOnAComputedLineStandsBesideItAndRedoesThere)
{
    CPgFreePoint* a = Point(100, 11);
    CPgFreePoint* b = Point(300, -89);
    CPgFreePoint* c = Point(201, 11);
    auto* base = new CPgSegment(true, a, b);
    fig->AddChild(base);
    auto* perpendicular = new CPgPerpendicular(true, c, base, 0, 0);
    fig->AddChild(perpendicular);
    ASSERT_EQ(perpendicular->GetEnd2()->GetPos(), CPoint(181, -28)); // the foot is (180.8, -29.4)
    CPgTextMark* m = Mark(perpendicular);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(doc.PasteData(CopyAll(doc)));
    auto* pasted = static_cast<CPgFigure*>(doc.GetObjects().back());
    CPgLine* line = nullptr;
    CPgTextMark* m2 = nullptr;
    for (CPgObject* child : pasted->GetChildren()) {
        if (child->GetTypeCode() == TC_PERPENDICULAR)
            line = static_cast<CPgLine*>(child);
        if (child->GetTypeCode() == TC_TEXT_MARK)
            m2 = static_cast<CPgTextMark*>(child);
    }
    ASSERT_TRUE(line && m2);
    ASSERT_EQ(m2->GetTarget(), line);
    EXPECT_EQ(line->GetEnd2()->GetPos(), CPoint(231, 21)); // (230.8, 20.6), not (231, 22)
    EXPECT_EQ(m2->GetOffset(), m->GetOffset());
    EXPECT_EQ(m2->GetAnchor(), line->GetPosition() + m2->GetOffset());
    const std::string after = Canon(doc);
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(Canon(doc), after);
}

TEST_F(MarksTest, PropertiesChangeTheMarkInOneStep)
{
    CPgFreePoint* p = Point(100, 200);
    CPgTextMark* m = Mark(p);
    ASSERT_NE(m, nullptr);
    const MarkSettings before = m->GetSettings();
    const CRect box = m->GetBoundRect();
    SelectChildAt(CPoint((box.left + box.right) / 2, box.bottom - 3));
    host.QueueSheetAnswer({{{IDC_MARK_TEXT, "P"}, {IDC_MARK_SUBSCRIPT, "0"}, {IDC_MARK_ANGLE, "90"}}});
    ui.OnRightButtonDown(0, box.left + 1, box.top + 1);
    EXPECT_EQ(m->GetSettings().Text(), "P");
    EXPECT_EQ(m->GetSettings().Subscript(), "0");
    EXPECT_EQ(m->GetSettings().Escapement(), 900);
    EXPECT_EQ(m->GetAnchor(), CPoint(before.nX, before.nY));
    const MarkSettings after = m->GetSettings();
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(m->GetSettings(), before);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(m->GetSettings(), after);
    // Cancelled: nothing changes and no step is left.
    const int steps = doc.m_journal.UndoIndex();
    ui.OnRightButtonDown(0, box.left + 1, box.top + 1);
    EXPECT_EQ(m->GetSettings(), after);
    EXPECT_EQ(doc.m_journal.UndoIndex(), steps);
}

TEST_F(MarksTest, StretchedFigureMovesTheMarkInProportion)
{
    CPgFreePoint* p = Point(100, 100);
    Point(300, 300);
    CPgTextMark* m = Mark(p);
    ASSERT_NE(m, nullptr);
    fig->RecomputeBounds();
    const CRect from = fig->GetBoundRect().Inflated(-16);
    const CPoint anchor = m->GetAnchor();
    const CRect to(from.left, from.top, from.left + 2 * from.Width(), from.top + 2 * from.Height());
    const CRect outer = to.Inflated(16);
    fig->BeginStretch();
    fig->Stretch(0, 0, 0, 0, outer.left, outer.top, outer.right, outer.bottom);
    fig->EndStretch();
    EXPECT_EQ(m->GetAnchor(), CPoint(to.left + 2 * (anchor.x - from.left), to.top + 2 * (anchor.y - from.top)));
    // The offset follows where the mark now stands, so the point's next move keeps it.
    EXPECT_EQ(m->GetAnchor(), p->GetPosition() + m->GetOffset());
}

// ---- Layout -----------------------------------------------------------------------------------

TEST_F(MarksTest, ScriptsStartAfterTheTextAndTurnWithIt)
{
    CPgTextMark* m = Mark(Point(100, 200), {{IDC_MARK_TEXT, "x"}, {IDC_MARK_SUPERSCRIPT, "2"}, {IDC_MARK_SUBSCRIPT, "1"}});
    ASSERT_NE(m, nullptr);
    const CPgTextMark::Layout l = m->ComputeLayout(144);
    ASSERT_GT(l.width, 0);
    EXPECT_EQ(l.main, m->GetAnchor());
    EXPECT_EQ(l.sup, l.main + CPoint(l.width + 2, 0));
    EXPECT_EQ(l.sub, l.main + CPoint(l.width + 2, 10)); // half of the 20-unit text lower
    // The box holds the text and half the wider script.
    const CRect rc = m->GetBoundRect();
    EXPECT_EQ(rc.left, l.main.x);
    EXPECT_EQ(rc.top, l.main.y);
    EXPECT_EQ(rc.right, l.main.x + l.width + (l.scriptWidth + 1) / 2);

    // Turned a quarter counter-clockwise: the box stands up from the anchor, and the
    // scripts go up with the text instead of staying to its right.
    MarkSettings s = m->GetSettings();
    s.SetEscapement(900);
    m->SetSettings(s);
    const CPgTextMark::Layout t = m->ComputeLayout(144);
    EXPECT_EQ(t.sup, t.main + CPoint(0, -(t.width + 2)));
    EXPECT_EQ(t.sub, t.main + CPoint(10, -(t.width + 2)));
    const CRect up = m->GetBoundRect();
    EXPECT_EQ(up.left, t.main.x);
    EXPECT_EQ(up.bottom, t.main.y);
    EXPECT_EQ(up.top, t.main.y - (t.width + (t.scriptWidth + 1) / 2));
    EXPECT_EQ(up.right, t.main.x + t.textHeight);
    // Printing scales the gap and the drop with the resolution.
    const CPgTextMark::Layout p = m->ComputeLayout(720);
    EXPECT_EQ(p.height, 100);
    EXPECT_EQ(p.sub - p.sup, CPoint(50, 0));
}

TEST_F(MarksTest, MarkIsDrawnInItsLineColourInsideItsBox)
{
    CPgTextMark* m = Mark(Point(20, 20), {{IDC_MARK_TEXT, "W"}, {IDC_MARK_SIZE, "36"}});
    ASSERT_NE(m, nullptr);
    LineAttr a = m->GetLineAttr();
    a.crColor = RGB(255, 0, 0);
    m->SetLineAttr(a);
    const CRect rc = m->GetBoundRect();
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        CDC dc(&image, 144);
        m->Draw(&dc);
    }
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).red() > 128 && image.pixelColor(x, y).green() < 128)
                (rc.Inflated(1).Contains(x, y) ? inside : outside)++;
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(m->HitTest(rc.left, rc.top), HIT_EDGE);
    EXPECT_EQ(m->HitTest(rc.right, rc.bottom), HIT_NONE);
}

// ---- Records ----------------------------------------------------------------------------------

TEST_F(MarksTest, FixturesLoadAndSaveBackIdentically)
{
    for (const char* name : {"mark_default.fir.hex", "mark_scripts.fir.hex", "mark_turned.fir.hex", "angle_mark.fir.hex"}) {
        SCOPED_TRACE(name);
        const auto bytes = LoadHexFixture(name);
        ASSERT_FALSE(bytes.empty());
        auto loaded = Load(bytes);
        ASSERT_NE(loaded, nullptr);
        CActiveDocScope scope(loaded.get());
        EXPECT_EQ(DescribeByteDifference(Save(*loaded), name), "");
        // The clipboard carries every byte of the mark too.
        ASSERT_TRUE(loaded->PasteData(CopyAll(*loaded)));
        EXPECT_EQ(loaded->GetObjects().size(), 2u);
    }
    auto turned = Load(LoadHexFixture("mark_turned.fir.hex"));
    ASSERT_NE(turned, nullptr);
    auto* m = static_cast<CPgTextMark*>(static_cast<CPgFigure*>(turned->GetObjects()[0])->GetChildren()[1]);
    EXPECT_EQ(m->GetSettings().Text(), "AB");
    EXPECT_EQ(m->GetSettings().Escapement(), 900);
    EXPECT_TRUE(m->GetSettings().IsBold());
    EXPECT_TRUE(m->GetSettings().IsItalic());
    EXPECT_EQ(m->GetSettings().Face(), "Serif");
    EXPECT_EQ(m->GetSettings().font[23], 0x86); // uninterpreted bytes kept
    EXPECT_TRUE(host.Messages().empty());
}

// The fixture's bytes with one 32-bit field replaced.
std::vector<std::uint8_t> WithInt(std::vector<std::uint8_t> bytes, std::size_t at, std::int32_t v)
{
    std::memcpy(bytes.data() + at, &v, 4);
    return bytes;
}

// Offsets in mark_default.fir.hex: header 13, figure 32, point 4 + 24 + 76 + 16, mark 4 + 24 + 76.
constexpr std::size_t kMark = 13 + 32 + 120 + 104;
constexpr std::size_t kTarget = kMark;
constexpr std::size_t kSettings = kMark + 12;
constexpr std::size_t kHeight = kSettings + 8;
constexpr std::size_t kText = kSettings + 68;

TEST_F(MarksTest, DamagedMarkRecordsAreRefused)
{
    const auto bytes = LoadHexFixture("mark_default.fir.hex");
    ASSERT_EQ(bytes.size(), kMark + 12 + 180);
    ASSERT_EQ(bytes[kText], 'A');
    struct Case {
        std::size_t at;
        std::int32_t value;
        bool ok;
    };
    const Case cases[] = {
        {kHeight, 0, false},      {kHeight, -370, false},  {kHeight, 100001, false}, {kHeight, 0x7fffffff, false},
        {kHeight, 1, true},       {kHeight, 100000, true}, {kTarget, 7, false},      {kTarget, 2, false},
        {kTarget, -1, false},     {kTarget, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at << " = " << c.value);
        auto loaded = Load(WithInt(bytes, c.at, c.value));
        EXPECT_EQ(loaded != nullptr, c.ok);
    }
    // Cut anywhere in the record: refused.
    for (std::size_t n = kMark - 104; n < bytes.size(); n += 7)
        EXPECT_EQ(Load(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(n))), nullptr) << n;
}

TEST_F(MarksTest, TextFieldsAreReadWithinTheirWidthAndWrittenWithATerminator)
{
    // 80 characters and no terminator: all of them, nothing of the superscript.
    auto bytes = LoadHexFixture("mark_default.fir.hex");
    std::memset(bytes.data() + kText, 'M', 80);
    bytes[kText + 80] = 'S';
    auto loaded = Load(bytes);
    ASSERT_NE(loaded, nullptr);
    auto* m = static_cast<CPgTextMark*>(static_cast<CPgFigure*>(loaded->GetObjects()[0])->GetChildren()[1]);
    EXPECT_EQ(m->GetSettings().Text(), QString(80, u'M'));
    EXPECT_EQ(m->GetSettings().Superscript(), "S");
    EXPECT_EQ(Save(*loaded), bytes); // stored bytes are kept as they came

    // Not UTF-8: the legacy code page of stored strings.
    bytes = LoadHexFixture("mark_default.fir.hex");
    bytes[kText] = 0xC4;
    bytes[kText + 1] = 0xE3;
    loaded = Load(bytes);
    ASSERT_NE(loaded, nullptr);
    m = static_cast<CPgTextMark*>(static_cast<CPgFigure*>(loaded->GetObjects()[0])->GetChildren()[1]);
    EXPECT_EQ(m->GetSettings().Text(), QString::fromUtf16(u"\u4F60"));
    EXPECT_EQ(Save(*loaded), bytes);

    // Written: UTF-8, whole characters, always a terminator inside the field.
    MarkSettings s;
    s.SetText(QString(80, u'M'));
    EXPECT_EQ(s.text[79], 0);
    EXPECT_EQ(s.Text(), QString(79, u'M'));
    s.SetSuperscript(QString(16, QChar(0xE9))); // two bytes each: seven fit
    EXPECT_EQ(s.Superscript(), QString(7, QChar(0xE9)));
    EXPECT_EQ(s.sup[14], 0);
    s.SetSubscript(QString::fromUtf16(u"\U0001D465\U0001D465\U0001D465\U0001D465")); // four bytes each
    EXPECT_EQ(s.Subscript(), QString::fromUtf16(u"\U0001D465\U0001D465\U0001D465"));
    s.SetFace(QString(40, u'F'));
    EXPECT_EQ(s.Face(), QString(31, u'F'));
    EXPECT_EQ(s.font[59], 0);
}

// ---- Angle marks ------------------------------------------------------------------------------

class AngleMarkTest : public MarksTest {
protected:
    CPgAngleMark* Angle(CPgPoint* v, CPgPoint* a1, CPgPoint* a2)
    {
        auto* m = new CPgAngleMark(true, v, a1, a2, 0, 0, 0);
        fig->AddChild(m);
        return m;
    }
};

// The arc never reaches beyond the shorter arm, and is the mark's own radius again
// as soon as the arms leave room for it: worked out from where they stand, so a drag
// past a short arm and back leaves the arc as it was.
TEST_F(AngleMarkTest, RadiusFollowsTheShorterArm)
{
    CPgFreePoint* v = Point(0, 0);
    CPgFreePoint* a1 = Point(100, 0);
    CPgFreePoint* a2 = Point(0, -15);
    CPgAngleMark* m = Angle(v, a1, a2);
    EXPECT_EQ(m->GetKeptRadius(), 20.0);
    EXPECT_EQ(m->GetRadius(), 15.0);
    EXPECT_EQ(m->GetLevel(), 1);
    m->Recompute();
    EXPECT_EQ(m->GetRadius(), 15.0);
    EXPECT_EQ(m->GetBoundRect(), CRect(0, -15, 15, 0));
    a2->SetPos(0, -30);
    CPgAngleMark* n = Angle(v, a1, a2);
    n->Recompute();
    EXPECT_EQ(n->GetRadius(), 20.0);
    m->Recompute(); // both arms over 20 again: its own 20
    EXPECT_EQ(m->GetRadius(), 20.0);
    a2->SetPos(0, -12);
    m->Recompute();
    EXPECT_EQ(m->GetRadius(), 12.0);
    a2->SetPos(0, -50);
    m->Recompute();
    EXPECT_EQ(m->GetRadius(), 20.0);
    // An arm on the vertex has no length: the other arm alone limits.
    a2->SetPos(0, 0);
    n->Recompute();
    EXPECT_EQ(n->GetRadius(), 20.0);
}

// Deleted, a mark beside a short arm comes back by undo with its own radius and the
// arc it showed.
TEST_F(AngleMarkTest, DeletedMarkComesBackWithItsRadius)
{
    CPgFreePoint* v = Point(0, 0);
    CPgFreePoint* a1 = Point(100, 0);
    CPgFreePoint* a2 = Point(0, -15);
    CPgAngleMark* m = Angle(v, a1, a2);
    const std::string before = Canon(doc);
    Pick({m});
    ui.OnKeyDown(VK_DELETE, 1, 0);
    ASSERT_EQ(fig->GetChildren().size(), 3u);
    ASSERT_TRUE(doc.Undo());
    ASSERT_EQ(fig->GetChildren().size(), 4u);
    const auto* back = static_cast<CPgAngleMark*>(fig->GetChildren().back());
    ASSERT_EQ(back->GetTypeCode(), TC_ANGLE_MARK);
    EXPECT_EQ(back->GetKeptRadius(), 20.0);
    EXPECT_EQ(back->GetRadius(), 15.0);
    EXPECT_EQ(Canon(doc), before);
}

// An arm dragged close to the vertex and on: the arc is its own again, and the
// drag's undo and redo, in one jump, give back the arc as it was before and after.
TEST_F(AngleMarkTest, AnArmDraggedPastTheVertexUndoesAndRedoesTheArc)
{
    CPgFreePoint* v = Point(200, 200);
    CPgFreePoint* a1 = Point(300, 200);
    CPgFreePoint* a2 = Point(200, 100);
    CPgAngleMark* m = Angle(v, a1, a2);
    m->BeginHandleDrag(214, 186); // the arc widened to about 40 first
    m->HandleDrag(228, 172);
    m->EndHandleDrag(228, 172);
    const double r = m->GetRadius();
    ASSERT_GT(r, 35.0);
    const std::string before = Canon(doc);
    Pick({a2});
    ui.OnButtonDown(0, 200, 100);
    ui.OnMouseMove(0, 200, 190); // the arm 10 long: the arc shrinks to it
    ui.OnMouseMove(0, 200, 140);
    ui.OnButtonUp(0, 200, 140);
    ASSERT_EQ(a2->GetPos(), CPoint(200, 140));
    EXPECT_EQ(m->GetRadius(), r);
    const std::string dragged = Canon(doc);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), before);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(Canon(doc), dragged);
}

TEST_F(AngleMarkTest, InnerAndOuterArcsAndTheHandle)
{
    CPgFreePoint* v = Point(200, 200);
    CPgAngleMark* m = Angle(v, Point(300, 200), Point(200, 100));
    // The quarter arc from the ray to A1 counter-clockwise to the ray to A2.
    auto arc = m->ArcPoints(144);
    ASSERT_GE(arc.size(), 2u);
    EXPECT_EQ(arc.front(), CPoint(220, 200));
    EXPECT_EQ(arc.back(), CPoint(200, 180));
    for (const CPoint& p : arc)
        EXPECT_TRUE(p.x >= 200 && p.y <= 200) << p.x << "," << p.y;
    EXPECT_EQ(m->HitTest(214, 186), HIT_HANDLE);
    EXPECT_EQ(m->HitTest(186, 214), HIT_NONE); // the other side is not drawn
    EXPECT_EQ(m->HitTest(250, 150), HIT_NONE);

    // Dragged into the lower left and outward: the three-quarter arc, larger.
    m->BeginHandleDrag(214, 186);
    m->HandleDrag(200, 230);
    m->HandleDrag(170, 230);
    m->EndHandleDrag(170, 230);
    EXPECT_FALSE(m->IsInner());
    EXPECT_GT(m->GetRadius(), 20.0);
    arc = m->ArcPoints(144);
    const int r = int(m->GetRadius());
    EXPECT_EQ(arc.front(), CPoint(200, 200 - r));
    EXPECT_EQ(arc.back(), CPoint(200 + r, 200));
    const double d = m->GetRadius();
    EXPECT_EQ(m->GetBoundRect(), CRect(int(200 - d), int(200 - d), int(200 + d), int(200 + d)));
    // Back inside: inner again. Toward the vertex the radius stops at its minimum.
    m->BeginHandleDrag(200 + r, 200);
    m->HandleDrag(200 + r, 190);
    m->HandleDrag(200, 200);
    m->EndHandleDrag(200, 200);
    EXPECT_TRUE(m->IsInner());
    EXPECT_EQ(m->GetRadius(), CPgAngleMark::MIN_RADIUS);
}

TEST_F(AngleMarkTest, InnerBoundsCoverTheArcAndStretchScalesTheRadius)
{
    CPgFreePoint* v = Point(200, 200);
    CPgAngleMark* m = Angle(v, Point(400, 200), Point(200, 0));
    m->BeginHandleDrag(214, 186);
    m->HandleDrag(235, 165);
    m->EndHandleDrag(235, 165);
    ASSERT_TRUE(m->IsInner());
    const double d = m->GetRadius();
    const int r = int(d);
    ASSERT_GT(r, 40);
    EXPECT_EQ(m->GetBoundRect(), CRect(200, 200 - r, 200 + r, 200));
    m->BeginStretch();
    m->Stretch(0, 0, 100, 100, 0, 0, 200, 200);
    m->EndStretch();
    EXPECT_DOUBLE_EQ(m->GetRadius(), 2.0 * d);
    m->Stretch(0, 0, 100, 0, 0, 0, 200, 200); // no height to scale by: unchanged
    EXPECT_DOUBLE_EQ(m->GetRadius(), 2.0 * d);
}

TEST_F(AngleMarkTest, TheClickPicksTheVertex)
{
    CPgFreePoint* p[3] = {Point(100, 100), Point(300, 100), Point(100, 300)};
    Pick({p[0], p[1], p[2]});
    ASSERT_TRUE(cmd.IsEnabled(ID_ANGLE_MARK));
    ASSERT_TRUE(cmd.OnCommand(ID_ANGLE_MARK));
    ui.OnButtonDown(0, 300, 100);
    ui.OnButtonUp(0, 300, 100);
    ASSERT_EQ(fig->GetChildren().size(), 4u);
    auto* m = dynamic_cast<CPgAngleMark*>(fig->GetChildren()[3]);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetApex(), p[1]);
    EXPECT_EQ(m->GetArm(0), p[0]);
    EXPECT_EQ(m->GetArm(1), p[2]);
    // It follows its points and goes with them.
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(fig->GetChildren().size(), 3u);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(fig->GetChildren().size(), 4u);
}

TEST_F(AngleMarkTest, RightAngleMarkWidthScalesWithTheDevice)
{
    auto* line = new CPgFreeLine(true, 0, 100);
    line->GetEnd2()->SetPos(200, 100);
    line->UpdateBoundsFromEnds();
    fig->AddChild(line);
    CPgFreePoint* q = Point(50, 0);
    auto* perp = new CPgPerpendicular(true, q, line, 0, 0);
    fig->AddChild(perp);
    auto* mark = new CPgRightAngleMark(true, perp, line);
    LineAttr attr = mark->GetLineAttr();
    attr.nWidth = 100; // 1 mm
    attr.crColor = RGB(255, 0, 0);
    mark->SetLineAttr(attr);
    const auto redPixels = [&](int res) {
        QImage image(2000, 2000, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            CDC dc(&image, res);
            mark->Draw(&dc);
        }
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == QColor(255, 0, 0);
        return n;
    };
    const int screen = redPixels(144);
    const int print = redPixels(720);
    ASSERT_GT(screen, 0);
    // Five times the resolution: five times as long and five times as wide.
    EXPECT_GT(print, 18 * screen);
    delete mark;
}

} // namespace
