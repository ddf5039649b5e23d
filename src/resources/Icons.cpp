#include "resources/Icons.h"

#include <QtGlobal>

#include <algorithm>
#include <array>

// The icons live in a static library: their resource block must be pulled in by name.
static void LoadIconResources()
{
    static const bool loaded = [] {
        Q_INIT_RESOURCE(figura);
        return true;
    }();
    (void)loaded;
}

namespace {

// Command ids that have an icon in figura.qrc (sorted ascending).
constexpr std::array kIconIds{
    32773, 32774, 32775, 32776, 32781, 32785, 32787, 32789,
    32790, 32792, 32793, 32795, 32796, 32798, 32799, 32800,
    32801, 32807, 32810, 32811, 32812, 32815, 32816, 32817,
    32819, 32822, 32824, 32826, 32827, 32828, 32832, 32833,
    32835, 32836, 32838, 32840, 32841, 32842, 32845, 32849,
    32850, 32855, 32857, 32858, 32860, 32861, 32863, 32864,
    32879, 32880, 32881, 32918, 32920, 57600, 57601, 57603,
    57607, 57634, 57635, 57637, 57643, 57644,
};

constexpr bool IsSorted()
{
    for (std::size_t i = 1; i < kIconIds.size(); ++i) {
        if (kIconIds[i - 1] >= kIconIds[i]) {
            return false;
        }
    }
    return true;
}
static_assert(IsSorted(), "kIconIds must be sorted and unique");

} // namespace

QString IconPath(int commandId)
{
    LoadIconResources();
    if (!std::binary_search(kIconIds.begin(), kIconIds.end(), commandId)) {
        return {};
    }
    return QStringLiteral(":/icons/%1.svg").arg(commandId);
}

QString AppIconPath()
{
    LoadIconResources();
    return QStringLiteral(":/icons/app.svg");
}
