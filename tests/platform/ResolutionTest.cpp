#include "platform/Resolution.h"

#include <gtest/gtest.h>

namespace {
// Start-up runs once per process; tests put the screen back the way they found it.
struct ScreenAt144 {
    ~ScreenAt144() { ReadScreenResolution(144); }
};
} // namespace

TEST(PageExtent, FromTheDefaultPrinter)
{
    ScreenAt144 restore;
    ReadScreenResolution(144);
    struct Case {
        std::optional<PrinterInfo> printer;
        int res, width, height;
    };
    const Case cases[] = {
        {std::nullopt, 600, 1191, 1684},
        {PrinterInfo{300, 203, 266}, 300, 1191, 1684}, // below A4: the A4 minimum
        {PrinterInfo{1200, 280, 400}, 1200, 1587, 2268},
        {PrinterInfo{600, 210, 297}, 600, 1191, 1684},
    };
    for (const Case& c : cases) {
        ComputePageExtent(c.printer);
        EXPECT_EQ(GetPrinterResolution(), c.res);
        EXPECT_EQ(GetPageWidth(), c.width);
        EXPECT_EQ(GetPageHeight(), c.height);
    }
}

TEST(PageExtent, ScreenResolutionIsReadAfterThePage)
{
    ScreenAt144 restore;
    ReadScreenResolution(144);
    ComputePageExtent(std::nullopt);
    SetDrawingResolution(600);
    ReadScreenResolution(96);
    // The page stays in 144-dpi units; drawing goes back to 144; rulers use 96 dpi.
    EXPECT_EQ(GetPageWidth(), 1191);
    EXPECT_EQ(GetDrawingResolution(), 144);
    EXPECT_EQ(GetSavedDrawingResolution(), 144);
    EXPECT_EQ(GetScreenResolution(), 96);
    EXPECT_EQ(TenthsMmToScreen(50), 19);
}

TEST(PageExtent, MulDivRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(MulDivRound(5, 1, 2), 3);
    EXPECT_EQ(MulDivRound(-5, 1, 2), -3);
    EXPECT_EQ(MulDivRound(7, 1, 3), 2);
    EXPECT_EQ(MulDivRound(2000000000, 2000000000, 1), 2147483647);
    EXPECT_EQ(MulDivRound(1, 1, 0), -1);
}
