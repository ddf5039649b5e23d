#pragma once
// The plane class registry. Every class of object that lives in a plane figure
// registers once: its type code, the empty object a file or journal record is read
// into, and the commands that make it, each with the function that makes it. The
// figure's factory, the tool commands, the first press of the drawing tools and the
// command table's "is it built" all read from here, so a new class is one file pair
// (or one section of a family file) plus its registration line.

#include <cstddef>
#include <cstdint>
#include <vector>

class CPgObject;
class CSlateBase;

// What a construction command made: the first object (selected), a second one that
// is selected too (the other extension of a pair), and objects made alongside that
// stay unselected (the perpendicular's right-angle mark; the altitude's mark and,
// in extra2, its side extension).
struct CToolMade {
    CPgObject* first = nullptr;
    CPgObject* second = nullptr;
    CPgObject* extra = nullptr;
    CPgObject* extra2 = nullptr;
};

// One command that makes objects of a class. Exactly one of the makers is set:
// - press: a drawing tool; the object the first press starts, which then follows
//   the drag and is placed on release;
// - click: a construction that waits for its click on its input; null when the
//   click misses (the tool is then given up);
// - clickMade: the same for a construction that makes more than one object (the
//   altitude with its mark and side extension); first is null on a miss;
// - build: a construction from the tool inputs, a point taken first when a point
//   and another object are the inputs; first is null when the inputs do not fit.
struct CPlaneTool {
    int command = 0;
    CPgObject* (*press)(int x, int y) = nullptr;
    CPgObject* (*click)(const std::vector<CSlateBase*>& in, int x, int y) = nullptr;
    CToolMade (*build)(const std::vector<CSlateBase*>& in) = nullptr;
    // A drawing tool's object made beside the drawn one when it is placed (the right
    // triangles' right-angle mark); unselected. Optional.
    CPgObject* (*companion)(CPgObject* drawn) = nullptr;
    // The click construction making several objects (see above); last, so the
    // registrations of the other makers keep their order.
    CToolMade (*clickMade)(const std::vector<CSlateBase*>& in, int x, int y) = nullptr;
};

struct CPlaneClass {
    int typeCode = 0;
    // An empty object for a record to be read into (files, clipboard, journal).
    CPgObject* (*create)() = nullptr;
    std::vector<CPlaneTool> tools;
};

class CPlaneRegistry {
public:
    // Every registered class, built on first use.
    static const CPlaneRegistry& Get();

    const CPlaneClass* FindClass(int typeCode) const;
    const CPlaneTool* FindTool(int command) const;
    const std::vector<CPlaneClass>& Classes() const { return m_classes; }

    void Register(CPlaneClass c);

    // The empty-object maker every class registers with.
    template <class T>
    static CPgObject* Create()
    {
        return new T();
    }

private:
    std::vector<CPlaneClass> m_classes;
    // Index into m_classes + 1 by type code - kFirstCode (0: none): a drawing of
    // 100,000 objects looks a class up for each of them.
    static constexpr int kFirstCode = 1000;
    std::vector<std::uint16_t> m_byCode;
};

// The registration function of each family (one section each in the family files).
void RegisterPointClasses(CPlaneRegistry& r);
void RegisterLineClasses(CPlaneRegistry& r);
void RegisterMarkClasses(CPlaneRegistry& r);
void RegisterTriangleClasses(CPlaneRegistry& r);
void RegisterShapeClasses(CPlaneRegistry& r);
void RegisterCircleClasses(CPlaneRegistry& r);
void RegisterCircleAndTriangleLines(CPlaneRegistry& r);

// Tool inputs of a family, or null: what the makers take their parents from.
class CPgPoint;
class CPgLine;
class CPgCircle;
CPgPoint* InputPoint(const std::vector<CSlateBase*>& in, std::size_t i);
CPgLine* InputLine(const std::vector<CSlateBase*>& in, std::size_t i);
CPgCircle* InputCircle(const std::vector<CSlateBase*>& in, std::size_t i);
