#include "attributes/LineAttr.h"

#include "platform/Archive.h"

#include <iterator>

LineAttr g_defaultLineAttr = STARTUP_LINE_ATTR;

namespace {

struct StyleName {
    int nStringId;
    const char* text;
};

// Indexed by style.
constexpr StyleName kStyleNames[LINE_STYLE_COUNT] = {
    {IDS_LINESTYLE_NULL, "Null"},
    {IDS_LINESTYLE_SOLID, "Solid"},
    {IDS_LINESTYLE_DASH, "Dash"},
    {IDS_LINESTYLE_DOT, "Dot"},
    {IDS_LINESTYLE_DASH_DOT, "Dash Dot"},
    {IDS_LINESTYLE_DOUBLE_DOT_DASH, "Double Dot Dash"},
    {IDS_LINESTYLE_THREE_DOT_DASH, "Three Dot Dash"},
    {IDS_LINESTYLE_DASH_DASH, "Dash Dash"},
    {IDS_LINESTYLE_DASH_DASH_DOT, "Dash Dash Dot"},
    {IDS_LINESTYLE_DASH_DOT_DASH, "Dash Dot Dash"},
    {IDS_LINESTYLE_DASH_DOUBLE_DOT_DASH, "Dash Double Dot Dash"},
    {IDS_LINESTYLE_DASH_THREE_DOT_DASH, "Dash Three Dot Dash"},
};

} // namespace

void LineAttr::Write(CArchive& ar) const
{
    ar.WriteInt32(nStyle);
    ar.WriteInt32(nWidth);
    ar.WriteInt32(std::int32_t(crColor));
    ar.WriteInt32(bRoundEnds);
}

void LineAttr::Read(CArchive& ar)
{
    nStyle = ar.ReadInt32();
    nWidth = ar.ReadInt32();
    crColor = COLORREF(ar.ReadInt32());
    bRoundEnds = ar.ReadInt32();
}

int LineStyleStringId(int nStyle)
{
    if (nStyle < 0 || nStyle >= LINE_STYLE_COUNT)
        nStyle = LS_DASH_THREE_DOT_DASH;
    return kStyleNames[nStyle].nStringId;
}

QString LineStyleString(int nStringId)
{
    for (const StyleName& s : kStyleNames) {
        if (s.nStringId == nStringId)
            return QString::fromLatin1(s.text);
    }
    return {};
}

QString LineStyleName(int nStyle) { return LineStyleString(LineStyleStringId(nStyle)); }
