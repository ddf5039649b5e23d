/*
 * Keeps the table of plane classes and finds them by type code, and their tools by command. The
 * table is filled once, family by family, on the first call of Get, and is read-only afterwards,
 * so the pointers handed out stay valid. The input helpers at the end give tools typed access to
 * the objects they were given.
 */
#include "plane/base/PlaneRegistry.h"

#include "plane/lines/Lines.h"
#include "plane/points/Points.h"

#include <QtGlobal>

#include <algorithm>

const CPlaneRegistry& CPlaneRegistry::Get()
{
    static const CPlaneRegistry registry = [] {
        CPlaneRegistry r;
        // One line a family.
        RegisterPointClasses(r);
        RegisterLineClasses(r);
        RegisterMarkClasses(r);
        RegisterTriangleClasses(r);
        RegisterShapeClasses(r);
        RegisterCircleClasses(r);
        RegisterCircleAndTriangleLines(r);
        return r;
    }();
    return registry;
}

void CPlaneRegistry::Register(CPlaneClass c)
{
    // A code or a command registered twice is a programming error.
    Q_ASSERT(!FindClass(c.typeCode));
    // Each tool must carry exactly one of the four callbacks, as the figure chooses its way of
    // creation by which one is set.
    for ([[maybe_unused]] const CPlaneTool& t : c.tools)
        Q_ASSERT(!FindTool(t.command) && (!!t.press + !!t.click + !!t.build + !!t.clickMade) == 1);
    const int slot = c.typeCode - kFirstCode;
    Q_ASSERT(slot >= 0 && slot < 0x8000);
    if (std::size_t(slot) >= m_byCode.size())
        m_byCode.resize(std::size_t(slot) + 1, 0);
    m_classes.push_back(std::move(c));
    // Stores the position plus one, so that 0 can mean a free slot: the first class registered
    // gets 1 and is found at m_classes[0]. Slots below 0x8000 and unique codes keep the number
    // within 16 bits.
    m_byCode[std::size_t(slot)] = std::uint16_t(m_classes.size());
}

const CPlaneClass* CPlaneRegistry::FindClass(int typeCode) const
{
    const unsigned slot = unsigned(typeCode) - unsigned(kFirstCode); // codes below wrap far out
    if (slot >= m_byCode.size() || m_byCode[slot] == 0)
        return nullptr;
    return &m_classes[m_byCode[slot] - 1u];
}

const CPlaneTool* CPlaneRegistry::FindTool(int command) const
{
    for (const CPlaneClass& c : m_classes)
        for (const CPlaneTool& t : c.tools)
            if (t.command == command)
                return &t;
    return nullptr;
}

// Gives null both for an index past the end and for an object of another family, so a tool can
// test its input once.
CPgPoint* InputPoint(const std::vector<CSlateBase*>& in, std::size_t i)
{
    return i < in.size() && CPgObject::IsOfFamily(in[i], FAMILY_POINT) ? static_cast<CPgPoint*>(in[i]) : nullptr;
}

CPgLine* InputLine(const std::vector<CSlateBase*>& in, std::size_t i)
{
    return i < in.size() && CPgObject::IsOfFamily(in[i], FAMILY_LINE) ? static_cast<CPgLine*>(in[i]) : nullptr;
}
