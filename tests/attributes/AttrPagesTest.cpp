// The attribute pages driven through the scripted dialog host as a user fills them:
// the conversions of their fields, the style list, the fill group, live targets and
// Cancel, and the default line attributes.
#include "analytic/XyAttrPages.h"
#include "analytic/XyCurves.h"
#include "attributes/AttrPages.h"
#include "platform/DialogHost.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr char kRangeMessage[] = "Please enter a number between 0.00 and 21474836.47.";

// One page in a sheet of its own, answered once.
int Answer(CPageData& page, std::vector<std::pair<int, QString>> controls, int result = IDOK,
           std::vector<QString>* messages = nullptr)
{
    CScriptedDialogHost host;
    CSheetData sheet{QStringLiteral("Sheet"), {&page}, 0};
    host.QueueSheetAnswer({std::move(controls), result, 0});
    const int r = host.RunSheet(sheet);
    EXPECT_TRUE(host.Errors().empty()) << host.Errors().front().toStdString();
    if (messages)
        *messages = host.Messages();
    return r;
}

} // namespace

TEST(AttrPages, TurnsAreStoredInHundredthsBetweenZeroAndAFullTurn)
{
    const struct {
        const char* typed;
        int stored;
        const char* shown;
    } cases[] = {
        {"-90", 27000, "270.00Degree"}, {"400", 4000, "40.00Degree"}, {"45", 4500, "45.00Degree"},
        {"720", 0, "0.00Degree"},       {"", 0, "0.00Degree"},        {"  -0.5Degree", 35950, "359.50Degree"},
        {"12.345", 1235, "12.35Degree"}, {"abc", 0, "0.00Degree"},    {"1e2", 10000, "100.00Degree"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CPgRotateDlg page(1500);
        ASSERT_EQ(Answer(page, {{1097, QString::fromLatin1(c.typed)}}), IDOK);
        EXPECT_EQ(page.Angle(), c.stored);
        EXPECT_EQ(page.GetControl(1097), QString::fromLatin1(c.shown));
    }
}

TEST(AttrPages, MillimetresAreRoundedToHundredthsAndRefusedWhenTheyDoNotFit)
{
    const struct {
        const char* typed;
        int stored;
        const char* shown;
    } fits[] = {
        {"0.2", 20, "0.20mm"},   {"0.29", 29, "0.29mm"}, {"-0.5", 50, "0.50mm"},  {"0.20mm", 20, "0.20mm"},
        {"", 0, "0.00mm"},       {"mm", 0, "0.00mm"},    {"0x10", 0, "0.00mm"},   {"1.004", 100, "1.00mm"},
        {"21474836.47", std::numeric_limits<int>::max(), "21474836.47mm"},
    };
    for (const auto& c : fits) {
        SCOPED_TRACE(c.typed);
        LineAttr attr{LS_DASH, 70, 0, 1};
        CLineAttrDlg page(&attr, 0, false, nullptr);
        ASSERT_EQ(Answer(page, {{1084, QString::fromLatin1(c.typed)}}), IDOK);
        EXPECT_EQ(attr.nWidth, c.stored);
        EXPECT_EQ(page.GetControl(1084), QString::fromLatin1(c.shown));
    }
    // Too large for the stored word: the range message, the sheet stays open and,
    // cancelled, leaves the record alone; the text stays as typed meanwhile.
    for (const char* typed : {"21474836.48", "-1e12", "1e999"}) {
        SCOPED_TRACE(typed);
        LineAttr attr{LS_DASH, 70, 0, 1};
        CLineAttrDlg page(&attr, 0, false, nullptr);
        std::vector<QString> messages;
        EXPECT_EQ(Answer(page, {{1084, QString::fromLatin1(typed)}}, IDOK, &messages), IDCANCEL);
        EXPECT_EQ(messages, std::vector<QString>{QString::fromLatin1(kRangeMessage)});
        EXPECT_EQ(page.GetControl(1084), QString::fromLatin1(typed));
        EXPECT_EQ(attr, (LineAttr{LS_DASH, 70, 0, 1}));
    }
    // The point page's radii are refused alike.
    CPgPointAttrDlg point(20, 20, 0, 0);
    std::vector<QString> messages;
    EXPECT_EQ(Answer(point, {{1094, "3e7"}}, IDOK, &messages), IDCANCEL);
    EXPECT_EQ(messages, std::vector<QString>{QString::fromLatin1(kRangeMessage)});
    EXPECT_EQ(point.PrintRadius(), 20);
}

TEST(AttrPages, TheStyleListEndsWithNullAndAStyleItLacksLeavesItUnselected)
{
    LineAttr attr{LS_DOT, 20, 0, 1};
    CLineAttrDlg page(&attr, 0, false, nullptr);
    std::vector<QString> names;
    for (const QString& style : page.GetChoices(1083))
        names.push_back(LineStyleName(style.toInt()));
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names.front(), QStringLiteral("Solid"));
    EXPECT_EQ(names[10], QStringLiteral("Dash Three Dot Dash"));
    EXPECT_EQ(names.back(), QStringLiteral("Null"));
    EXPECT_EQ(page.GetControl(1083), QStringLiteral("3"));
    // By number or by name.
    ASSERT_EQ(Answer(page, {{1083, "Dash Dot"}}), IDOK);
    EXPECT_EQ(attr.nStyle, LS_DASH_DOT);
    EXPECT_FALSE(page.SetControl(1083, "12"));

    // A style outside 0..11 (a foreign drawing): no selection, and OK writes nothing,
    // not even a width typed meanwhile.
    for (int odd : {12, -1}) {
        LineAttr strange{odd, 20, 0, 1};
        CLineAttrDlg unselected(&strange, 0, false, nullptr);
        EXPECT_EQ(unselected.GetControl(1083), QString());
        ASSERT_EQ(Answer(unselected, {{1084, "1"}}), IDOK);
        EXPECT_EQ(strange, (LineAttr{odd, 20, 0, 1}));
        // Choosing a style makes the page write again.
        ASSERT_EQ(Answer(unselected, {{1083, "0"}}), IDOK);
        EXPECT_EQ(strange, (LineAttr{LS_NULL, 100, 0, 1}));
    }
}

TEST(AttrPages, SquareEndsFlipTheEndShapeAndColoursAreTakenAsNumbers)
{
    LineAttr attr{LS_SOLID, 20, 0, 1};
    CLineAttrDlg page(&attr, 0, false, nullptr);
    EXPECT_EQ(page.GetControl(1086), QStringLiteral("0"));
    ASSERT_EQ(Answer(page, {{1086, "1"}, {1085, "0x0000FF"}}), IDOK);
    EXPECT_EQ(attr, (LineAttr{LS_SOLID, 20, 255, 0}));
    ASSERT_EQ(Answer(page, {{1086, "0"}, {1085, "65280"}}), IDOK);
    EXPECT_EQ(attr, (LineAttr{LS_SOLID, 20, 65280, 1}));
    EXPECT_FALSE(page.SetControl(1085, "0x1000000"));
    EXPECT_FALSE(page.SetControl(1085, "-1"));
}

TEST(AttrPages, NoFillWinsOverAChosenColourAndTheFillGroupFollowsTheBox)
{
    LineAttr attr;
    int fill = NO_FILL;
    CLineAttrDlg page(&attr, 0, true, &fill);
    EXPECT_EQ(page.GetControl(1092), QStringLiteral("1"));
    // While "No Fill" is checked the fill colour cannot be chosen.
    EXPECT_FALSE(page.IsControlEnabled(1089));
    EXPECT_FALSE(page.IsControlEnabled(1091));
    EXPECT_FALSE(page.SetControl(1089, "255"));
    // Unchecked without a colour chosen: still no fill.
    ASSERT_EQ(Answer(page, {{1092, "0"}}), IDOK);
    EXPECT_EQ(fill, NO_FILL);
    EXPECT_TRUE(page.IsControlEnabled(1089));
    // A colour, then "No Fill" again: no fill, the colour kept for later.
    ASSERT_EQ(Answer(page, {{1089, "255"}, {1092, "1"}}), IDOK);
    EXPECT_EQ(fill, NO_FILL);
    ASSERT_EQ(Answer(page, {{1092, "0"}}), IDOK);
    EXPECT_EQ(fill, 255);

    // Without a fill group the group is greyed out and the fill word never written.
    int untouched = 77;
    CLineAttrDlg lineOnly(&attr, 0, false, &untouched);
    EXPECT_FALSE(lineOnly.IsControlEnabled(1092));
    EXPECT_FALSE(lineOnly.IsControlEnabled(1088));
    EXPECT_FALSE(lineOnly.SetControl(1092, "0"));
    ASSERT_EQ(Answer(lineOnly, {{1084, "1"}}), IDOK);
    EXPECT_EQ(untouched, 77);

    // The page-owned form reports the same result.
    CLineAttrDlg owned(0, true);
    EXPECT_EQ(owned.m_attr, (LineAttr{LS_SOLID, 30, 0, 0}));
    EXPECT_EQ(owned.GetControl(1086), QStringLiteral("1"));
    ASSERT_EQ(Answer(owned, {{1092, "0"}, {1089, "123"}}), IDOK);
    EXPECT_EQ(owned.FillResult(), 123);
}

TEST(AttrPages, CancelPutsEveryLiveTargetBackAlsoAfterThePageWroteIntoIt)
{
    // A line page and a rotation page: the width typed on the line page is written
    // into the record when the sheet goes to the rotation page, then Cancel.
    LineAttr attr{LS_DASH, 20, 0, 1};
    int fill = 0x00FF00;
    // Seen from the rotation page: the record holds the new values while the sheet
    // is open.
    class WatchingPage : public CPgRotateDlg {
    public:
        explicit WatchingPage(const LineAttr& a) : CPgRotateDlg(0), m_attr(a) {}
        bool SetControl(int id, const QString& value) override
        {
            seen = m_attr;
            return CPgRotateDlg::SetControl(id, value);
        }
        LineAttr seen;

    private:
        const LineAttr& m_attr;
    } watching(attr);
    CLineAttrDlg line(&attr, 0, true, &fill);
    CSheetData sheet{QStringLiteral("Set Attribute"), {&line, &watching}, 0};
    CScriptedDialogHost host;

    CScriptedAnswer typed{{{1084, "0.6"}, {1092, "1"}, {1086, "1"}}, IDCANCEL, 0};
    typed.more = {{1, 1097, "30"}};
    host.QueueSheetAnswer(typed);
    EXPECT_EQ(host.RunSheet(sheet), IDCANCEL);
    EXPECT_EQ(watching.seen, (LineAttr{LS_DASH, 60, 0, 0}));
    EXPECT_EQ(attr, (LineAttr{LS_DASH, 20, 0, 1}));
    EXPECT_EQ(fill, 0x00FF00);

    // Confirmed, the same answer stays.
    typed.nResult = IDOK;
    CLineAttrDlg again(&attr, 0, true, &fill);
    sheet.pages[0] = &again;
    host.QueueSheetAnswer(typed);
    EXPECT_EQ(host.RunSheet(sheet), IDOK);
    EXPECT_EQ(attr, (LineAttr{LS_DASH, 60, 0, 0}));
    EXPECT_EQ(fill, NO_FILL);
}

TEST(AttrPages, ThePointPageStartsFromItsValuesAndCancelPutsThemBack)
{
    CPgPointAttrDlg page(20, 30, 255, 0);
    EXPECT_EQ(page.GetControl(1093), QStringLiteral("0.20mm"));
    EXPECT_EQ(page.GetControl(1094), QStringLiteral("0.30mm"));
    EXPECT_EQ(Answer(page, {{1093, "2"}, {1094, "-0.29"}, {1085, "0"}}, IDCANCEL), IDCANCEL);
    EXPECT_EQ(page.DisplayRadius(), 20);
    EXPECT_EQ(page.PrintRadius(), 30);
    EXPECT_EQ(page.m_crColor, 255);
    EXPECT_EQ(Answer(page, {{1093, "2"}, {1094, "-0.29"}, {1085, "0"}}), IDOK);
    EXPECT_EQ(page.DisplayRadius(), 200);
    EXPECT_EQ(page.PrintRadius(), 29);
    EXPECT_EQ(page.m_crColor, 0);
}

TEST(AttrPages, TheCurvePageWritesIntoItsCurveAndPutsItBackOnCancel)
{
    CXyLine curve;
    curve.SetAttributes(0xFF0000, 20, 0);
    CXyAttrDlg live(&curve);
    EXPECT_EQ(live.GetControl(1076), QStringLiteral("0.20mm"));
    EXPECT_EQ(live.GetControl(1077), QStringLiteral("0.00Degree"));
    EXPECT_EQ(Answer(live, {{1078, "255"}, {1076, "0.5"}, {1077, "-90"}}), IDOK);
    EXPECT_EQ(curve.GetColor(), 255u);
    EXPECT_EQ(curve.GetPenWidth(), 50);
    EXPECT_EQ(curve.GetRotation(), 27000);
    EXPECT_EQ(live.GetControl(1077), QStringLiteral("270.00Degree"));

    // Cancel after a width written by leaving the page for another.
    CXyAttrDlg again(&curve);
    CPgRotateDlg other(0);
    CSheetData sheet{QStringLiteral("Curve"), {&again, &other}, 0};
    CScriptedDialogHost host;
    CScriptedAnswer typed{{{1076, "2"}}, IDCANCEL, 0};
    typed.more = {{1, 1097, "1"}};
    host.QueueSheetAnswer(typed);
    EXPECT_EQ(host.RunSheet(sheet), IDCANCEL);
    EXPECT_EQ(curve.GetPenWidth(), 50);
    EXPECT_EQ(curve.GetRotation(), 27000);

    // Page-owned: black, 0.30 mm, not turned.
    CXyAttrDlg owned;
    EXPECT_EQ(owned.GetControl(1078), QStringLiteral("0"));
    EXPECT_EQ(owned.Width(), 30);
    EXPECT_EQ(owned.Rotation(), 0);
}

TEST(AttrPages, TheArrowPageStoresThroughItsPointersAtOnce)
{
    int color = 0, angle = 1500, length = 300;
    CXyArrowAttrDlg page(&color, &angle, &length);
    EXPECT_EQ(page.GetControl(1089), QStringLiteral("15.00Degree"));
    EXPECT_EQ(page.GetControl(1088), QStringLiteral("3.00mm"));
    // Every change goes through at once, before OK.
    EXPECT_TRUE(page.SetControl(1089, "-30"));
    EXPECT_EQ(angle, 3000);
    EXPECT_TRUE(page.SetControl(1089, "400"));
    EXPECT_EQ(angle, 40000); // not a turn: no normalisation
    EXPECT_EQ(Answer(page, {{1088, "0.29"}, {1078, "255"}}, IDCANCEL), IDCANCEL);
    EXPECT_EQ(color, 0);
    EXPECT_EQ(angle, 1500);
    EXPECT_EQ(length, 300);
    EXPECT_EQ(Answer(page, {{1088, "0.29"}, {1078, "255"}, {1089, "-30"}}), IDOK);
    EXPECT_EQ(color, 255);
    EXPECT_EQ(angle, 3000);
    EXPECT_EQ(length, 29);
}

TEST(AttrPages, TheDefaultLineAttributesChangeOnlyOnOk)
{
    const LineAttr start = g_defaultLineAttr;
    CScriptedDialogHost host;
    CDialogHostScope scope(host);
    host.QueueSheetAnswer({{{1083, "2"}, {1084, "0.5"}}, IDCANCEL, 0});
    EXPECT_FALSE(EditDefaultLineAttr());
    EXPECT_EQ(g_defaultLineAttr, start);
    host.QueueSheetAnswer({{{1083, "2"}, {1084, "0.5"}, {1086, "1"}}, IDOK, 0});
    EXPECT_TRUE(EditDefaultLineAttr());
    EXPECT_EQ(g_defaultLineAttr, (LineAttr{LS_DASH, 50, 0, 0}));
    EXPECT_EQ(host.Sheets(), (std::vector<QString>{"Line", "Line"}));
    g_defaultLineAttr = start;
}
