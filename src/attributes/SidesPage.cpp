/*
 * Holds the side count as typed text, parsing it only when Validate or GetSides is called.
 */
#include "attributes/SidesPage.h"

CPgSidesDlg::CPgSidesDlg(int sides, int minSides, int maxSides)
    : m_text(QString::number(sides)), m_nMin(minSides), m_nMax(maxSides)
{
}

QString CPgSidesDlg::GetTitle() const { return QStringLiteral("Number of side"); }

bool CPgSidesDlg::SetControl(int id, const QString& value)
{
    if (id != IDC_POLYGON_SIDES)
        return false;
    m_text = value;
    return true;
}

QString CPgSidesDlg::GetControl(int id) const { return id == IDC_POLYGON_SIDES ? m_text : QString(); }

QString CPgSidesDlg::Validate() const
{
    bool ok = false;
    // Spaces around the number are accepted; empty text, "5.5" or an int overflow clears ok.
    const int n = m_text.trimmed().toInt(&ok);
    if (!ok)
        return QStringLiteral("Please enter an integer.");
    if (n < m_nMin || n > m_nMax)
        return QStringLiteral("Please enter an integer between %1 and %2.").arg(m_nMin).arg(m_nMax);
    return {};
}

// Parses as Validate does but without its range check; unparsable text gives 0.
int CPgSidesDlg::GetSides() const { return m_text.trimmed().toInt(); }
