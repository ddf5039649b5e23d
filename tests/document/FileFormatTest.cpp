#include "document/SlateDoc.h"
#include "plane/AngleMarks.h"
#include "plane/Lines.h"
#include "plane/PgFigure.h"
#include "plane/Points.h"
#include "platform/Archive.h"
#include "platform/DialogHost.h"
#include "platform/MemFile.h"

#include "TestData.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

std::vector<std::uint8_t> Save(CSlateDoc& doc)
{
    CMemFile f;
    CArchive ar(f, CArchive::store);
    doc.Serialize(ar);
    return f.Data();
}

std::unique_ptr<CSlateDoc> Load(const std::vector<std::uint8_t>& bytes)
{
    auto doc = std::make_unique<CSlateDoc>();
    CMemFile f(bytes);
    CArchive ar(f, CArchive::load);
    if (!doc->Serialize(ar))
        return nullptr;
    return doc;
}

// The drawings of the fixtures, made the way the tools make them.
struct Built {
    CSlateDoc doc;
    CPgFigure* figure = nullptr;
    CActiveDocScope active{&doc};
    Built()
    {
        figure = new CPgFigure(true);
        doc.AddObject(figure);
    }
    template <class T, class... Args>
    T* Add(Args... args)
    {
        T* obj = new T(true, args...);
        figure->AddChild(obj);
        return obj;
    }
};

class FileFormat : public testing::Test {
protected:
    CScriptedDialogHost host;
    CDialogHostScope scope{host};
};

} // namespace

TEST_F(FileFormat, EmptyDrawingIsThirteenBytes)
{
    CSlateDoc doc;
    EXPECT_EQ(DescribeByteDifference(Save(doc), "empty.fir.hex"), "");
    EXPECT_EQ(LoadHexFixture("empty.fir.hex").size(), 13u);
}

TEST_F(FileFormat, DrawingsAreWrittenByteForByte)
{
    {
        Built b;
        b.Add<CPgFreePoint>(100, 200);
        b.figure->RecomputeBounds();
        EXPECT_EQ(DescribeByteDifference(Save(b.doc), "one_point.fir.hex"), "");
    }
    {
        Built b;
        auto* p1 = b.Add<CPgFreePoint>(100, 100);
        auto* p2 = b.Add<CPgFreePoint>(300, 100);
        b.Add<CPgSegment>(static_cast<CPgPoint*>(p1), static_cast<CPgPoint*>(p2));
        EXPECT_EQ(DescribeByteDifference(Save(b.doc), "segment.fir.hex"), "");
    }
    {
        Built b;
        CPgPoint* p[4] = {b.Add<CPgFreePoint>(0, 0), b.Add<CPgFreePoint>(200, 200), b.Add<CPgFreePoint>(0, 200),
                          b.Add<CPgFreePoint>(200, 0)};
        auto* s1 = b.Add<CPgSegment>(p[0], p[1]);
        auto* s2 = b.Add<CPgSegment>(p[2], p[3]);
        b.Add<CPgIntersectionPoint>(static_cast<CPgLine*>(s1), static_cast<CPgLine*>(s2));
        EXPECT_EQ(DescribeByteDifference(Save(b.doc), "intersection.fir.hex"), "");
    }
    {
        Built b;
        auto* line = new CPgFreeLine(true, 0, 100);
        line->SetOwner(b.figure);
        line->CreateButtonDown(0, 0, 100);
        line->CreateMouseMove(0, 150, 100);
        line->CreateButtonUp(0, 200, 100);
        b.figure->AddChild(line);
        auto* p = b.Add<CPgFreePoint>(50, 0);
        auto* perpendicular = b.Add<CPgPerpendicular>(static_cast<CPgPoint*>(p), static_cast<CPgLine*>(line), 0, 0);
        b.Add<CPgRightAngleMark>(static_cast<CPgLine*>(perpendicular), static_cast<CPgLine*>(line));
        EXPECT_EQ(DescribeByteDifference(Save(b.doc), "perpendicular.fir.hex"), "");
    }
}

TEST_F(FileFormat, FixturesLoadAndSaveBackIdentically)
{
    for (const char* name : {"empty.fir.hex", "one_point.fir.hex", "segment.fir.hex", "intersection.fir.hex",
                             "perpendicular.fir.hex"}) {
        SCOPED_TRACE(name);
        const auto bytes = LoadHexFixture(name);
        ASSERT_FALSE(bytes.empty());
        auto doc = Load(bytes);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(DescribeByteDifference(Save(*doc), name), "");
    }
    EXPECT_TRUE(host.Messages().empty());
}

TEST_F(FileFormat, LoadedRelationsAreLive)
{
    auto doc = Load(LoadHexFixture("intersection.fir.hex"));
    ASSERT_NE(doc, nullptr);
    CActiveDocScope active(doc.get());
    auto* p2 = static_cast<CPgPoint*>(doc->FindById(2));
    auto* x = static_cast<CPgPoint*>(doc->FindById(7));
    ASSERT_TRUE(p2 && x);
    EXPECT_EQ(x->GetPos(), CPoint(100, 100));
    // Move the far end of the first segment: the intersection follows.
    auto* figure = static_cast<CPgFigure*>(doc->GetObjects().front());
    p2->SetPos(200, 400);
    figure->ClearDependents();
    figure->CollectDependents(p2);
    figure->RecomputeDependents(false);
    EXPECT_EQ(x->GetPos(), CPoint(67, 133)); // (200/3, 400/3) rounded half up
    EXPECT_EQ(doc->m_nNextId, 8);
}

TEST_F(FileFormat, ForeignHeadersAreRefusedWithTheMessage)
{
    const std::vector<std::vector<std::uint8_t>> headers = {
        {'F', 'I', 0, 1, 0}, {'F', 'I', 0, 3, 0}, {'F', 'I', 'X', 2, 0}, {'F', 'J', 0, 2, 0}, {'F', 'I'},
    };
    for (auto bytes : headers) {
        bytes.resize(std::max<std::size_t>(bytes.size(), 13), 0);
        host.Clear();
        EXPECT_EQ(Load(bytes), nullptr);
        EXPECT_EQ(host.Messages(), std::vector<QString>{"This File is not Figura Format!"});
    }
}

TEST_F(FileFormat, DamagedFilesOpenNothing)
{
    const auto good = LoadHexFixture("segment.fir.hex");
    // Header, figure entry (code, base record, count), two points, one segment.
    const std::size_t pointRecord = 4 + 24 + 76 + 16;
    const std::size_t figureCount = 13 + 4 + 24;
    const std::size_t secondPointId = figureCount + 4 + pointRecord + 4;
    const std::size_t segmentEnds = good.size() - 8;
    ASSERT_EQ(good.size(), figureCount + 4 + 2 * pointRecord + 4 + 24 + 76 + 8);
    // Every truncation fails cleanly.
    for (std::size_t n = 13; n < good.size(); ++n) {
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(n));
        EXPECT_EQ(Load(cut), nullptr) << n;
    }
    struct Patch {
        std::vector<std::pair<std::size_t, std::int32_t>> fields;
        const char* what;
    };
    const Patch patches[] = {
        {{{5, 0x7FFFFFFF}}, "absurd object count"},
        {{{13, 1001}}, "unknown top-level code"},
        {{{figureCount, -1}}, "negative child count"},
        {{{figureCount, 1000000}}, "child count beyond the file"},
        {{{figureCount + 4, 1020}}, "abstract child code"},
        {{{segmentEnds, 9}}, "parent that does not exist"},
        {{{segmentEnds, 3}}, "the segment as its own parent"},
        {{{segmentEnds + 4, 0}}, "the figure as a parent"},
        {{{secondPointId, 1}, {segmentEnds + 4, 1}}, "duplicate identifier"},
    };
    for (const Patch& p : patches) {
        auto bad = good;
        for (const auto& [offset, value] : p.fields)
            std::memcpy(bad.data() + offset, &value, 4);
        EXPECT_EQ(Load(bad), nullptr) << p.what;
    }
}

TEST_F(FileFormat, NextIdentifierContinuesPastEveryObject)
{
    auto bytes = LoadHexFixture("segment.fir.hex");
    const std::int32_t stored[] = {57, 1};
    const int expected[] = {57, 4};
    for (int i = 0; i < 2; ++i) {
        std::memcpy(bytes.data() + 9, &stored[i], 4);
        auto doc = Load(bytes);
        ASSERT_NE(doc, nullptr);
        CActiveDocScope active(doc.get());
        CPgFreePoint p(true, 0, 0);
        EXPECT_EQ(p.GetId(), expected[i]);
    }
}

TEST_F(FileFormat, SavingReplacesTheFileOnlyWhenComplete)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("drawing.FIR");
    Built b;
    b.Add<CPgFreePoint>(100, 200);
    b.figure->RecomputeBounds();
    b.doc.SetModifiedFlag();
    ASSERT_TRUE(b.doc.SaveFile(path));
    EXPECT_FALSE(b.doc.IsModified());

    CSlateDoc reopened;
    ASSERT_TRUE(reopened.LoadFile(path));
    EXPECT_EQ(DescribeByteDifference(Save(reopened), "one_point.fir.hex"), "");

    // A folder where the file should be: the save fails, says so and stays modified.
    b.doc.SetModifiedFlag();
    QString error;
    EXPECT_FALSE(b.doc.SaveFile(dir.path(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(b.doc.IsModified());
}
