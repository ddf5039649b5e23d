// The Curve menu's sheets: every page makes its curve with its starting values and
// with typed ones, the expression pages' Test and Preview buttons, the curve shown in
// the system while a sheet is open, the refusal that shows the sheet again, and the
// sheet that edits a curve.
#include "analytic/XyCoordSystem.h"
#include "analytic/XyCurvePages.h"
#include "analytic/XyCurves.h"
#include "analytic/XyExprCurves.h"
#include "document/SlateDoc.h"
#include "interaction/SlateCmd.h"
#include "platform/DC.h"
#include "platform/DialogHost.h"
#include "resources/CommandIds.h"

#include "TestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>

namespace {

// What a scripted sheet looked like while it was open: the page the answer was given
// on, its results box and the curve its system showed.
class ProbeHost : public CScriptedDialogHost {
public:
    // Set by the fixture once its system exists. While it is null, RunSheet records no preview, so
    // previewType stays 0.
    CXyCoordSystem* system = nullptr;
    // One entry per sheet run, in the order the sheets were shown. A test that expects a single
    // sheet clears the vector first and then checks that its size is 1.
    struct Seen {
        int startPage;
        QString results;
        QString start, end;
        int previewType = 0;
        bool previewDrawn = false;
    };
    std::vector<Seen> seen;

    int RunSheet(CSheetData& sheet) override
    {
        // The braces fill startPage and the three texts; previewType and previewDrawn keep their
        // defaults, which stand for no curve shown.
        Seen s{sheet.nStartPage, {}, {}, {}};
        // The order matters: the scripted answer has to be applied before anything is read, and
        // the reading has to happen before this returns, because the command takes the preview out
        // of the system once the sheet is over.
        const int result = CScriptedDialogHost::RunSheet(sheet);
        // An active page outside the list, such as -1, leaves the three texts empty instead of
        // indexing past the pages.
        if (sheet.nActivePage >= 0 && sheet.nActivePage < int(sheet.pages.size())) {
            const CPageData* page = sheet.pages[std::size_t(sheet.nActivePage)];
            s.results = page->GetControl(1070);
            s.start = page->GetControl(1069);
            s.end = page->GetControl(1071);
        }
        if (CXyCurve* preview = system ? system->GetPreviewCurve() : nullptr) {
            s.previewType = preview->GetTypeCode();
            // Paints takes the preview out of the system and puts it back, so the command finds
            // the same curve there afterwards.
            s.previewDrawn = Paints(preview);
        }
        seen.push_back(s);
        return result;
    }

    // Whether drawing the system paints pixels of the preview's colour that drawing
    // it without the preview leaves white.
    bool Paints(CXyCurve* preview)
    {
        // Both pictures start from the same size and the same white ground, so any pixel that
        // differs between them comes from the preview alone.
        const auto render = [&] {
            QImage image(600, 400, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            CDC dc(&painter);
            system->Draw(&dc);
            return image;
        };
        const QImage with = render();
        // Only the pointer in the system is exchanged for the second picture. It has to be
        // restored before returning, as the open sheet still counts on its preview being there.
        system->SetPreviewCurve(nullptr);
        const QImage without = render();
        system->SetPreviewCurve(preview);
        int differing = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                differing += with.pixel(x, y) != without.pixel(x, y);
        // A handful of stray pixels does not count as a drawn curve; eleven differing pixels are
        // the least that do.
        return differing > 10;
    }
};

// A curve's numbers and texts as "name=value" words.
std::map<std::string, std::string> Params(const CXyCurve* c)
{
    std::map<std::string, std::string> m;
    c->ForEachParam([&](const char* name, double v) {
        // A stream prints six significant digits by default, so 2.718281828 reads as 2.71828. The
        // expected texts rely on this, and two curves that differ further down compare as equal.
        std::ostringstream os;
        os << v;
        m[name] = os.str();
    });
    // Texts share the map with the numbers, so an expression is checked by name just like a
    // coefficient.
    c->ForEachText([&](const char* name, const std::string& v) { m[name] = v; });
    return m;
}

// Each word "name=value" of `expected` holds for the curve.
void ExpectParams(const CXyCurve* c, const std::string& expected)
{
    // This checks a subset: parameters of the curve that the expected text leaves out are not
    // looked at. Words are split at white space, so an expression in the tables has to be written
    // without blanks.
    const auto have = Params(c);
    std::istringstream words(expected);
    std::string word;
    while (words >> word) {
        // The split is at the first equals sign: "expr=x^2/4" gives the name expr and the value
        // x^2/4.
        const auto eq = word.find('=');
        const std::string name = word.substr(0, eq), value = word.substr(eq + 1);
        const auto it = have.find(name);
        // A missing name ends this helper but not the test that called it; the remaining words
        // then go unchecked. It also keeps the next line from reading through the end iterator.
        ASSERT_NE(it, have.end()) << name;
        EXPECT_EQ(it->second, value) << name;
    }
}

using Controls = std::vector<std::pair<int, QString>>;

// One page of one sheet. The defaults and the typed values go to two separate sheets, so typed has
// to repeat an expression the page cannot do without, and madeTyped tells what the second sheet
// makes from its own starting values.
struct PageCase {
    int command;
    // Index of the page within the sheet of its command, counted from 0.
    int page;
    int typeCode;
    Controls defaults; // what the page needs beyond its starting values (an expression)
    std::string made;  // the curve those make
    Controls typed;
    std::string madeTyped;
};

// Control numbers belong to a page, not to a meaning: 1012 is the start of the range on the first
// linear page, but the second coefficient on the point-slope page. Where a row switches 1021, the
// PI box, it does so ahead of the range, because the switch converts angles already on the page: a
// 2 typed earlier would turn into 2 pi. The parametric row stays last, as Last() depends on it.
const PageCase kPages[] = {
    {ID_CURVE_LINEAR, 0, TC_XY_LINE, {}, "form=0 p1=1 p2=0 start=-6 end=6",
     {{1010, "2"}, {1011, "-1"}, {1012, "-3"}, {1013, "4"}}, "p1=2 p2=-1 start=-3 end=4"},
    // The point-slope line takes its own x range.
    {ID_CURVE_LINEAR, 1, TC_XY_LINE, {}, "form=1 p1=1 p2=0 p3=0 start=-6 end=6",
     {{1011, "0.5"}, {1012, "1"}, {1013, "2"}, {1014, "-2"}, {1015, "5"}}, "p1=0.5 p2=1 p3=2 start=-2 end=5"},
    {ID_CURVE_LINEAR, 2, TC_XY_LINE, {}, "form=2 p1=1 p2=-1 p3=0 rangeAxis=0 start=-6 end=6",
     {{1014, "2"}, {1015, "1"}, {1016, "-3"}, {1013, "1"}, {1019, "-1"}, {1020, "3"}},
     "p1=2 p2=1 p3=-3 rangeAxis=1 start=-1 end=3"},
    {ID_CURVE_TRIGONOMETRIC, 0, TC_TRIG_CURVE, {}, "kind=0 piUnit=2 a=1 f=1 p=0 d=0 xs=0 xe=2",
     {{1015, "2"}, {1016, "3"}, {1017, "0.5"}, {1018, "1"}, {1019, "-1"}, {1020, "1"}},
     "a=2 f=3 p=0.5 d=1 xs=-1 xe=1"},
    {ID_CURVE_TRIGONOMETRIC, 1, TC_TRIG_CURVE, {}, "kind=1 piUnit=2 a=1 f=1 p=0 d=0 xs=0 xe=2",
     {{1021, "0"}, {1022, "3"}, {1026, "-6.5"}, {1027, "6.5"}}, "piUnit=0 a=3 xs=-6.5 xe=6.5"},
    {ID_CURVE_TRIGONOMETRIC, 2, TC_TRIG_CURVE, {}, "kind=2 piUnit=2 xs=-1 xe=1",
     {{1028, "-0.5"}, {1029, "0.5"}}, "xs=-0.5 xe=0.5"},
    // Arccos starts over its whole domain, as Arcsine does.
    {ID_CURVE_TRIGONOMETRIC, 3, TC_TRIG_CURVE, {}, "kind=3 piUnit=2 xs=-1 xe=1",
     {{1021, "0"}, {1030, "0"}, {1031, "1"}}, "piUnit=0 xs=0 xe=1"},
    {ID_CURVE_TRIGONOMETRIC, 4, TC_TRIG_CURVE, {}, "kind=4 piUnit=2 xs=-0.6 xe=0.6 ys=-6 ye=6",
     {{1032, "-0.4"}, {1033, "0.4"}, {1034, "-3"}, {1035, "3"}}, "xs=-0.4 xe=0.4 ys=-3 ye=3"},
    {ID_CURVE_TRIGONOMETRIC, 5, TC_TRIG_CURVE, {}, "kind=5 piUnit=2 xs=0 xe=1 ys=-6 ye=6",
     {{1036, "0.1"}, {1037, "0.9"}, {1038, "-2"}, {1039, "2"}}, "xs=0.1 xe=0.9 ys=-2 ye=2"},
    {ID_CURVE_TRIGONOMETRIC, 6, TC_TRIG_CURVE, {}, "kind=6 piUnit=2 xs=-6 xe=6 ys=-0.6 ye=0.6",
     {{1040, "-3"}, {1041, "3"}, {1042, "-0.5"}, {1043, "0.5"}}, "xs=-3 xe=3 ys=-0.5 ye=0.5"},
    {ID_CURVE_TRIGONOMETRIC, 7, TC_TRIG_CURVE, {}, "kind=7 piUnit=2 xs=-6 xe=6 ys=0 ye=1.1",
     {{1044, "-2"}, {1045, "2"}, {1046, "0.1"}, {1047, "1"}}, "xs=-2 xe=2 ys=0.1 ye=1"},
    {ID_CURVE_CONIC, 0, TC_PARABOLA, {}, "form=0 h=0 k=0 p=3 start=-6 end=6",
     {{1049, "1"}, {1054, "1"}, {1055, "-1"}, {1056, "2"}, {1052, "-4"}, {1053, "4"}},
     "form=1 h=1 k=-1 p=2 start=-4 end=4"},
    {ID_CURVE_CONIC, 1, TC_XY_ELLIPSE, {}, "a=5 b=3 h=0 k=0",
     {{1054, "1"}, {1055, "2"}, {1058, "4"}, {1057, "2"}}, "a=4 b=2 h=1 k=2"},
    {ID_CURVE_CONIC, 2, TC_HYPERBOLA, {}, "form=0 a=1 b=1 h=0 k=0 start=-6 end=6",
     {{1049, "1"}, {1058, "2"}, {1057, "3"}, {1052, "-5"}, {1053, "5"}}, "form=1 a=2 b=3 start=-5 end=5"},
    {ID_CURVE_EXP_LOG, 0, TC_EXP_LOG_CURVE, {}, "kind=0 A=1 base=2.71828 k=1 b=0 c=0 xs=-2 xe=2",
     {{1059, "2"}, {1058, "2"}, {1055, "0.5"}, {1057, "1"}, {1063, "-1"}, {1050, "-1"}, {1051, "3"}},
     "A=2 base=2 k=0.5 b=1 c=-1 xs=-1 xe=3"},
    {ID_CURVE_EXP_LOG, 1, TC_EXP_LOG_CURVE, {}, "kind=1 A=1 base=2.71828 k=1 b=0 c=0 xs=0.05 xe=6",
     {{1058, "10"}, {1050, "0.5"}, {1051, "5"}}, "base=10 xs=0.5 xe=5"},
    {ID_CURVE_FUNCTION, 0, TC_FUNCTION_CURVE, {{1066, "x^2/4"}}, "kind=0 start=-6 end=6 expr=x^2/4",
     {{1066, "sin(x)"}, {1069, "-3"}, {1071, "3"}}, "start=-3 end=3 expr=sin(x)"},
    {ID_CURVE_FUNCTION, 1, TC_FUNCTION_CURVE, {{1066, "y/2"}}, "kind=1 start=-6 end=6 expr=y/2",
     {{1066, "y^2"}, {1069, "-2"}, {1071, "2"}}, "start=-2 end=2 expr=y^2"},
    {ID_CURVE_POLAR, 0, TC_POLAR_CURVE, {{1066, "2"}}, "kind=0 piUnit=1 start=-2 end=2 expr=2",
     {{1066, "cos(2*t)"}, {1021, "0"}, {1069, "0"}, {1071, "6.5"}}, "piUnit=0 start=0 end=6.5 expr=cos(2*t)"},
    {ID_CURVE_POLAR, 1, TC_POLAR_CURVE, {{1066, "r"}}, "kind=1 start=-6 end=6 expr=r",
     {{1066, "r/2"}, {1069, "1"}, {1071, "4"}}, "start=1 end=4 expr=r/2"},
    {ID_CURVE_PARAMETRIC, 0, TC_PARAMETRIC_CURVE, {{1066, "cos(t)"}, {1067, "sin(t)"}},
     "start=-6 end=6 exprX=cos(t) exprY=sin(t)",
     {{1066, "4*cos(t)"}, {1067, "3*sin(t)"}, {1069, "0"}, {1071, "6.2832"}},
     "start=0 end=6.2832 exprX=4*cos(t) exprY=3*sin(t)"},
};

// A system of 600 x 400 at the page's corner, selected: origin (300, 200), 28 pixels
// a tick.
class XyCurveSheetsTest : public testing::Test {
protected:
    CSlateDoc doc;
    // Declared after the document it points to, so it is destroyed first and never outlives it.
    // The host and its scope below follow the same order.
    CActiveDocScope active{&doc};
    ProbeHost host;
    CDialogHostScope scope{host};
    CXyCoordSystem* sys = nullptr;

    void SetUp() override
    {
        sys = new CXyCoordSystem(true);
        // The frame has the size of the images that Paints and the last test draw into, so the
        // whole system lies within the picture.
        sys->SetBoundRect(0, 0, 600, 400);
        doc.AddObject(sys);
        // Selected before the tool inputs are updated, so that the update already sees the
        // selected system.
        doc.AddToSelection(sys);
        doc.UpdateToolInputs();
        host.system = sys;
    }

    bool Run(int command)
    {
        // Each run gets a fresh command object, so nothing kept in it passes from one command to
        // the next. The result is true when a curve was made and false when the sheet ended in
        // Cancel.
        CSlateCmd cmd(&doc);
        return cmd.OnCommand(command);
    }

    // The system keeps parametric curves behind all others, so the last curve is the newest one
    // only as long as no parametric curve precedes a different kind. Null when there are no
    // curves.
    CXyCurve* Last() const { return sys->GetCurves().empty() ? nullptr : sys->GetCurves().back(); }
};

} // namespace

TEST_F(XyCurveSheetsTest, EveryPageMakesItsCurveWithItsStartingAndTypedValues)
{
    for (const PageCase& c : kPages) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << " page " << c.page);
        // Curves pile up over the rows, two for each, so counts and steps are taken afresh in
        // every round and compared relative to that.
        const std::size_t before = sys->GetCurves().size();
        const int steps = doc.m_journal.UndoIndex();
        host.QueueSheetAnswer({c.defaults, IDOK, c.page});
        ASSERT_TRUE(Run(c.command));
        ASSERT_EQ(sys->GetCurves().size(), before + 1);
        CXyCurve* made = Last();
        EXPECT_EQ(made->GetTypeCode(), c.typeCode);
        ExpectParams(made, c.made);
        EXPECT_EQ(made->BrokenExpression(), nullptr);
        EXPECT_FALSE(made->GetBoundRect().IsEmpty());
        // The new curve is the only one selected, and one step takes it away again.
        EXPECT_EQ(sys->GetSelectedChildren(), std::vector<CSlateBase*>{made});
        EXPECT_EQ(doc.m_journal.UndoIndex(), steps + 1);
        // From here on the curve is fetched again through Last() and no longer through made, since
        // the curve has left the system and come back in between.
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(sys->GetCurves().size(), before);
        ASSERT_TRUE(doc.Redo());
        ASSERT_EQ(sys->GetCurves().size(), before + 1);
        ExpectParams(Last(), c.made);

        // A new sheet starts from the page's own starting values again, not from what the first
        // sheet was given.
        host.QueueSheetAnswer({c.typed, IDOK, c.page});
        ASSERT_TRUE(Run(c.command));
        // The streamed part is evaluated only when the check fails, which means there is an error
        // to take from the front.
        EXPECT_TRUE(host.Errors().empty()) << host.Errors().front().toStdString();
        EXPECT_EQ(Last()->GetTypeCode(), c.typeCode);
        ExpectParams(Last(), c.madeTyped);
        EXPECT_EQ(Last()->BrokenExpression(), nullptr);
        EXPECT_FALSE(Last()->GetBoundRect().IsEmpty());
    }
    // Checked once for all rows: no expression of the table may have been refused with a message.
    EXPECT_TRUE(host.Messages().empty());
}

TEST_F(XyCurveSheetsTest, TheEditingSheetShowsTheCurveAndWritesBackWhatChanged)
{
    for (const PageCase& c : kPages) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << " page " << c.page);
        host.QueueSheetAnswer({c.typed, IDOK, c.page});
        ASSERT_TRUE(Run(c.command));
        CXyCurve* curve = Last();
        // A snapshot of all numbers and texts, against which both the untouched OK and the Cancel
        // below are compared.
        const auto made = Params(curve);
        // The page shows the curve as it is: OK without a change keeps every value.
        int page = -1;
        // The way back from a curve to the sheet and page that make it. The page is returned
        // through the reference; starting from -1, it matches a row only if it was really written.
        EXPECT_EQ(CurveCommandOf(*curve, page), c.command);
        EXPECT_EQ(page, c.page);
        host.QueueSheetAnswer({{}, IDOK});
        EXPECT_EQ(curve->EditProperties(0, 0, 0), 1);
        EXPECT_EQ(Params(curve), made);
        // Cancel after typing keeps them too.
        host.QueueSheetAnswer({c.defaults.empty() ? c.typed : c.defaults, IDCANCEL});
        // On the expression rows the cancelled text differs from the curve's own, for example
        // x^2/4 typed over sin(x), so an edit that slipped through would show in the parameters.
        EXPECT_EQ(curve->EditProperties(0, 0, 0), 0);
        EXPECT_EQ(Params(curve), made);
        EXPECT_EQ(sys->GetPreviewCurve(), nullptr);
    }
    // The last row of the table is the parametric one, so its title is the last one noted.
    EXPECT_EQ(host.Sheets().back(), QStringLiteral("Parametric Equation Curve"));
}

TEST_F(XyCurveSheetsTest, EditingACurveByItsSystemIsOneStep)
{
    host.QueueSheetAnswer({{}, IDOK, 0}); // y = x
    ASSERT_TRUE(Run(ID_CURVE_LINEAR));
    CXyCurve* line = Last();
    // The line y = x passes through the origin at (300, 200). The system forwards an edit at that
    // point to the curve hit there, which the sheet's title below confirms.
    ASSERT_EQ(line->HitTest(300, 200), HIT_PART);
    const int steps = doc.m_journal.UndoIndex();
    // A reversed range typed in the editor comes out in order, with bounds that fit it.
    host.QueueSheetAnswer({{{1010, "-1"}, {1012, "3"}, {1013, "-3"}}, IDOK});
    ASSERT_EQ(sys->EditProperties(0, 300, 200), 1);
    // An accepted edit has to close its own undo record, or later changes would run into the same
    // step.
    EXPECT_FALSE(doc.m_journal.IsOpen());
    EXPECT_EQ(doc.m_journal.UndoIndex(), steps + 1);
    EXPECT_EQ(host.Sheets().back(), QStringLiteral("Linear Function"));
    ExpectParams(line, "p1=-1 start=-3 end=3");
    const CRect bounds = line->GetBoundRect();
    // With slope -1 and x from -3 to 3, y also spans -3 to 3. That is 3 * 28 = 84 pixels on each
    // side of the origin, or the rectangle (216, 116, 384, 284).
    EXPECT_EQ(bounds, CRect(300 - 84, 200 - 84, 300 + 84, 200 + 84)) << "3 ticks of 28 pixels each way";
    // Undoing an edit restores the values within the same curve object, so the pointer taken
    // before remains usable here, unlike after undoing the creation of a curve.
    ASSERT_TRUE(doc.Undo());
    ExpectParams(line, "p1=1 start=-6 end=6");
    ASSERT_TRUE(doc.Redo());
    ExpectParams(line, "p1=-1 start=-3 end=3");
    EXPECT_EQ(line->GetBoundRect(), bounds);

    // Cancel leaves the step open for the caller to drop and the curve as it was.
    host.QueueSheetAnswer({{{1010, "5"}}, IDCANCEL});
    EXPECT_EQ(sys->EditProperties(0, 300, 200), 0);
    ExpectParams(line, "p1=-1");
    // The record is dropped only if one is open. The index then still counts just the accepted
    // edit, not the cancelled one.
    if (doc.m_journal.IsOpen())
        doc.m_journal.AbandonUndoRecord();
    EXPECT_EQ(doc.m_journal.UndoIndex(), steps + 1);
}

TEST_F(XyCurveSheetsTest, TheEditingSheetCarriesTheCurveAttributePage)
{
    host.QueueSheetAnswer({{}, IDOK, 0}); // y = x
    ASSERT_TRUE(Run(ID_CURVE_LINEAR));
    CXyCurve* line = Last();
    ASSERT_EQ(line->HitTest(300, 200), HIT_PART);
    // Color and width are remembered because their starting values are not fixed by this test, yet
    // undo has to bring them back.
    const COLORREF color = line->GetColor();
    const int width = line->GetPenWidth();
    // The form page and the attribute page behind it, in one step.
    CScriptedAnswer answer{{{1010, "2"}}, IDOK, 0};
    // Each entry names a page, a control and a text. Page 1 is the attribute page, with the color
    // in 1078, the width in millimetres in 1076 and the rotation in degrees in 1077.
    answer.more = {{1, 1078, "0xFF"}, {1, 1076, "0.8"}, {1, 1077, "30"}};
    host.QueueSheetAnswer(answer);
    ASSERT_EQ(sys->EditProperties(0, 300, 200), 1);
    EXPECT_TRUE(host.Errors().empty());
    ExpectParams(line, "p1=2");
    EXPECT_EQ(line->GetColor(), COLORREF(0xFF));
    // Widths and angles are held in hundredths: 0.8 mm becomes 80 and 30 degrees become 3000.
    EXPECT_EQ(line->GetPenWidth(), 80);
    EXPECT_EQ(line->GetRotation(), 3000);
    // A single undo takes back the coefficient of the first page and the attributes of the second
    // together.
    ASSERT_TRUE(doc.Undo());
    ExpectParams(line, "p1=1");
    EXPECT_EQ(line->GetColor(), color);
    EXPECT_EQ(line->GetPenWidth(), width);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(line->GetPenWidth(), 80);

    // Cancel after the attribute page was visited puts the curve back.
    answer = {{}, IDCANCEL, 1};
    // This time the answer itself is given on the attribute page and the extra entry goes to the
    // form page, so Cancel has changes on both pages to discard.
    answer.controls = {{1076, "1.5"}, {1078, "0xFF00"}};
    answer.more = {{0, 1010, "4"}};
    host.QueueSheetAnswer(answer);
    EXPECT_EQ(sys->EditProperties(0, 300, 200), 0);
    if (doc.m_journal.IsOpen())
        doc.m_journal.AbandonUndoRecord();
    EXPECT_EQ(line->GetPenWidth(), 80);
    EXPECT_EQ(line->GetColor(), COLORREF(0xFF));
    ExpectParams(line, "p1=2");
    EXPECT_EQ(host.Sheets().back(), QStringLiteral("Linear Function"));
}

TEST_F(XyCurveSheetsTest, TheTestButtonShowsItsTextsAndOrdersTheRange)
{
    struct Case {
        int command, page;
        Controls controls;
        const char* results;
        const char* start;
        const char* end;
    };
    // The first row types the range as 6 to -6 and gets it back as -6 to 6. The rows without a
    // range show the page's starting one. In the second row the square root already fails at the
    // first value, y = -6, which is the variable the message names.
    const Case cases[] = {
        {ID_CURVE_FUNCTION, 0, {{1066, "x^2"}, {1069, "6"}, {1071, "-6"}}, "Ok!  It is passed.", "-6", "6"},
        {ID_CURVE_FUNCTION, 1, {{1066, "sqrt(y)"}}, "Error during calculation: square root of a negative number.\r\n"
                                                    "Result may be wrong: -nan\r\nWrong variable:  -6", "-6", "6"},
        {ID_CURVE_POLAR, 0, {{1066, "cos(3*t"}}, "Error!\r\ny = cos(3*t\r\nMaybe unpaired parenthesis.", "-2", "2"},
        {ID_CURVE_POLAR, 1, {{1066, "2 r +"}}, "Error!\r\ny = 2r+\r\nError from here:   r+", "-6", "6"},
        {ID_CURVE_PARAMETRIC, 0, {{1066, "cos(t)"}, {1067, "sin(t)"}, {1069, "1"}, {1071, "0"}},
         "Ok!  x(t) is passed.\r\nOk!  y(t) is passed.", "0", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.results);
        host.seen.clear();
        CScriptedAnswer answer{c.controls, IDCANCEL, c.page};
        // Control 1068 is the Test button. The sheet is then cancelled, so its results box is the
        // only trace it leaves.
        answer.presses = {{-1, 1068}};
        host.QueueSheetAnswer(answer);
        EXPECT_FALSE(Run(c.command));
        ASSERT_EQ(host.seen.size(), 1u);
        EXPECT_EQ(host.seen[0].results, QString::fromUtf8(c.results));
        EXPECT_EQ(host.seen[0].start, QString::fromUtf8(c.start));
        EXPECT_EQ(host.seen[0].end, QString::fromUtf8(c.end));
        // Test alone shows nothing in the system.
        EXPECT_EQ(host.seen[0].previewType, 0);
    }
    EXPECT_TRUE(host.Errors().empty());
    EXPECT_TRUE(sys->GetCurves().empty());
}

TEST_F(XyCurveSheetsTest, EveryPageShowsItsCurveInTheSystemUntilTheSheetIsCancelled)
{
    const int steps = doc.m_journal.UndoIndex();
    for (const PageCase& c : kPages) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << " page " << c.page);
        host.seen.clear();
        CScriptedAnswer answer{c.typed, IDCANCEL, c.page};
        // Pages with coefficients show their curve as values change, while expression pages wait
        // for the Preview button, 1072.
        if (c.command == ID_CURVE_FUNCTION || c.command == ID_CURVE_POLAR || c.command == ID_CURVE_PARAMETRIC)
            answer.presses = {{-1, 1072}};
        host.QueueSheetAnswer(answer);
        EXPECT_FALSE(Run(c.command));
        ASSERT_EQ(host.seen.size(), 1u);
        EXPECT_EQ(host.seen[0].previewType, c.typeCode);
        EXPECT_TRUE(host.seen[0].previewDrawn);
        // The preview belongs to the open sheet: after Cancel the system must not point to it any
        // more.
        EXPECT_EQ(sys->GetPreviewCurve(), nullptr);
    }
    // An expression that fails its Test shows nothing.
    host.seen.clear();
    // The range from -1 to 1 crosses zero, where 1/x cannot be calculated, although the expression
    // itself reads without error.
    CScriptedAnswer bad{{{1066, "1/x"}, {1069, "-1"}, {1071, "1"}}, IDCANCEL, 0};
    bad.presses = {{-1, 1072}};
    host.QueueSheetAnswer(bad);
    EXPECT_FALSE(Run(ID_CURVE_FUNCTION));
    ASSERT_EQ(host.seen.size(), 1u);
    EXPECT_EQ(host.seen[0].previewType, 0);
    EXPECT_TRUE(host.seen[0].results.startsWith(QStringLiteral("Error during calculation: division by zero.")));
    // Nothing was made, nothing recorded, and no page was short of a control.
    EXPECT_TRUE(sys->GetCurves().empty());
    EXPECT_EQ(doc.m_journal.UndoIndex(), steps);
    EXPECT_FALSE(doc.m_journal.IsOpen());
    EXPECT_TRUE(host.Errors().empty());
}

TEST_F(XyCurveSheetsTest, AnExpressionThatIsNotRightShowsTheSheetAgainOnItsPage)
{
    struct Case {
        int command, page;
        // The good controls hold just what mends the bad ones. For ln(y) the expression is right
        // and only the range is not, so the start moves from -6 to 1.
        Controls bad, good;
        const char* message;
    };
    // Positions in the messages count from 1, and an operand missing at the end is reported one
    // past the last character: t/ has two characters, so the message says character 3.
    const Case cases[] = {
        {ID_CURVE_FUNCTION, 0, {{1066, "sin(x"}}, {{1066, "sin(x)"}}, "The Equation y = sin(x is not right.\nUnpaired parenthesis."},
        {ID_CURVE_FUNCTION, 1, {{1066, "ln(y)"}}, {{1069, "1"}}, "The Equation x = ln(y) is not right.\nLogarithm of zero or a negative number at y = -6."},
        {ID_CURVE_POLAR, 0, {{1066, "t/"}}, {{1066, "t/2"}}, "The Equation r = t/ is not right.\nOperand expected at the end (character 3)."},
        {ID_CURVE_POLAR, 1, {{1066, "1/r"}}, {{1069, "0.5"}}, "The Equation t = 1/r is not right.\nDivision by zero at r = 0."},
        {ID_CURVE_PARAMETRIC, 0, {{1066, "t"}, {1067, "sqrt(t)"}}, {{1069, "0"}}, "The Equation is not right.\ny(t): Square root of a negative number at t = -6."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Not right, then Cancel: no curve and no step.
        const int steps = doc.m_journal.UndoIndex();
        // Messages gather in the host over all rounds; without clearing them, the count of one
        // below would hold for the first round alone.
        host.Clear();
        host.QueueSheetAnswer({c.bad, IDOK, c.page});
        // The second answer is used up by the sheet that appears again after the refusal. Without
        // it, the repeated sheet would have no answer prepared.
        host.QueueSheetAnswer({{}, IDCANCEL});
        EXPECT_FALSE(Run(c.command));
        ASSERT_EQ(host.Messages().size(), 1u);
        EXPECT_EQ(host.Messages()[0], QString::fromUtf8(c.message));
        EXPECT_TRUE(sys->GetCurves().empty());
        EXPECT_EQ(doc.m_journal.UndoIndex(), steps);
        // Not right, then mended on the same page (the answer names no page): the
        // curve of that page.
        host.Clear();
        host.QueueSheetAnswer({c.bad, IDOK, c.page});
        // Controls not named here must have survived the refusal: where only 1069 is mended, the
        // curve can be made only if the sheet comes back with the expression typed before.
        host.QueueSheetAnswer({c.good, IDOK});
        ASSERT_TRUE(Run(c.command));
        EXPECT_EQ(host.Messages().size(), 1u);
        int page = -1;
        EXPECT_EQ(CurveCommandOf(*Last(), page), c.command);
        EXPECT_EQ(page, c.page);
        EXPECT_EQ(Last()->BrokenExpression(), nullptr);
        // Takes the curve away again, because the next round starts by expecting a system without
        // curves.
        ASSERT_TRUE(doc.Undo());
    }
}

// A host that, like a window, lets the sheet close on a page that fails: the command
// itself shows the message and the sheet again on that page.
TEST_F(XyCurveSheetsTest, TheCommandRefusesWhatAHostLetThrough)
{
    // It answers without calling the scripted host's RunSheet, so no check made there can stop the
    // bad expression before it reaches the command.
    class Lenient : public CScriptedDialogHost {
    public:
        std::vector<int> startPages;
        int RunSheet(CSheetData& sheet) override
        {
            startPages.push_back(sheet.nStartPage);
            // The start page has just been noted, so a size of 1 marks the first showing. Each
            // later showing gets the mended expression.
            if (startPages.size() == 1) {
                sheet.pages[1]->SetControl(1066, QStringLiteral("r/"));
                sheet.nActivePage = 1;
                return IDOK;
            }
            sheet.pages[1]->SetControl(1066, QStringLiteral("r/2"));
            sheet.nActivePage = 1;
            return IDOK;
        }
    } lenient;
    // Nested inside the fixture's own scope and ended before it, so the command runs against this
    // host for the rest of the test.
    CDialogHostScope lenientScope(lenient);
    ASSERT_TRUE(Run(ID_CURVE_POLAR));
    // The sheet first opens on page 0. After the refusal it has to open on page 1, where the bad
    // expression was typed.
    EXPECT_EQ(lenient.startPages, (std::vector<int>{0, 1}));
    ASSERT_EQ(lenient.Messages().size(), 1u);
    EXPECT_EQ(lenient.Messages()[0], QStringLiteral("The Equation t = r/ is not right.\nOperand expected at the end (character 3)."));
    ExpectParams(Last(), "kind=1 expr=r/2");
}

TEST(XyCurvePagesFields, ThePagesConvertTheirAnglesAndOfferTheirRanges)
{
    // Ticking PI off and on turns the sine page's 2 into 2 pi and back.
    auto trig = MakeCurvePages(ID_CURVE_TRIGONOMETRIC);
    // A reference into the page list, so trig has to stay alive for as long as the page is used.
    CXyCurvePage& sine = *trig[0];
    ASSERT_TRUE(sine.SetControl(1021, QStringLiteral("0")));
    // The end of the range starts as 2 in units of pi; with the box off, the same angle reads
    // 6.283... A tolerance is used because the conversion multiplies and divides by pi.
    EXPECT_NEAR(sine.Get(1020), 2 * 3.141592653589793, 1e-12);
    ASSERT_TRUE(sine.SetControl(1021, QStringLiteral("1")));
    EXPECT_NEAR(sine.Get(1020), 2, 1e-12);
    // Arcsine and arccos take only -1..1; the PI box changes no number there.
    for (int page : {2, 3}) {
        CXyCurvePage& p = *trig[std::size_t(page)];
        const int xs = page == 2 ? 1028 : 1030;
        // SetControl returns false for a text the page does not accept; 1.5 lies outside the
        // domain of both functions.
        EXPECT_FALSE(p.SetControl(xs, QStringLiteral("1.5")));
        EXPECT_TRUE(p.SetControl(xs, QStringLiteral("-0.25")));
        ASSERT_TRUE(p.SetControl(1021, QStringLiteral("0")));
        // Compared exactly: this range holds x values and not angles, so switching the box must
        // leave the number untouched.
        EXPECT_EQ(p.Get(xs), -0.25);
    }
    // A number is needed where a number goes.
    EXPECT_FALSE(sine.SetControl(1015, QStringLiteral("two")));
    // The PI box takes 0 or 1 and refuses anything else.
    EXPECT_FALSE(sine.SetControl(1021, QStringLiteral("2")));

    // The radio choice enables only the range it uses.
    auto linear = MakeCurvePages(ID_CURVE_LINEAR);
    CXyCurvePage& general = *linear[2];
    EXPECT_TRUE(general.IsControlEnabled(1017));
    EXPECT_FALSE(general.IsControlEnabled(1019));
    ASSERT_TRUE(general.SetControl(1013, QStringLiteral("1")));
    // Choosing one radio button clears the other, so exactly one of 1012 and 1013 is set, and with
    // it one of the two ranges is enabled.
    EXPECT_EQ(general.GetControl(1012), QStringLiteral("0"));
    EXPECT_FALSE(general.IsControlEnabled(1018));
    EXPECT_TRUE(general.IsControlEnabled(1020));
    // The coefficients stay open to input whichever range is chosen.
    EXPECT_TRUE(general.IsControlEnabled(1014));

    // The function list, in its order, on every expression page; buttons only there.
    auto function = MakeCurvePages(ID_CURVE_FUNCTION);
    const auto list = function[1]->GetChoices(1074);
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(list.front(), QStringLiteral("+"));
    EXPECT_EQ(list[4], QStringLiteral("x^y = pow(x,y)"));
    EXPECT_EQ(list.back(), QStringLiteral("abs(x)"));
    EXPECT_TRUE(linear[0]->GetChoices(1074).empty());
    // PressButton returns false both on a page without that button and, as in the next line, for a
    // control that is no button.
    EXPECT_FALSE(linear[0]->PressButton(1068));
    EXPECT_FALSE(function[0]->PressButton(1066));
    // Numbers are shown as short as they read back.
    ASSERT_TRUE(function[0]->SetControl(1069, QStringLiteral("0.1")));
    EXPECT_EQ(function[0]->GetControl(1069), QStringLiteral("0.1"));
}

// What a user passes through while typing (nothing yet, a lone minus, zero, huge
// numbers) is drawn at once: no value of any field may break the curve shown.
TEST_F(XyCurveSheetsTest, TheCurveShownFollowsAnyTextTyped)
{
    const char* texts[] = {"", "-", "0", "-0", "1e300", "-1e300", "1e-300", "abc"};
    // The expression commands are left out, because their pages show a curve only when Preview is
    // pressed and not on each change.
    for (int command : {ID_CURVE_LINEAR, ID_CURVE_TRIGONOMETRIC, ID_CURVE_CONIC, ID_CURVE_EXP_LOG}) {
        auto pages = MakeCurvePages(command, sys);
        for (auto& page : pages) {
            SCOPED_TRACE(page->GetDialogId());
            // Activating the page puts its curve into the system, even before anything is typed.
            page->OnActivate();
            ASSERT_NE(sys->GetPreviewCurve(), nullptr);
            // The field is copied on purpose: typing changes the page's own fields, while f.value
            // must keep the starting value that is restored after each text.
            for (const CXyCurvePage::Field f : page->m_fields)
                for (const char* t : texts) {
                    EXPECT_FALSE(page->OnControlChanged(f.control, QString::fromLatin1(t), false));
                    const CXyCurve* shown = sys->GetPreviewCurve();
                    ASSERT_NE(shown, nullptr);
                    // Text that is not a number, such as a lone minus or abc, must still leave a
                    // finite value behind, since the curve is computed from it at once.
                    EXPECT_TRUE(std::isfinite(page->Get(f.control)));
                    // Drawing it is bounded and safe too.
                    QImage image(600, 400, QImage::Format_RGB32);
                    QPainter painter(&image);
                    CDC dc(&painter);
                    sys->Draw(&dc);
                    // Puts the starting value back, so each text is tried against otherwise
                    // untouched fields. Seventeen significant digits are enough to read the same
                    // double back.
                    page->OnControlChanged(f.control, QString::number(f.value, 'g', 17), false);
                }
        }
        // Destroying the pages has to remove their curve from the system, which would otherwise
        // keep a pointer to a curve that is gone.
        pages.clear();
        EXPECT_EQ(sys->GetPreviewCurve(), nullptr);
    }
}
