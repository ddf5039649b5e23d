#include "analytic/XyCoordSystem.h"
#include "core/Geometry.h"
#include "document/SlateDoc.h"
#include "plane/marks/AngleMarks.h"
#include "plane/circles/Circles.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/points/Points.h"
#include "platform/Archive.h"
#include "platform/DialogHost.h"
#include "platform/MemFile.h"
#include "platform/Progress.h"

#include "TestCanon.h"
#include "TestData.h"
#include "TestDisk.h"
#include "TestDrawing.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro, Clang through __has_feature.
#define FIGURA_HEAP_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test is nested because a preprocessor without __has_feature could not parse the call, even
// behind a defined() on the same line.
#define FIGURA_HEAP_HOOKS 1
#endif
#endif
#ifdef FIGURA_HEAP_HOOKS
// The address sanitizer's allocator reports every allocation and release to these.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                          void (*)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void*);
extern "C" int __sanitizer_get_ownership(const volatile void*);
#endif

namespace {

// The drawings of the fixtures, made the way the tools make them.
struct Built {
    CSlateDoc doc;
    CPgFigure* figure = nullptr;
    // Must be declared after doc, whose address it takes, and is destroyed before it. It is in
    // place when the constructor body runs, so the figure gets identifier 0.
    CActiveDocScope active{&doc};
    Built()
    {
        figure = new CPgFigure(true);
        doc.AddObject(figure);
    }
    template <class T, class... Args>
    T* Add(Args... args)
    {
        // The first argument makes the object draw a number from doc. The order of Add calls
        // therefore fixes the identifiers, and with them the saved bytes.
        T* obj = new T(true, args...);
        figure->AddChild(obj);
        return obj;
    }
};

// Every identifier of the drawing once, none negative, all below the counter.
void ExpectSoundIds(const CSlateDoc& doc)
{
    std::set<int> seen;
    for (const CSlateBase* obj : doc.GetObjects()) {
        EXPECT_TRUE(seen.insert(obj->GetId()).second) << obj->GetId();
        // Ids(obj) must leave out obj's own number, which is already in the set and would count as
        // a duplicate.
        for (int id : Ids(obj))
            EXPECT_TRUE(seen.insert(id).second) << id;
    }
    ASSERT_FALSE(seen.empty());
    // The set is sorted, so its first and last elements are the smallest and largest identifier.
    // The check for emptiness above is what allows dereferencing them.
    EXPECT_GE(*seen.begin(), 0);
    EXPECT_LT(*seen.rbegin(), doc.m_nNextId);
}

// Where the record of the child with that type code and identifier starts (at its code).
std::size_t RecordAt(const std::vector<std::uint8_t>& bytes, std::int32_t type, std::int32_t id)
{
    std::uint8_t key[8];
    std::memcpy(key, &type, 4);
    std::memcpy(key + 4, &id, 4);
    // The first match counts. Without a match the result is bytes.size(), so callers must ask for
    // a record that is there.
    return std::size_t(std::search(bytes.begin(), bytes.end(), key, key + 8) - bytes.begin());
}

// The perpendicular's reserved word follows its type code and its identifier.
std::vector<std::uint8_t> WithReserved(std::vector<std::uint8_t> bytes, std::int32_t perpendicularId, std::int32_t value)
{
    // Skips 4 bytes of type code and 4 of identifier.
    PutInt32(bytes, RecordAt(bytes, TC_PERPENDICULAR, perpendicularId) + 8, value);
    return bytes;
}

// The drawing followed by one_point's figure, that figure and its point under
// other identifiers, with the counter stored as given.
std::vector<std::uint8_t> WithSecondFigure(std::vector<std::uint8_t> bytes, std::int32_t figureId, std::int32_t pointId,
                                           std::int32_t nextId)
{
    auto second = LoadHexFixture("one_point.fir.hex");
    second.erase(second.begin(), second.begin() + 13); // magic, object count, next identifier
    PutInt32(second, 4, figureId);
    PutInt32(second, 4 + 24 + 4 + 4, pointId); // after the figure's code, base record and count, the point's code
    // After the 5 bytes of magic come the object count at offset 5 and the next identifier at 9.
    // The count becomes 2 for the appended figure.
    PutInt32(bytes, 5, 2);
    PutInt32(bytes, 9, nextId);
    bytes.insert(bytes.end(), second.begin(), second.end());
    return bytes;
}

// The figure's own propagation after `moved` changed, as a drag ends it.
void Propagate(CSlateDoc& doc, CPgObject* moved)
{
    CPgFigure* figure = moved->GetFigure();
    ASSERT_NE(figure, nullptr);
    // The order matters: clearing drops what an earlier move collected, collecting finds what is
    // built on the moved object, and recomputing works through that list.
    figure->ClearDependents();
    figure->CollectDependents(moved);
    figure->RecomputeDependents(false);
}

// The most the heap grew while a reader ran, where the sanitizer can tell.
class HeapPeak {
public:
    static bool Available()
    {
#ifdef FIGURA_HEAP_HOOKS
        return true;
#else
        return false;
#endif
    }
    static long long Of(const std::function<void()>& run)
    {
#ifdef FIGURA_HEAP_HOOKS
        // Installed once for the whole process and left in place; s_on decides whether the hooks
        // count anything.
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
        // Returns without calling run, so callers should start their result variables at the value
        // that fails the test.
        if (!installed)
            return -1;
        // Counting starts at zero, so the peak is growth since this point and not the heap's total
        // size.
        s_live = s_peak = 0;
        s_on = true;
        run();
        s_on = false;
        return s_peak;
#else
        run();
        return -1;
#endif
    }

private:
    static void OnMalloc(const volatile void*, std::size_t n)
    {
        // Adds first, then compares. Allocating 100, releasing 40 and allocating 60 gives live
        // counts of 100, 60 and 120, so the peak is 120.
        if (s_on && (s_live += (long long)n) > s_peak)
            s_peak = s_live;
    }
    static void OnFree(const volatile void* p)
    {
#ifdef FIGURA_HEAP_HOOKS
        // The size may be asked just for a block that the sanitizer's allocator owns, so ownership
        // is tested first. The hook runs before the release, while the size is still known.
        if (s_on && p && __sanitizer_get_ownership(p))
            s_live -= (long long)__sanitizer_get_allocated_size(p);
#endif
    }
    // Static because the hooks are plain function pointers without a context argument to carry an
    // object.
    static inline bool s_on = false;
    static inline long long s_live = 0;
    static inline long long s_peak = 0;
};

// Collects the messages that loading shows, so tests can compare them and no dialog waits for a
// user. The scope refers to host and so must be declared after it.
class FileFormat : public testing::Test {
protected:
    CScriptedDialogHost host;
    CDialogHostScope scope{host};
};

} // namespace

TEST_F(FileFormat, EmptyDrawingIsThirteenBytes)
{
    CSlateDoc doc;
    // Just the header: 5 bytes of magic, 4 of object count and 4 of next identifier.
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
        // Braced initialisers are evaluated left to right, so the points are numbered 1 to 4. The
        // segments follow as 5 and 6 and the intersection as 7, the number LoadedRelationsAreLive
        // looks up.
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
        // The owner is set before the three calls that act out a drag from (0, 100) to (200, 100).
        // The line joins the figure's children once it is finished, as with the tool.
        line->SetOwner(b.figure);
        line->CreateButtonDown(0, 0, 100);
        line->CreateMouseMove(0, 150, 100);
        line->CreateButtonUp(0, 200, 100);
        b.figure->AddChild(line);
        auto* p = b.Add<CPgFreePoint>(50, 0);
        // Numbers taken so far are 0 for the figure, 1 to 3 for the line and 4 for the point. The
        // perpendicular takes 5 and gives 6 and 7 to its guides and 8 to its foot, which leaves 9
        // for the mark.
        auto* perpendicular = b.Add<CPgPerpendicular>(static_cast<CPgPoint*>(p), static_cast<CPgLine*>(line), 0, 0);
        b.Add<CPgRightAngleMark>(static_cast<CPgLine*>(perpendicular), static_cast<CPgLine*>(line));
        EXPECT_EQ(DescribeByteDifference(Save(b.doc), "perpendicular.fir.hex"), "");
    }
}

TEST_F(FileFormat, FixturesLoadAndSaveBackIdentically)
{
    for (const char* name : {"empty.fir.hex", "one_point.fir.hex", "segment.fir.hex", "intersection.fir.hex",
                             "perpendicular.fir.hex", "foot_segment.fir.hex", "edge_point.fir.hex",
                             "far_circle_point.fir.hex"}) {
        SCOPED_TRACE(name);
        const auto bytes = LoadHexFixture(name);
        ASSERT_FALSE(bytes.empty());
        auto doc = Load(bytes);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(DescribeByteDifference(Save(*doc), name), "");
    }
    // Good files must load silently; a message from any fixture above would still be in the host.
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
    // The first segment now runs along y = 2x and the second along x + y = 200, so they meet where
    // 3x = 200.
    p2->SetPos(200, 400);
    figure->ClearDependents();
    figure->CollectDependents(p2);
    figure->RecomputeDependents(false);
    EXPECT_EQ(x->GetPos(), CPoint(67, 133)); // (200/3, 400/3) rounded half up
    // The fixture uses 0 to 7. Neither loading nor recomputing may use up a number.
    EXPECT_EQ(doc->m_nNextId, 8);
}

TEST_F(FileFormat, AFootWithoutAStoredIdentifierTakesAFreshOne)
{
    // Drawings made elsewhere: no end records, 0 in the reserved word.
    const auto bytes = LoadHexFixture("perpendicular_stored.fir.hex");
    auto doc = Load(bytes);
    ASSERT_NE(doc, nullptr);
    CActiveDocScope active(doc.get());
    auto* perpendicular = dynamic_cast<CPgPerpendicular*>(doc->FindById(5));
    ASSERT_NE(perpendicular, nullptr);
    ASSERT_TRUE(perpendicular->IsFromPoint());
    EXPECT_EQ(perpendicular->GetEnd1(), doc->FindById(4)); // the point itself
    auto* foot = dynamic_cast<CPgPointOnLine*>(perpendicular->GetEnd2());
    ASSERT_NE(foot, nullptr);
    // The foot belongs to the perpendicular and not to the figure's children, yet FindById below
    // must reach it.
    EXPECT_EQ(foot->GetOwner(), perpendicular);
    EXPECT_EQ(foot->GetPos(), CPoint(100, 50));
    // The guides span the line the foot slides on, so the foot is rebuilt from them and needs no
    // position in the file.
    EXPECT_EQ(foot->GetPointA(), perpendicular->GetGuide1());
    EXPECT_EQ(foot->GetPointB(), perpendicular->GetGuide2());
    EXPECT_EQ(foot->GetDisplayRadius(), 0);
    EXPECT_EQ(foot->GetPrintRadius(), 0);
    EXPECT_EQ(foot->GetLevel(), 1);
    // Past every identifier of the file, its counter included; the counter moves on.
    EXPECT_EQ(foot->GetId(), 9);
    EXPECT_EQ(doc->FindById(9), foot);
    EXPECT_EQ(doc->m_nNextId, 10);
    ExpectSoundIds(*doc);

    // Saved, only the reserved word (now naming the foot) and the counter change.
    auto expected = WithReserved(bytes, 5, 9);
    // Offset 9 holds the counter, which moved from 9 to 10 when the foot took its number.
    PutInt32(expected, 9, 10);
    EXPECT_EQ(Save(*doc), expected);
    auto again = Load(expected);
    ASSERT_NE(again, nullptr);
    // The foot now has a stored number, so a second load must keep it instead of taking another
    // and moving the counter again.
    EXPECT_EQ(Save(*again), expected);
}

TEST_F(FileFormat, WhatIsBuiltOnAFootFindsItAndFollowsIt)
{
    auto doc = Load(LoadHexFixture("foot_segment.fir.hex"));
    ASSERT_NE(doc, nullptr);
    CActiveDocScope active(doc.get());
    auto* perpendicular = dynamic_cast<CPgPerpendicular*>(doc->FindById(5));
    auto* segment = dynamic_cast<CPgSegment*>(doc->FindById(10));
    ASSERT_TRUE(perpendicular && segment);
    EXPECT_EQ(perpendicular->GetEnd2()->GetId(), 8);
    // Compares pointers: the segment must hold the very foot the perpendicular made, not another
    // point at the same place. The file links them by the number 8 alone.
    EXPECT_EQ(segment->GetEnd1(), perpendicular->GetEnd2());
    EXPECT_EQ(segment->GetEnd2(), doc->FindById(9));
    EXPECT_EQ(doc->m_nNextId, 11);
    EXPECT_EQ(DescribeByteDifference(Save(*doc), "foot_segment.fir.hex"), "");

    // P to (150, 0): the foot slides to (120, 60), and the segment's end with it.
    auto* p = static_cast<CPgPoint*>(doc->FindById(4));
    p->SetPos(150, 0);
    Propagate(*doc, p);
    // The base line is y = x / 2. Projecting (150, 0) on the direction (2, 1) gives 300 / 5 = 60
    // steps, which is (120, 60).
    EXPECT_EQ(perpendicular->GetEnd2()->GetPos(), CPoint(120, 60));
    EXPECT_EQ(segment->GetBoundRect(), CRect(120, 0, 300, 60));

    auto again = Load(Save(*doc));
    ASSERT_NE(again, nullptr);
    auto* segmentAgain = dynamic_cast<CPgSegment*>(again->FindById(10));
    auto* perpendicularAgain = dynamic_cast<CPgPerpendicular*>(again->FindById(5));
    ASSERT_TRUE(segmentAgain && perpendicularAgain);
    EXPECT_EQ(segmentAgain->GetEnd1(), perpendicularAgain->GetEnd2());
    EXPECT_EQ(segmentAgain->GetEnd1()->GetPos(), CPoint(120, 60));
}

TEST_F(FileFormat, AReservedWordThatCannotNameTheFootGivesWay)
{
    const auto stored = LoadHexFixture("perpendicular_stored.fir.hex"); // ids 0 to 7, counter 9
    const auto marked = LoadHexFixture("perpendicular.fir.hex");        // ids 0 to 9, counter 10
    const auto built = LoadHexFixture("foot_segment.fir.hex");          // ids 0 to 10, counter 11
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* what;
        int footId; // -1: the file is refused
        int nextId;
        // Where the foot must land whatever number it gets. The marked fixture differs: its point
        // (50, 0) stands over the line y = 100.
        CPoint foot = CPoint(100, 50);
    };
    // A stored word is kept if it is not negative, lies below the counter and belongs to no other
    // object in the whole file. Otherwise the foot takes the counter's value: with -1 and a
    // counter of 9 it becomes 9 and the counter 10. If something is built on the foot and the word
    // is taken by another object, the reference would be ambiguous, so the file is refused.
    const Case cases[] = {
        {WithReserved(stored, 5, 8), "free and below the counter: kept", 8, 9},
        {WithReserved(stored, 5, -1), "negative", 9, 10},
        {WithReserved(stored, 5, 100), "beyond the counter", 9, 10},
        {WithReserved(stored, 5, INT_MAX), "beyond any drawing", 9, 10},
        {WithReserved(stored, 5, 4), "the point, read before", 9, 10},
        {WithReserved(stored, 5, 5), "the perpendicular itself", 9, 10},
        {WithReserved(stored, 5, 7), "its own guide", 9, 10},
        {WithReserved(marked, 5, 9), "the right-angle mark, read after it", 10, 11, CPoint(50, 100)},
        {WithSecondFigure(WithReserved(stored, 5, 8), 20, 8, 21), "a point of a later figure", 21, 22},
        // What is built on the foot names it by the identifier another object holds.
        {WithReserved(built, 5, 4), "built on, and the point's", -1, 0},
        {WithSecondFigure(built, 20, 8, 21), "built on, and a point of a later figure", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = Load(c.bytes);
        if (c.footId < 0) {
            EXPECT_EQ(doc, nullptr);
            continue;
        }
        ASSERT_NE(doc, nullptr);
        CActiveDocScope active(doc.get());
        auto* perpendicular = dynamic_cast<CPgPerpendicular*>(doc->FindById(5));
        ASSERT_NE(perpendicular, nullptr);
        EXPECT_EQ(perpendicular->GetEnd2()->GetId(), c.footId);
        // The number must lead to the foot itself, not to the object it clashed with.
        EXPECT_EQ(doc->FindById(c.footId), perpendicular->GetEnd2());
        EXPECT_EQ(perpendicular->GetEnd2()->GetPos(), c.foot);
        EXPECT_EQ(doc->m_nNextId, c.nextId);
        ExpectSoundIds(*doc);
        const auto saved = Save(*doc);
        auto again = Load(saved);
        ASSERT_NE(again, nullptr);
        // Once replaced, the number is stable: saving the reloaded drawing gives the same bytes.
        EXPECT_EQ(Save(*again), saved);
    }
}

TEST_F(FileFormat, ForeignHeadersAreRefusedWithTheMessage)
{
    // The accepted start is 'F', 'I', 0, 2, 0. The first four entries each differ from it in one
    // byte.
    const std::vector<std::vector<std::uint8_t>> headers = {
        {'F', 'I', 0, 1, 0}, {'F', 'I', 0, 3, 0}, {'F', 'I', 'X', 2, 0}, {'F', 'J', 0, 2, 0}, {'F', 'I'},
    };
    for (auto bytes : headers) {
        // Zeros bring the short entry up to the 13 bytes of a full header, so its refusal comes
        // from the content and not from the length.
        bytes.resize(std::max<std::size_t>(bytes.size(), 13), 0);
        // Empties the list, so exactly one message must come from each header.
        host.Clear();
        EXPECT_EQ(Load(bytes), nullptr);
        EXPECT_EQ(host.Messages(), std::vector<QString>{"This File is not Figura Format!"});
    }
}

// Bytes this process has read through system calls so far.
long long BytesReadByProcess()
{
    // The rchar entry counts the bytes that read calls returned, also those served from the page
    // cache. That makes it independent of what was cached before. Systems without this file give
    // -1, and the caller skips.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

TEST_F(FileFormat, ANonDrawingIsRefusedFromItsHeaderAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("noise.FIR"));
    {
        // 100 MB of noise that does not start like a drawing.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray block(1 << 20, '\0');
        // A fixed seed gives the same noise on each run.
        std::uint32_t x = 12345;
        for (char& c : block)
            c = char((x = x * 1103515245u + 12345u) >> 24);
        // Makes the first byte differ from 'F', so the noise cannot match the magic by chance.
        block[0] = 'P';
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(f.write(block), block.size());
    }
    const long long before = BytesReadByProcess();
    if (before < 0)
        GTEST_SKIP() << "no /proc/self/io here";
    CSlateDoc doc;
    QString error;
    EXPECT_FALSE(doc.LoadFile(path, &error));
    EXPECT_EQ(host.Messages(), std::vector<QString>{"This File is not Figura Format!"});
    // The limit of 1 MiB leaves room for buffering and for reading the counter itself, but is
    // about a hundredth of the file.
    EXPECT_LT(BytesReadByProcess() - before, 1 << 20);
    EXPECT_TRUE(doc.GetObjects().empty());

    // A real drawing still loads whole from its file.
    const auto bytes = LoadHexFixture("perpendicular.fir.hex");
    QFile f(dir.filePath(QStringLiteral("real.FIR")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    // QFile buffers writes, so the file has to be closed before LoadFile opens it by name.
    f.close();
    CSlateDoc real;
    ASSERT_TRUE(real.LoadFile(f.fileName(), &error)) << error.toStdString();
    CActiveDocScope active(&real);
    EXPECT_EQ(Save(real), bytes);
}

TEST_F(FileFormat, DamagedFilesOpenNothing)
{
    const auto good = LoadHexFixture("segment.fir.hex");
    // Header, figure entry (code, base record, count), two points, one segment.
    const std::size_t pointRecord = 4 + 24 + 76 + 16;
    // This comes to 41: the header, the figure's type code and its base record. The first child's
    // type code follows at 45.
    const std::size_t figureCount = 13 + 4 + 24;
    // Offset 45 + 120 + 4 = 169, just past the second point's type code.
    const std::size_t secondPointId = figureCount + 4 + pointRecord + 4;
    // The segment's record ends with the identifiers of its two end points, 4 bytes each.
    const std::size_t segmentEnds = good.size() - 8;
    // Ties the offsets to the fixture, 397 bytes in all. If the layout changed, the patches below
    // would hit other fields and could be refused for the wrong reason.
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
    // In the fixture the figure is 0, the points 1 and 2 and the segment 3. The duplicate case
    // also points the segment's second end at 1, so that no missing parent is left to cause the
    // refusal. The offset good.size() - 108 = 289 is the segment's own identifier, and 17 is the
    // figure's.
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
        {{{figureCount + 4 + 4 + 24 + 76, (1 << 30) + 1}}, "position beyond the drawing range"},
        {{{figureCount + 4 + 4 + 24 + 76 + 4, INT_MIN}}, "position far beyond the drawing range"},
        {{{9, (1 << 30) + 1}}, "identifier counter beyond any drawing"},
        {{{good.size() - 108, 1 << 30}}, "identifier beyond any drawing"},
        // -1 marks "no object" in records: an object under it would answer for none.
        {{{17, -1}}, "negative identifier"},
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
    // The largest identifier in use is 3. A stored 57 is kept, a stored 1 is too low and becomes
    // 4, and 2^30 is the highest counter accepted; one more is refused in DamagedFilesOpenNothing.
    const std::int32_t stored[] = {57, 1, 1 << 30};
    const int expected[] = {57, 4, 1 << 30};
    for (int i = 0; i < 3; ++i) {
        std::memcpy(bytes.data() + 9, &stored[i], 4);
        auto doc = Load(bytes);
        ASSERT_NE(doc, nullptr);
        CActiveDocScope active(doc.get());
        // Building an object draws the next number, which makes the counter's effect visible.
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
    // Set by hand so that the check after saving shows that a successful save clears it.
    b.doc.SetModifiedFlag();
    ASSERT_TRUE(b.doc.SaveFile(path));
    EXPECT_FALSE(b.doc.IsModified());

    CSlateDoc reopened;
    ASSERT_TRUE(reopened.LoadFile(path));
    EXPECT_EQ(DescribeByteDifference(Save(reopened), "one_point.fir.hex"), "");

    // A folder where the file should be: the save fails, says so and stays modified.
    b.doc.SetModifiedFlag();
    QString error;
    // A folder cannot be replaced by a file, so this fails without depending on permissions or a
    // full disk.
    EXPECT_FALSE(b.doc.SaveFile(dir.path(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(b.doc.IsModified());
}

// A disk that refuses the save: the drawing that was on it stays byte for byte, the
// message says what happened, and the drawing in memory stays modified. Small
// drawings matter most: they fit in one write.
class FileFormatRefused : public testing::TestWithParam<DiskFault> {};

TEST_P(FileFormatRefused, ASaveThatDoesNotReachTheDiskKeepsTheOldDrawingAndStaysModified)
{
    std::vector<std::uint8_t> oldBytes;
    {
        Built old;
        old.Add<CPgFreePoint>(100, 200);
        old.figure->RecomputeBounds();
        oldBytes = Save(old.doc);
    }
    for (const int points : {60, 1500}) {
        SCOPED_TRACE(testing::Message() << points << " points");
        CFailingFolder folder(GetParam(), QByteArray(reinterpret_cast<const char*>(oldBytes.data()), qsizetype(oldBytes.size())));
        if (!folder.SkipReason().empty())
            GTEST_SKIP() << folder.SkipReason();
        Built b;
        for (int i = 0; i < points; ++i)
            b.Add<CPgFreePoint>(10 * (i % 100), 10 * (i / 100));
        b.figure->RecomputeBounds();
        b.doc.SetModifiedFlag();
        const std::size_t size = Save(b.doc).size();
        if (points == 60) {
            ASSERT_TRUE(size > kFileSizeLimit && size < 16384) << size;
        }
        QString error;
        {
            const auto armed = folder.Arm();
            EXPECT_FALSE(b.doc.SaveFile(folder.Target(), &error));
        }
        EXPECT_EQ(error, folder.Message());
        EXPECT_TRUE(b.doc.IsModified());
        EXPECT_TRUE(folder.Unchanged());
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, FileFormatRefused, testing::ValuesIn(kDiskFaults),
                         [](const testing::TestParamInfo<DiskFault>& info) { return DiskFaultTestName(info.param); });

TEST_F(FileFormat, LargeDrawingsReadFromDiskAsWhenHeldInMemory)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("large.FIR");
    Built b;
    for (int i = 0; i < 3000; ++i) // several read windows' worth
        b.Add<CPgFreePoint>(10 * (i % 100), 10 * (i / 100));
    b.figure->RecomputeBounds();
    ASSERT_TRUE(b.doc.SaveFile(path));
    const std::vector<std::uint8_t> saved = Save(b.doc);
    // A point record takes 120 bytes, so 3000 of them make about 360000, well over three windows
    // of 65536. Without this check a smaller record could turn the test into a single-window one.
    ASSERT_GT(saved.size(), 3u * 65536);

    CSlateDoc reopened;
    ASSERT_TRUE(reopened.LoadFile(path));
    {
        // Ends before the cut files are loaded, so each of those starts without this document
        // being active.
        CActiveDocScope active(&reopened);
        EXPECT_EQ(Save(reopened), saved);
    }
    // Cut anywhere, across a window's edge too: refused, and nothing kept.
    for (const std::size_t size : {std::size_t(65535), std::size_t(65537), std::size_t(200000), saved.size() - 1}) {
        // Truncating matters: without it the tail of the previous, longer file would remain behind
        // the cut.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(reinterpret_cast<const char*>(saved.data()), qint64(size));
        f.close();
        CSlateDoc cut;
        QString error;
        EXPECT_FALSE(cut.LoadFile(path, &error)) << size;
        EXPECT_EQ(error, "the drawing is damaged and cannot be opened.") << size;
        // Many points were read before the data ran out, and none of them may stay in the
        // document.
        EXPECT_TRUE(cut.GetObjects().empty()) << size;
    }
}

namespace {

// Writes what each report said and answers as told: true until `stopAt` reports
// were made. `meanwhile` runs inside each report, as a window's events would.
struct RecordedProgress : CProgress {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    std::size_t stopAt = SIZE_MAX;
    std::function<void()> meanwhile;
    bool Advance(std::uint64_t done, std::uint64_t total) override
    {
        reports.emplace_back(done, total);
        if (meanwhile)
            meanwhile();
        return reports.size() < stopAt;
    }
};

// Counts the records a load reads whole: top-level objects, children, curves.
std::size_t RecordCount(const CSlateDoc& doc)
{
    std::size_t n = 0;
    for (const CSlateBase* obj : doc.GetObjects()) {
        ++n;
        if (obj->GetTypeCode() == TC_FIGURE)
            n += std::size_t(static_cast<const CPgFigure*>(obj)->GetChildCount());
        else
            n += static_cast<const CXyCoordSystem*>(obj)->GetCurves().size();
    }
    return n;
}

} // namespace

// The shapes a drawing's records take, each some windows of reports long: many
// small figures, one large figure, a coordinate system of many curves, and
// constructions whose feet ask the document for identifiers while they read.
TEST_F(FileFormat, LoadingReportsHowFarItIsWhateverTheNesting)
{
    QTemporaryDir dir;
    struct Shape {
        const char* name;
        std::function<void(CSlateDoc&)> build;
    };
    const Shape shapes[] = {
        {"one-point figures",
         [](CSlateDoc& doc) { AddOnePointFigures(doc, 2500, 50); }},
        {"one figure of points",
         [](CSlateDoc& doc) {
             auto* f = new CPgFigure(true);
             doc.AddObject(f);
             for (int i = 0; i < 5000; ++i)
                 f->AppendRestored(new CPgFreePoint(true, 10 * (i % 70), 10 * (i / 70)), [] {});
             f->RecomputeBounds();
         }},
        {"curves",
         [](CSlateDoc& doc) {
             auto* s = new CXyCoordSystem(true);
             s->SetBoundRect(0, 0, 600, 400);
             doc.AddObject(s);
             for (int i = 0; i < 3000; ++i) {
                 CXyCurve* c = CXyCoordSystem::MakeCurve(TC_PARABOLA);
                 c->SetId(doc.TakeNextId());
                 s->AddCurve(c);
             }
         }},
        {"perpendiculars",
         [](CSlateDoc& doc) {
             auto* f = new CPgFigure(true);
             doc.AddObject(f);
             for (int i = 0; i < 700; ++i) {
                 const int x = 40 * (i % 20), y = 40 * (i / 20);
                 auto* a = new CPgFreePoint(true, x, y);
                 auto* b = new CPgFreePoint(true, x + 30, y);
                 auto* c = new CPgFreePoint(true, x + 10, y + 20);
                 auto* ab = new CPgSegment(true, a, b);
                 for (CPgObject* o : std::initializer_list<CPgObject*>{a, b, c, ab})
                     f->AppendRestored(o, [] {});
                 f->AppendRestored(new CPgPerpendicular(true, c, ab, 0, 0), [] {});
             }
             f->RecomputeBounds();
         }},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const QString path = dir.filePath(QStringLiteral("%1.FIR").arg(shape.name));
        std::vector<std::uint8_t> saved;
        std::size_t records = 0;
        {
            CSlateDoc doc;
            CActiveDocScope active(&doc);
            doc.m_journal.Enable(false);
            shape.build(doc);
            ASSERT_TRUE(doc.SaveFile(path));
            saved = Save(doc);
            records = RecordCount(doc);
        }
        // A window that shows the progress runs its events meanwhile, and another
        // drawing may become the active one; the records read on find theirs.
        CSlateDoc other;
        CActiveDocScope otherActive(&other);
        RecordedProgress progress;
        progress.meanwhile = [&] { CSlateDoc::SetActive(&other); };
        CSlateDoc doc;
        ASSERT_TRUE(doc.LoadFile(path, nullptr, &progress));
        EXPECT_EQ(CSlateDoc::GetActive(), &other);
        EXPECT_EQ(other.m_nNextId, 0);
        {
            CActiveDocScope active(&doc);
            EXPECT_EQ(Save(doc), saved);
        }
        // One report every so many records, and the last when all is read.
        ASSERT_EQ(progress.reports.size(), records / CArchive::kProgressEvery + 1);
        EXPECT_EQ(progress.reports.back(), std::make_pair(std::uint64_t(saved.size()), std::uint64_t(saved.size())));
        std::uint64_t last = 0;
        for (std::size_t i = 0; i + 1 < progress.reports.size(); ++i) {
            const auto& [done, total] = progress.reports[i];
            EXPECT_EQ(total, saved.size());
            EXPECT_GT(done, last);
            EXPECT_LT(done, total);
            last = done;
        }
    }
}

TEST_F(FileFormat, ACancelledLoadLeavesTheDocumentEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("many.FIR");
    {
        CSlateDoc doc;
        CActiveDocScope active(&doc);
        doc.m_journal.Enable(false);
        AddOnePointFigures(doc, 3000, 50, true);
        ASSERT_TRUE(doc.SaveFile(path));
    }
    CSlateDoc before;
    CActiveDocScope active(&before);
    // Cancelled at the first report, in the middle, at the last one while reading and
    // at the one when all is read.
    for (const std::size_t stopAt : {std::size_t(1), std::size_t(3), std::size_t(7), std::size_t(8)}) {
        SCOPED_TRACE(stopAt);
        RecordedProgress progress;
        progress.stopAt = stopAt;
        CSlateDoc doc;
        QString error = QStringLiteral("untouched");
        EXPECT_FALSE(doc.LoadFile(path, &error, &progress));
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(progress.reports.size(), stopAt); // nothing read on after the answer
        EXPECT_TRUE(doc.GetObjects().empty());
        EXPECT_TRUE(doc.GetFigures().empty());
        EXPECT_EQ(doc.m_nNextId, 0);
        EXPECT_EQ(DescribeByteDifference(Save(doc), "empty.fir.hex"), "");
        EXPECT_EQ(CSlateDoc::GetActive(), &before);
        EXPECT_EQ(before.m_nNextId, 0);
    }
    // The same file reads whole when nobody cancels: the last cut came before its end.
    RecordedProgress progress;
    CSlateDoc doc;
    ASSERT_TRUE(doc.LoadFile(path, nullptr, &progress));
    EXPECT_EQ(progress.reports.size(), 8u);
    EXPECT_EQ(doc.GetObjects().size(), 3000u);
    EXPECT_TRUE(host.Messages().empty());
}

TEST_F(FileFormat, PointsAtTheEdgeOfTheDrawingRangeStayThere)
{
    struct Case {
        const char* fixture;
        CPoint pos;
    };
    // A free point whose box is clamped at the edge; a constructed point whose
    // circle puts it beyond the edge, where it is kept.
    const Case cases[] = {{"edge_point.fir.hex", CPoint((1 << 30) - 10, 100)},
                          {"far_circle_point.fir.hex", CPoint(1 << 30, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        auto doc = Load(LoadHexFixture(c.fixture));
        ASSERT_NE(doc, nullptr);
        CActiveDocScope active(doc.get());
        auto* point = static_cast<CPgPoint*>(doc->FindById(1));
        ASSERT_NE(point, nullptr);
        // Loading must neither shift the position by the clamped box nor pull it back inside the
        // range.
        EXPECT_EQ(point->GetPos(), c.pos);
        // Saved and opened again any number of times, it does not wander.
        auto again = Load(Save(*doc));
        ASSERT_NE(again, nullptr);
        // Compared with the fixture after two loads and two saves, so a shift of one unit per
        // round would show.
        EXPECT_EQ(DescribeByteDifference(Save(*again), c.fixture), "");
    }
}

TEST_F(FileFormat, PasteAddsAMovedCopyAsOneUndoStep)
{
    for (const char* name : {"segment.fir.hex", "intersection.fir.hex", "perpendicular.fir.hex",
                             "perpendicular_stored.fir.hex", "foot_segment.fir.hex"}) {
        SCOPED_TRACE(name);
        auto doc = Load(LoadHexFixture(name));
        ASSERT_NE(doc, nullptr);
        CActiveDocScope active(doc.get());
        CSlateBase* original = doc->GetObjects().front();
        // Gives undo a selection to restore; pasting replaces it with the copy.
        doc->AddToSelection(original);
        const auto before = Save(*doc);
        // Numbers from here on are free, so a copy that kept an original's number would fall below
        // this value.
        const int firstNewId = doc->m_nNextId;
        const QByteArray block = CopyAll(*doc);

        ASSERT_TRUE(doc->PasteData(block));
        ASSERT_EQ(doc->GetObjects().size(), 2u);
        CSlateBase* copy = doc->GetObjects().back();
        EXPECT_EQ(doc->GetSelection(), std::vector<CSlateBase*>{copy});
        EXPECT_EQ(copy->GetBoundRect(), original->GetBoundRect().Offset(50, 50));
        // Compares who is built on whom inside each figure, so a link from the copy back to the
        // original shows up as a difference.
        EXPECT_EQ(Relations(copy), Relations(original));
        EXPECT_GE(copy->GetId(), firstNewId);
        for (int id : Ids(copy))
            EXPECT_GE(id, firstNewId);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_NE(Load(Save(*doc)), nullptr);

        // One step back gives the drawing and its selection as they were.
        ASSERT_TRUE(doc->Undo());
        EXPECT_EQ(Save(*doc), before);
        EXPECT_EQ(doc->GetSelection(), std::vector<CSlateBase*>{original});
        // Nothing is left to undo, so the whole paste was one step however many objects it
        // brought.
        EXPECT_FALSE(doc->m_journal.CanUndo());
        // Redone, the copy is built on its own objects again, not on nothing.
        ASSERT_TRUE(doc->Redo());
        ASSERT_EQ(doc->GetObjects().size(), 2u);
        EXPECT_EQ(Relations(doc->GetObjects().back()), Relations(original));
        EXPECT_NE(Load(Save(*doc)), nullptr);
    }
}

TEST_F(FileFormat, APastedFootKeepsWhatIsBuiltOnIt)
{
    auto doc = Load(LoadHexFixture("foot_segment.fir.hex"));
    ASSERT_NE(doc, nullptr);
    CActiveDocScope active(doc.get());
    const int firstNewId = doc->m_nNextId;
    ASSERT_TRUE(doc->PasteData(CopyAll(*doc)));
    auto* original = static_cast<CPgFigure*>(doc->GetObjects().front());
    auto* copy = static_cast<CPgFigure*>(doc->GetObjects().back());
    // The figure and its seven children take eight of the fixture's eleven numbers. The two guides
    // and the foot belong to the perpendicular and are not in this list.
    ASSERT_EQ(copy->GetChildren().size(), 7u);
    auto* p = dynamic_cast<CPgPoint*>(copy->GetChildren()[3]);
    auto* perpendicular = dynamic_cast<CPgPerpendicular*>(copy->GetChildren()[4]);
    auto* segment = dynamic_cast<CPgSegment*>(copy->GetChildren()[6]);
    ASSERT_TRUE(p && perpendicular && segment);
    CPgPoint* foot = perpendicular->GetEnd2();
    EXPECT_EQ(segment->GetEnd1(), foot);
    // The segment keeps the number as well as the pointer, and saving relies on it. Both have to
    // move to the new foot.
    EXPECT_EQ(segment->GetEnd1Id(), foot->GetId());
    EXPECT_GE(foot->GetId(), firstNewId);
    EXPECT_EQ(foot->GetPos(), CPoint(150, 100));

    // The copy's P moved: its foot and segment follow, the original's stay.
    p->SetPos(200, 50);
    Propagate(*doc, p);
    // The whole copy is shifted by (50, 50), so P at (200, 50) matches (150, 0) in the original.
    // Its foot (120, 60) becomes (170, 110).
    EXPECT_EQ(foot->GetPos(), CPoint(170, 110));
    EXPECT_EQ(segment->GetBoundRect(), CRect(170, 50, 350, 110));
    EXPECT_EQ(static_cast<CPgSegment*>(original->GetChildren()[6])->GetEnd1()->GetPos(), CPoint(100, 50));

    auto again = Load(Save(*doc));
    ASSERT_NE(again, nullptr);
    const auto& kids = static_cast<CPgFigure*>(again->GetObjects().back())->GetChildren();
    // Reloading resolves the links from stored numbers alone, which shows that the copy's numbers
    // were saved consistently.
    EXPECT_EQ(static_cast<CPgSegment*>(kids[6])->GetEnd1(), static_cast<CPgLine*>(kids[4])->GetEnd2());

    // A reserved word naming another object of the block leaves that object its place:
    // the mark still stands on the line, not on the foot.
    auto marked = Load(LoadHexFixture("perpendicular.fir.hex"));
    ASSERT_NE(marked, nullptr);
    CActiveDocScope activeMarked(marked.get());
    const QByteArray block = CopyAll(*marked);
    // Number 1 is the base line. The block uses the same records as the file, so the same patch
    // works on it.
    const auto clashing = WithReserved(std::vector<std::uint8_t>(block.begin(), block.end()), 5, 1);
    ASSERT_TRUE(marked->PasteData(QByteArray(reinterpret_cast<const char*>(clashing.data()), qsizetype(clashing.size()))));
    const auto& pasted = static_cast<CPgFigure*>(marked->GetObjects().back())->GetChildren();
    auto* mark = dynamic_cast<CPgRightAngleMark*>(pasted[3]);
    ASSERT_NE(mark, nullptr);
    // If the foot took over number 1 during the paste, the mark would find the foot here instead
    // of the line.
    EXPECT_EQ(mark->GetBaseLine(), pasted[0]);
    EXPECT_EQ(Relations(marked->GetObjects().back()), Relations(marked->GetObjects().front()));
}

TEST_F(FileFormat, DamagedPasteChangesNothing)
{
    auto source = Load(LoadHexFixture("intersection.fir.hex"));
    ASSERT_NE(source, nullptr);
    const QByteArray good = CopyAll(*source);
    // The child count follows the block count, the figure code and its base record.
    const qsizetype childCount = 4 + 4 + 24;
    // Works on a copy each time, so every block has just the one defect it is named for.
    const auto patched = [&](qsizetype offset, std::int32_t value) {
        QByteArray b = good;
        std::memcpy(b.data() + offset, &value, 4);
        return b;
    };
    struct Block {
        QByteArray bytes;
        std::string what;
    };
    std::vector<Block> blocks = {
        {patched(0, -1), "negative count"},
        {patched(0, 0x7FFFFFFF), "count beyond the block"},
        {patched(4, 7), "unknown container code"},
        {patched(childCount, 0x7FFFFFFF), "child count beyond the block"},
        {patched(childCount + 4, 1020), "abstract child code"},
        {patched(good.size() - 4, 99), "a parent that is not in the block"},
        {patched(0, 2) + good.mid(4, 40), "a good container, then a cut one"},
    };
    // Starts at 0, so the empty block is covered as well.
    for (qsizetype n = 0; n < good.size(); ++n)
        blocks.push_back({good.left(n), "cut after " + std::to_string(n) + " bytes"});
    // The segment from the foot moved onto guide 2 (7), which no file can name.
    auto footSegment = Load(LoadHexFixture("foot_segment.fir.hex"));
    ASSERT_NE(footSegment, nullptr);
    QByteArray onGuide = CopyAll(*footSegment);
    const std::int32_t guide = 7;
    // The segment is the block's last record and ends with its two parents. Size minus 8 is
    // therefore its first parent, the foot 8, which becomes 7.
    std::memcpy(onGuide.data() + onGuide.size() - 8, &guide, 4);
    blocks.push_back({onGuide, "a segment built on a guide point"});

    for (const Block& block : blocks) {
        SCOPED_TRACE(block.what);
        auto doc = Load(LoadHexFixture("perpendicular.fir.hex"));
        ASSERT_NE(doc, nullptr);
        CActiveDocScope active(doc.get());
        // A paste undone, so there is a step to redo that a refused paste keeps.
        ASSERT_TRUE(doc->PasteData(good));
        // Leaves the pasted figure out of the drawing but its redo step in the journal.
        ASSERT_TRUE(doc->Undo());
        CSlateBase* figure = doc->GetObjects().front();
        doc->AddToSelection(figure);
        // The paste and undo above may have set the flag; it has to be clear for the last check to
        // mean anything.
        doc->SetModifiedFlag(false);
        const auto before = Save(*doc);

        EXPECT_FALSE(doc->PasteData(block.bytes));
        EXPECT_EQ(Save(*doc), before);
        EXPECT_EQ(doc->GetSelection(), std::vector<CSlateBase*>{figure});
        EXPECT_FALSE(doc->m_journal.CanUndo());
        // Starting a new step would drop what can be redone, so a block has to be checked in full
        // before the journal is touched.
        EXPECT_TRUE(doc->m_journal.CanRedo());
        EXPECT_FALSE(doc->IsModified());
    }
}

namespace {

// The clipboard block of a drawing file: a container's clipboard record is its file
// record, so the block is the object count and the entries.
QByteArray BlockOfFile(const std::vector<std::uint8_t>& file)
{
    QByteArray block(reinterpret_cast<const char*>(file.data()) + 5, 4);
    block.append(reinterpret_cast<const char*>(file.data()) + 13, qsizetype(file.size() - 13));
    return block;
}

std::vector<std::uint8_t> WithDouble(std::vector<std::uint8_t> bytes, std::size_t at, double v)
{
    std::memcpy(bytes.data() + at, &v, 8);
    return bytes;
}

// Where the eight bytes of v lie in bytes; each value is looked for where it occurs once.
std::vector<std::size_t> OffsetsOf(const std::vector<std::uint8_t>& bytes, double v)
{
    std::uint8_t key[8];
    std::memcpy(key, &v, 8);
    std::vector<std::size_t> found;
    for (auto it = bytes.begin(); (it = std::search(it, bytes.end(), key, key + 8)) != bytes.end(); ++it)
        found.push_back(std::size_t(it - bytes.begin()));
    return found;
}

// Drawings the fixtures lack, saved, with the doubles their records hold.
struct BuiltNumbers {
    std::vector<std::uint8_t> bytes;
    std::vector<double> values;
};

BuiltNumbers Numbers(const std::function<std::vector<double>(Built&, CPgSegment*)>& make)
{
    Built b;
    auto* a = b.Add<CPgFreePoint>(0, 0);
    auto* c = b.Add<CPgFreePoint>(160, 0);
    auto* segment = b.Add<CPgSegment>(static_cast<CPgPoint*>(a), static_cast<CPgPoint*>(c));
    BuiltNumbers n;
    n.values = make(b, segment);
    b.figure->RecomputeBounds();
    n.bytes = Save(b.doc);
    return n;
}

double ParamOf(CPgPoint* p) { return static_cast<CPgPointOnLine*>(p)->GetParam(); }

// The ends of a guided line put at fractions of its guides, so that their
// parameters differ from every other number of the record.
std::vector<double> SpreadEnds(CPgGuidedLine* line)
{
    std::vector<double> params;
    double f = 0.3;
    for (CPgPoint* end : {line->GetEnd1(), line->GetEnd2()}) {
        end->SetPos(*PointAtFraction(line->GetGuide1()->GetPos(), line->GetGuide2()->GetPos(), f));
        end->UpdateParameter();
        params.push_back(ParamOf(end));
        f += 0.4;
    }
    return params;
}

} // namespace

TEST_F(FileFormat, NumbersThatAreNotFiniteAreDamage)
{
    struct Case {
        std::string what;
        std::vector<std::uint8_t> bytes;
        std::size_t at;
    };
    std::vector<Case> cases;
    // The double fields of the fixtures, by the names their lines carry.
    struct Named {
        const char* what;
        const char* fixture;
        std::vector<const char*> labels;
    };
    const Named named[] = {
        {"the plane part of every object", "one_point.fir.hex", {"drag ratio"}},
        {"the foot of an altitude on two points", "altitude.fir.hex", {"parameter t"}},
        {"the foot of a median", "median.fir.hex", {"parameter t"}},
        {"the ends of a midline", "midline.fir.hex", {"parameter t"}},
        {"the ends of a diameter, a radius and a chord", "circle_lines.fir.hex", {"angle (radians)"}},
        {"a point on an explicit circle", "far_circle_point.fir.hex", {"angle on the circle (radians)"}},
        {"the touching circle and its centre", "touching_circle.fir.hex", {"angle", "ratio 30 / 90", "direction (radians)"}},
        {"the similar triangle", "similar_triangle.fir.hex", {"scale"}},
        {"the regular polygon", "hexagon.fir.hex", {"aspect"}},
        {"the angle mark", "angle_mark.fir.hex", {"radius", "radius at the last drag"}},
        {"the right-angle mark", "perpendicular.fir.hex", {"size"}},
        {"the coordinate system", "xy_default.fir.hex", {"x units per tick", "y units per tick"}},
        {"the closed-form curves", "xy_curves.fir.hex",
         {"k", "b", "no meaning", "start", "end", "xs", "xe", "ys", "ye", "A", "F", "P", "D", "h", "p", "a", "c",
          "base a"}},
        {"the expression curves", "xy_expr.fir.hex", {"start", "end"}},
    };
    for (const Named& n : named) {
        const auto bytes = LoadHexFixture(n.fixture);
        for (const char* label : n.labels) {
            std::size_t found = 0;
            for (const FixtureField& f : LoadFixtureFields(n.fixture))
                if (f.size == 8 && f.label == label) {
                    cases.push_back({std::string(n.what) + ": " + label + " at " + std::to_string(f.offset), bytes,
                                     f.offset});
                    ++found;
                }
            EXPECT_GT(found, 0u) << n.fixture << " has no field " << label;
        }
    }
    // Built where no fixture holds the class: each double is found by its value.
    struct Made {
        const char* what;
        BuiltNumbers numbers;
    };
    const Made made[] = {
        {"a point on a segment",
         Numbers([](Built& b, CPgSegment* s) {
             return std::vector<double>{b.Add<CPgPointOnLine>(static_cast<CPgLine*>(s), 60, 0, true)->GetParam()};
         })},
        {"a midpoint",
         Numbers([](Built& b, CPgSegment* s) {
             return std::vector<double>{b.Add<CPgMidpoint>(static_cast<CPgLine*>(s))->GetParam()};
         })},
        {"the free end of an extension",
         Numbers([](Built& b, CPgSegment* s) {
             return std::vector<double>{ParamOf(b.Add<CPgExtension>(static_cast<CPgLine*>(s), 0, 0, 0)->GetEnd2())};
         })},
        {"the ends of a parallel",
         Numbers([](Built& b, CPgSegment* s) {
             auto* p = b.Add<CPgFreePoint>(70, 90);
             return SpreadEnds(b.Add<CPgParallel>(static_cast<CPgPoint*>(p), static_cast<CPgLine*>(s), 0, 0));
         })},
        {"the ends of a perpendicular from a point of its line",
         Numbers([](Built& b, CPgSegment* s) {
             auto* p = b.Add<CPgFreePoint>(40, 0);
             return SpreadEnds(b.Add<CPgPerpendicular>(static_cast<CPgPoint*>(p), static_cast<CPgLine*>(s), 0, 0));
         })},
        {"a point on a circle", [] {
             auto doc = Load(LoadHexFixture("free_circle.fir.hex"));
             CActiveDocScope active(doc.get());
             auto* figure = static_cast<CPgFigure*>(doc->GetObjects().front());
             auto* point = new CPgPointOnCircle(true, static_cast<CPgCircle*>(figure->GetChildren().front()), 190, 120);
             figure->AddChild(point);
             return BuiltNumbers{Save(*doc), {point->GetCircleAngle()}};
         }()},
    };
    for (const Made& m : made) {
        ASSERT_NE(Load(m.numbers.bytes), nullptr) << m.what;
        for (double v : m.numbers.values) {
            const auto at = OffsetsOf(m.numbers.bytes, v);
            ASSERT_EQ(at.size(), 1u) << m.what << ": " << v << " is not found once";
            cases.push_back({std::string(m.what) + ": " + std::to_string(v), m.numbers.bytes, at[0]});
        }
    }

    // A refused paste must leave this drawing exactly as it was.
    auto target = Load(LoadHexFixture("perpendicular.fir.hex"));
    ASSERT_NE(target, nullptr);
    CActiveDocScope active(target.get());
    target->SetModifiedFlag(false);
    const auto before = Save(*target);
    const std::size_t objects = target->GetObjects().size();
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The field as it is opens and pastes: nothing else refuses the bytes.
        ASSERT_NE(Load(c.bytes), nullptr);
        {
            CSlateDoc other;
            ASSERT_TRUE(other.PasteData(BlockOfFile(c.bytes)));
        }
        for (double v : bad) {
            const auto damaged = WithDouble(c.bytes, c.at, v);
            EXPECT_EQ(Load(damaged), nullptr) << v;
            EXPECT_FALSE(target->PasteData(BlockOfFile(damaged))) << v;
        }
    }
    EXPECT_EQ(Save(*target), before);
    EXPECT_EQ(target->GetObjects().size(), objects);
    EXPECT_FALSE(target->m_journal.CanUndo());
    EXPECT_FALSE(target->IsModified());

    // Opened from disk, such a file is refused with what any damaged file gets.
    QTemporaryDir dir;
    const auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        return path;
    };
    auto cut = LoadHexFixture("median.fir.hex");
    cut.resize(cut.size() - 1);
    const Case& t = cases[1];
    QString damagedError, cutError;
    CSlateDoc nan, shortened;
    EXPECT_FALSE(nan.LoadFile(write("nan.FIR", WithDouble(t.bytes, t.at, bad[0])), &damagedError));
    EXPECT_FALSE(shortened.LoadFile(write("cut.FIR", cut), &cutError));
    EXPECT_FALSE(damagedError.isEmpty());
    EXPECT_EQ(damagedError, cutError);
    EXPECT_TRUE(nan.GetObjects().empty());
}

TEST_F(FileFormat, ReservedBytesAreNotReadAsNumbers)
{
    // Written as zero and passed over when read: whatever they hold, the drawing opens.
    for (const char* name : {"xy_curves.fir.hex", "xy_expr.fir.hex"}) {
        const auto good = LoadHexFixture(name);
        std::size_t reserved = 0;
        for (const FixtureField& f : LoadFixtureFields(name))
            if (f.size == 8 && f.label == "reserved") {
                SCOPED_TRACE(std::string(name) + " at " + std::to_string(f.offset));
                const auto bytes = WithDouble(good, f.offset, std::numeric_limits<double>::quiet_NaN());
                auto doc = Load(bytes);
                ASSERT_NE(doc, nullptr);
                EXPECT_EQ(Save(*doc), good); // and written as zero again
                CSlateDoc other;
                EXPECT_TRUE(other.PasteData(BlockOfFile(bytes)));
                ++reserved;
            }
        EXPECT_GT(reserved, 0u) << name;
    }
}

TEST_F(FileFormat, APartHangsOnlyOnWhatItsOwnerIsBuiltOn)
{
    // What a part follows must be found, and be something its owner is built on (or
    // another part of the owner): the figure deletes what is built on an object by its
    // children's own parents, never their parts'.
    const char* damaged[] = {
        "foot_without_parents.fir.hex",         // the altitude's foot on points the drawing lacks
        "foot_half_resolved.fir.hex",           // on one of its points and one it lacks
        "midline_end_without_parent.fir.hex",   // a midline's end on two points it lacks, t = 1e-322
        "extension_end_on_another_line.fir.hex" // an extension's free end on a line it is not built on
    };
    for (const char* name : damaged) {
        SCOPED_TRACE(name);
        const auto bytes = LoadHexFixture(name);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(Load(bytes), nullptr);
        CSlateDoc doc;
        EXPECT_FALSE(doc.PasteData(BlockOfFile(bytes)));
        EXPECT_TRUE(doc.GetObjects().empty());
    }
    // Named as the tools make them, the same drawings open and save back as they were.
    auto extension = LoadHexFixture("extension_end_on_another_line.fir.hex");
    PutInt32(extension, extension.size() - 4, 6);
    auto altitude = LoadHexFixture("foot_without_parents.fir.hex");
    PutInt32(altitude, RecordAt(altitude, TC_SIDE_EXTENSION, 6) - 8, 2);
    PutInt32(altitude, RecordAt(altitude, TC_SIDE_EXTENSION, 6) - 4, 1);
    ASSERT_EQ(altitude, LoadHexFixture("altitude.fir.hex"));
    for (const auto& bytes : {extension, altitude}) {
        auto doc = Load(bytes);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(Save(*doc), bytes);
    }
    // A foot on another pair of the altitude's own points is odd, but harmless: it opens.
    PutInt32(altitude, RecordAt(altitude, TC_SIDE_EXTENSION, 6) - 8, 3);
    EXPECT_NE(Load(altitude), nullptr);

    // Deleting what the extension's free end hangs on deletes the extension with it.
    auto doc = Load(extension);
    ASSERT_NE(doc, nullptr);
    CActiveDocScope active(doc.get());
    auto* figure = static_cast<CPgFigure*>(doc->GetObjects().front());
    ASSERT_TRUE(doc->DeletePlaneObject(figure->FindChildOrPart(6)));
    EXPECT_EQ(figure->FindChildOrPart(7), nullptr);
    EXPECT_NE(figure->FindChildOrPart(3), nullptr);
}

TEST_F(FileFormat, PasteUndoAndRedoGiveEveryDrawingBackExactly)
{
    for (const std::string& name : AllFixtureNames()) {
        auto doc = Load(LoadHexFixture(name.c_str()));
        if (!doc || doc->GetObjects().empty())
            continue;
        SCOPED_TRACE(name);
        CActiveDocScope active(doc.get());
        const auto before = Save(*doc);
        ASSERT_TRUE(doc->PasteData(CopyAll(*doc)));
        const std::string pasted = Canon(*doc);
        const auto pastedBytes = Save(*doc);
        ASSERT_TRUE(doc->Undo());
        EXPECT_EQ(Save(*doc), before);
        ASSERT_TRUE(doc->Redo());
        EXPECT_EQ(Canon(*doc), pasted);
        EXPECT_EQ(Save(*doc), pastedBytes);
        // And the pasted drawing opens again as it stands.
        auto again = Load(pastedBytes);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(Save(*again), pastedBytes);
    }
}

TEST_F(FileFormat, WhatIsBuiltOnAPartComesAfterItsOwnerToo)
{
    // The segment (10) from the perpendicular's foot (8), with the perpendicular
    // renumbered 11: its foot comes before the segment, the perpendicular itself
    // after it. Dependents are found in one pass by identifier, so deleting the
    // perpendicular's point would have kept the segment on a foot that was gone.
    auto bytes = LoadHexFixture("foot_segment.fir.hex");
    PutInt32(bytes, RecordAt(bytes, TC_PERPENDICULAR, 5) + 4, 11);
    EXPECT_EQ(Load(bytes), nullptr);
    // A clipboard block is numbered afresh in its order, which keeps parents first:
    // it pastes, and comes back exactly through undo and redo.
    auto doc = Load(LoadHexFixture("one_point.fir.hex"));
    ASSERT_NE(doc, nullptr);
    CActiveDocScope active(doc.get());
    ASSERT_TRUE(doc->PasteData(BlockOfFile(bytes)));
    const std::string pasted = Canon(*doc);
    ASSERT_TRUE(doc->Undo());
    ASSERT_TRUE(doc->Redo());
    EXPECT_EQ(Canon(*doc), pasted);
    auto* figure = static_cast<CPgFigure*>(doc->GetObjects().back());
    CPgObject* point = nullptr;
    for (CPgObject* c : figure->GetChildren())
        if (c->GetTypeCode() == TC_PERPENDICULAR)
            point = static_cast<CPgPerpendicular*>(c)->GetParentPoint();
    ASSERT_NE(point, nullptr);
    // Deleting the point takes the perpendicular and the segment on its foot along.
    ASSERT_TRUE(doc->DeletePlaneObject(point));
    std::vector<int> types;
    for (const CPgObject* c : figure->GetChildren())
        types.push_back(c->GetTypeCode());
    EXPECT_EQ(types, (std::vector<int>{TC_FREE_POINT, TC_FREE_POINT, TC_SEGMENT, TC_FREE_POINT}));
}

TEST_F(FileFormat, PasteNeedsIdentifiersLeft)
{
    // The segment's figure takes four identifiers: a figure, two points, a segment.
    struct Case {
        int counter;
        bool pasted;
    };
    // The counter may end at MAX_ID but not beyond it. From MAX_ID - 4 the four numbers lead
    // exactly there; from MAX_ID - 3 they would end one past it, so nothing is pasted.
    const Case cases[] = {{CSlateDoc::MAX_ID - 4, true}, {CSlateDoc::MAX_ID - 3, false}, {INT_MAX - 100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        auto doc = Load(LoadHexFixture("segment.fir.hex"));
        ASSERT_NE(doc, nullptr);
        const QByteArray block = CopyAll(*doc);
        // Changed after copying, so the block itself holds ordinary small numbers.
        doc->m_nNextId = c.counter;
        EXPECT_EQ(doc->PasteData(block), c.pasted);
        EXPECT_EQ(doc->GetObjects().size(), c.pasted ? 2u : 1u);
        // A refused paste must give back no half-used range: the counter stays where it was.
        EXPECT_EQ(doc->m_nNextId, c.pasted ? CSlateDoc::MAX_ID : c.counter);
        // Whatever was pasted can be opened again.
        if (c.counter <= CSlateDoc::MAX_ID) {
            EXPECT_NE(Load(Save(*doc)), nullptr);
        }
    }
}

TEST_F(FileFormat, ClaimedCountsAndLengthsAllocateNothingBig)
{
    if (!HeapPeak::Available())
        GTEST_SKIP() << "needs the address sanitizer's allocation hooks";
    const auto one = LoadHexFixture("one_point.fir.hex");
    const auto with = [](std::vector<std::uint8_t> b, std::size_t offset, std::int32_t v) {
        std::memcpy(b.data() + offset, &v, 4);
        return b;
    };
    // A point record with an absurd child count in front of it (one_point's figure).
    const std::vector<std::pair<std::vector<std::uint8_t>, const char*>> files = {
        {with(one, 5, 0x7FFFFFFF), "object count 2^31 - 1"},
        {with(one, 13 + 4 + 24, 0x7FFFFFFF), "child count 2^31 - 1"},
        {with(one, 13 + 4 + 24, 0x40000000), "child count 2^30"},
    };
    for (const auto& [bytes, what] : files) {
        SCOPED_TRACE(what);
        CSlateDoc doc;
        // Starts as true so that the check below fails if the reader never ran.
        bool loaded = true;
        // The file and archive are made inside the measured call, so their own buffers count
        // towards the limit too.
        const long long grown = HeapPeak::Of([&] {
            CMemFile f(bytes);
            CArchive ar(f, CArchive::load);
            loaded = doc.Serialize(ar);
        });
        EXPECT_FALSE(loaded);
        // Reserving one 8-byte pointer for each claimed child would take 8 GiB even for 2^30 of
        // them, against a limit of 8 KiB.
        EXPECT_LT(grown, 8 * 1024) << "a " << bytes.size() << "-byte file";
    }

    // A string that claims 2^30 bytes and a clipboard block that claims 2^31 - 1
    // figures of 2^31 - 1 children each.
    std::vector<std::uint8_t> string = {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x40, 'a', 'b', 'c'};
    // The length is written in steps: FF and then FF FF announce a longer form, and 00 00 00 40 is
    // 2^30 in little-endian order. Three characters follow. The starting text differs from the
    // empty result expected of a failed read.
    std::string read = "unread";
    const long long stringGrown = HeapPeak::Of([&] {
        CMemFile f(string);
        CArchive ar(f, CArchive::load);
        read = ar.ReadStringBytes();
        EXPECT_TRUE(ar.Failed());
    });
    EXPECT_EQ(read, "");
    EXPECT_LT(stringGrown, 1024);

    auto doc = Load(one);
    ASSERT_NE(doc, nullptr);
    // Holds 96 bytes: block count, figure code, base record, child count and 60 bytes of zeros for
    // children to be read from.
    QByteArray block(4 + 4 + 24 + 4 + 60, '\0');
    const std::int32_t fields[] = {0x7FFFFFFF, TC_FIGURE};
    std::memcpy(block.data(), fields, 8);
    const std::int32_t children = 0x7FFFFFFF;
    std::memcpy(block.data() + 4 + 4 + 24, &children, 4);
    bool pasted = true;
    const long long pasteGrown = HeapPeak::Of([&] { pasted = doc->PasteData(block); });
    EXPECT_FALSE(pasted);
    EXPECT_LT(pasteGrown, 8 * 1024);
    // With a believable block count the reader can get as far as the child count at offset 32,
    // which still claims 2^31 - 1.
    const std::int32_t oneFigure = 1;
    std::memcpy(block.data(), &oneFigure, 4);
    const long long childGrown = HeapPeak::Of([&] { pasted = doc->PasteData(block); });
    EXPECT_FALSE(pasted);
    EXPECT_LT(childGrown, 8 * 1024);
}

TEST_F(FileFormat, StoredTextComesBackExactly)
{
    // A leading U+FEFF is text, not a marker to drop.
    for (const QString& text : {QStringLiteral("\uFEFF"), QStringLiteral("\uFEFFA"), QStringLiteral("A\uFEFF"),
                                QStringLiteral("A\u00e9\u4f60")}) {
        CMemFile f;
        // The temporary archive ends with this statement, before the file is rewound and read
        // through a second one.
        CArchive(f, CArchive::store).WriteString(text);
        f.Seek(0);
        CArchive ar(f, CArchive::load);
        EXPECT_EQ(ar.ReadString(), text);
        // Equal text is not enough: the archive must also not have run into the end of the data.
        EXPECT_FALSE(ar.Failed());
    }
}

