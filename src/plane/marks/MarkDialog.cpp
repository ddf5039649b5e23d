/*
 * Holds the values of a text mark's settings while they are edited, as strings and flags addressed
 * by control id, and turns them back into a settings record. The constructor fills the state from
 * a record, SetControl changes one value at a time and refuses bad ones, and Validate checks the
 * size, which SetControl stores unread. Font and angle go straight into the copied record m_s,
 * while the texts, the size and the two boxes wait in their own members until Apply merges them.
 * RunMarkDialog ties the steps together and touches the caller's record only after IDOK.
 */
#include "plane/marks/MarkDialog.h"

#include "attributes/AttrPages.h"
#include "plane/marks/TextMark.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxText = 80;
constexpr int kMaxScript = 16;

// Counts code points, not UTF-16 units, so a character stored as a surrogate pair uses up one
// place of the limit, not two.
int Characters(const QString& s) { return int(s.toUcs4().size()); }

// Any text other than "1" or "0" returns false and leaves out untouched, so the flag behind a box
// keeps its value.
bool ParseBox(const QString& v, bool& out)
{
    const QString t = v.trimmed();
    if (t == QLatin1String("1"))
        out = true;
    else if (t == QLatin1String("0"))
        out = false;
    else
        return false;
    return true;
}

} // namespace

const std::vector<CPgMarkDlg::Size>& CPgMarkDlg::Sizes()
{
    static const std::vector<Size> kSizes = {{"8", 8},   {"9", 9},   {"10", 10}, {"10.5", 10.5}, {"11", 11}, {"12", 12},
                                             {"14", 14}, {"16", 16}, {"18", 18}, {"20", 20},     {"22", 22}, {"24", 24},
                                             {"26", 26}, {"28", 28}, {"36", 36}, {"48", 48},     {"72", 72}};
    return kSizes;
}

int CPgMarkDlg::HeightOfSizeText(const QString& text)
{
    const QString t = text.trimmed();
    for (const Size& s : Sizes())
        if (t == QLatin1String(s.name))
            return PointsToHeight(s.points);
    bool ok = false;
    const double points = t.toDouble(&ok);
    if (!ok || !std::isfinite(points) || points <= 0)
        return -1;
    return PointsToHeight(points);
}

std::vector<QString> CPgMarkDlg::FontFamilies()
{
    std::vector<QString> out;
    // QFontDatabase needs a running GUI application. Without one the list is empty, and SetControl
    // then accepts only the face the record already has.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return out;
    for (const QString& f : QFontDatabase::families())
        if (!f.startsWith(u'@') && QFontDatabase::isScalable(f))
            out.push_back(f);
    std::sort(out.begin(), out.end());
    // unique drops only neighbouring duplicates, so it has to follow the sort.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

CPgMarkDlg::CPgMarkDlg(const MarkSettings& settings)
    : m_s(settings), m_text(settings.Text()), m_sup(settings.Superscript()), m_sub(settings.Subscript()),
      m_bItalic(settings.IsItalic()), m_bBold(settings.IsBold())
{
    // The heights are compared after conversion, not the point numbers. A height that matches no
    // listed size leaves m_size empty, which Apply takes as "keep the height".
    for (const Size& s : Sizes())
        if (PointsToHeight(s.points) == settings.Height())
            m_size = QLatin1String(s.name);
}

QString CPgMarkDlg::GetTitle() const { return QStringLiteral("Mark"); }

bool CPgMarkDlg::SetControl(int id, const QString& value)
{
    switch (id) {
    case IDC_MARK_TEXT:
        if (Characters(value) > kMaxText)
            return false;
        m_text = value;
        return true;
    case IDC_MARK_SUPERSCRIPT:
    case IDC_MARK_SUBSCRIPT:
        if (Characters(value) > kMaxScript)
            return false;
        (id == IDC_MARK_SUPERSCRIPT ? m_sup : m_sub) = value;
        return true;
    case IDC_MARK_SIZE: m_size = value; return true;
    case IDC_MARK_ANGLE: {
        // The angle is kept in whole tenths of a degree, cut off and not rounded: 12.37 gives
        // 123.7 and is stored as 123. The range test comes before the cast because a double that
        // does not fit an int has no defined result.
        const double tenths = std::trunc(ParseLeadingNumber(value) * 10.0);
        if (!std::isfinite(tenths) || std::fabs(tenths) > 2e9)
            return false;
        m_s.SetEscapement(int(tenths));
        return true;
    }
    case IDC_MARK_ITALIC: return ParseBox(value, m_bItalic);
    case IDC_MARK_BOLD: return ParseBox(value, m_bBold);
    case IDC_MARK_FONT: {
        const QString face = value.trimmed();
        if (face.isEmpty())
            return false;
        // A family of this screen, or the record's own face left as it is.
        const auto families = FontFamilies();
        if (face != m_s.Face() && std::find(families.begin(), families.end(), face) == families.end())
            return false;
        m_s.SetFace(face);
        return true;
    }
    default: return false;
    }
}

QString CPgMarkDlg::GetControl(int id) const
{
    switch (id) {
    case IDC_MARK_TEXT: return m_text;
    case IDC_MARK_SUPERSCRIPT: return m_sup;
    case IDC_MARK_SUBSCRIPT: return m_sub;
    case IDC_MARK_SIZE: return m_size;
    case IDC_MARK_ANGLE: return QString::asprintf("%5.2lfD", double(m_s.Escapement() / 10));
    case IDC_MARK_ITALIC: return m_bItalic ? QStringLiteral("1") : QStringLiteral("0");
    case IDC_MARK_BOLD: return m_bBold ? QStringLiteral("1") : QStringLiteral("0");
    case IDC_MARK_FONT: return m_s.Face();
    default: return {};
    }
}

std::vector<QString> CPgMarkDlg::GetChoices(int id) const
{
    std::vector<QString> out;
    if (id == IDC_MARK_SIZE)
        for (const Size& s : Sizes())
            out.push_back(QLatin1String(s.name));
    else if (id == IDC_MARK_FONT)
        out = FontFamilies();
    return out;
}

QString CPgMarkDlg::Validate() const
{
    // An empty size is valid because Apply then leaves the height alone.
    if (m_size.trimmed().isEmpty())
        return {};
    const int h = HeightOfSizeText(m_size);
    if (h < MarkSettings::MIN_HEIGHT || h > MarkSettings::MAX_HEIGHT)
        return QStringLiteral("Please choose a size from the list or enter a size in points between 0.03 and 2834.");
    return {};
}

void CPgMarkDlg::Apply(MarkSettings& settings) const
{
    // The position belongs to the caller's record, so it is saved before the whole record is
    // overwritten with the edited copy and put back afterwards.
    const std::int32_t x = settings.nX;
    const std::int32_t y = settings.nY;
    settings = m_s;
    settings.nX = x;
    settings.nY = y;
    settings.SetText(m_text);
    settings.SetSuperscript(m_sup);
    settings.SetSubscript(m_sub);
    // Expects a size that Validate has accepted, since HeightOfSizeText answers -1 for a text it
    // cannot read.
    if (!m_size.trimmed().isEmpty())
        settings.SetHeight(HeightOfSizeText(m_size));
    settings.SetWidth(0);
    settings.SetItalic(m_bItalic);
    settings.SetBold(m_bBold);
}

bool RunMarkDialog(MarkSettings& settings)
{
    CPgMarkDlg dlg(settings);
    CSheetData sheet{dlg.GetTitle(), {&dlg}, 0};
    if (GetDialogHost().RunSheet(sheet) != IDOK)
        return false;
    dlg.Apply(settings);
    return true;
}
