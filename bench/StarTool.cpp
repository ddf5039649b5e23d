// Makes and checks the star drawing the real-window drag measures (bench/x11-drag.sh):
//   bench_star write N FILE.FIR      hub (red, so a screenshot finds it) at (400, 400)
//   bench_star kig N FILE.kig        the same construction for the comparison program
//   bench_star check FILE.FIR        prints "hub X Y …" and whether every midpoint followed
#include "Drawings.h"

#include "plane/lines/Lines.h"

#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

namespace {

constexpr int kHubX = 400;
constexpr int kHubY = 400;
constexpr int kInner = 40;
constexpr int kOuter = 150;
constexpr COLORREF kRed = 0x0000FF;
constexpr double kKigUnit = 14.2;

int Write(int n, const char* path)
{
    CSlateDoc doc;
    CActiveDocScope active(&doc);
    doc.m_journal.Enable(false);
    bench::Star star = bench::AddStar(doc, n, kHubX, kHubY, kInner, kOuter);
    LineAttr attr = star.hub->GetLineAttr();
    attr.crColor = kRed;
    star.hub->SetLineAttr(attr);
    QString error;
    if (!doc.SaveFile(QString::fromLocal8Bit(path), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

// The same points in the comparison program's XML: fixed points, segments from the
// hub, their midpoints, y pointing up, scaled so that its window shows the star about
// as large as ours does (one of its units is about 14.2 pixels when it opens a drawing).
int WriteKig(int n, const char* path)
{
    FILE* f = std::fopen(path, "w");
    if (!f)
        return 1;
    std::fprintf(f, "<!DOCTYPE KigDocument>\n<KigDocument axes=\"0\" grid=\"0\" CompatibilityVersion=\"0.7.0\" Version=\"0.9.1\">\n"
                    " <CoordinateSystem>Euclidean</CoordinateSystem>\n <Hierarchy>\n");
    int id = 1;
    auto fixedPoint = [&](double x, double y) {
        std::fprintf(f, "  <Data type=\"double\" id=\"%d\">%.6f</Data>\n", id, x / kKigUnit);
        std::fprintf(f, "  <Data type=\"double\" id=\"%d\">%.6f</Data>\n", id + 1, -y / kKigUnit);
        std::fprintf(f, "  <Object type=\"FixedPoint\" id=\"%d\">\n   <Parent id=\"%d\"/>\n   <Parent id=\"%d\"/>\n  </Object>\n",
                     id + 2, id, id + 1);
        id += 3;
        return id - 1;
    };
    const int hub = fixedPoint(kHubX, kHubY);
    std::string view = " <View>\n";
    auto draw = [&](int obj, const char* colour) {
        view += "  <Draw width=\"-1\" point-style=\"Round\" namecalcer=\"none\" style=\"SolidLine\" shown=\"true\" color=\"";
        view += colour;
        view += "\" object=\"" + std::to_string(obj) + "\"/>\n";
    };
    const double golden = std::numbers::pi * (3 - std::sqrt(5.0));
    for (int k = 0; k < n; ++k) {
        const double r = std::sqrt(kInner * double(kInner) + (kOuter * double(kOuter) - kInner * double(kInner)) * (k + 0.5) / n);
        const int rim = fixedPoint(kHubX + std::lround(r * std::cos(golden * k)), kHubY + std::lround(r * std::sin(golden * k)));
        std::fprintf(f, "  <Object type=\"SegmentAB\" id=\"%d\">\n   <Parent id=\"%d\"/>\n   <Parent id=\"%d\"/>\n  </Object>\n",
                     id, hub, rim);
        std::fprintf(f, "  <Object type=\"MidPoint\" id=\"%d\">\n   <Parent id=\"%d\"/>\n   <Parent id=\"%d\"/>\n  </Object>\n",
                     id + 1, hub, rim);
        draw(rim, "#0000ff");
        draw(id, "#0000ff");
        draw(id + 1, "#0000ff");
        id += 2;
    }
    draw(hub, "#ff0000"); // last, so it is drawn on top and a screenshot finds it
    view += " </View>\n";
    std::fprintf(f, " </Hierarchy>\n%s</KigDocument>\n", view.c_str());
    return std::fclose(f) == 0 ? 0 : 1;
}

int Check(const char* path)
{
    CSlateDoc doc;
    CActiveDocScope active(&doc);
    QString error;
    if (!doc.LoadFile(QString::fromLocal8Bit(path), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    CPgFigure* figure = doc.GetObjects().empty() ? nullptr : dynamic_cast<CPgFigure*>(doc.GetObjects().front());
    if (!figure || figure->GetChildren().empty()) {
        std::fprintf(stderr, "no star in %s\n", path);
        return 1;
    }
    // The star as the benchmarks hold it, so the same check answers.
    bench::Star star;
    star.figure = figure;
    star.hub = dynamic_cast<CPgFreePoint*>(figure->GetChildren().front());
    if (!star.hub)
        return 1;
    bool spokesOnHub = true;
    for (CPgObject* child : figure->GetChildren()) {
        auto* mid = dynamic_cast<CPgMidpoint*>(child);
        if (!mid)
            continue;
        const CPgLine* spoke = mid->GetLine();
        auto* rim = spoke ? dynamic_cast<CPgFreePoint*>(spoke->GetEnd2()) : nullptr;
        spokesOnHub = spokesOnHub && rim && spoke->GetEnd1() == star.hub;
        if (rim) {
            star.rim.push_back(rim);
            star.mids.push_back(mid);
        }
    }
    const bool followed = spokesOnHub && bench::StarFollowsHub(star);
    std::printf("hub %d %d midpoints %zu followed %d\n", star.hub->GetPos().x, star.hub->GetPos().y, star.mids.size(),
                int(followed));
    return followed ? 0 : 3;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 4 && !std::strcmp(argv[1], "write"))
        return Write(std::atoi(argv[2]), argv[3]);
    if (argc == 4 && !std::strcmp(argv[1], "kig"))
        return WriteKig(std::atoi(argv[2]), argv[3]);
    if (argc == 3 && !std::strcmp(argv[1], "check"))
        return Check(argv[2]);
    std::fprintf(stderr, "usage: bench_star write N FILE.FIR | kig N FILE.kig | check FILE.FIR\n");
    return 2;
}
