/*
 * Saves and loads line attributes as raw 32-bit words and maps a style number to its display name.
 */
#include "attributes/LineAttr.h"

#include "platform/Archive.h"
#include "resources/Strings.h"

LineAttr g_defaultLineAttr = STARTUP_LINE_ATTR;

namespace {

// Indexed by style.
constexpr int kStyleStringIds[LINE_STYLE_COUNT] = {
    IDS_LINESTYLE_NULL, IDS_LINESTYLE_SOLID, IDS_LINESTYLE_DASH, IDS_LINESTYLE_DOT,
    IDS_LINESTYLE_DASH_DOT, IDS_LINESTYLE_DOUBLE_DOT_DASH, IDS_LINESTYLE_THREE_DOT_DASH,
    IDS_LINESTYLE_DASH_DASH, IDS_LINESTYLE_DASH_DASH_DOT, IDS_LINESTYLE_DASH_DOT_DASH,
    IDS_LINESTYLE_DASH_DOUBLE_DOT_DASH, IDS_LINESTYLE_DASH_THREE_DOT_DASH,
};

} // namespace

void LineAttr::Write(CArchive& ar) const
{
    // Read takes the words back in this same order, with no tag or version between them, so
    // reordering fields breaks existing records.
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
    // Read stores any style unchecked, so the index is bounded here: -1 and 12 both become 11.
    if (nStyle < 0 || nStyle >= LINE_STYLE_COUNT)
        nStyle = LS_DASH_THREE_DOT_DASH;
    return kStyleStringIds[nStyle];
}

QString LineStyleName(int nStyle) { return LoadString(LineStyleStringId(nStyle)); }
