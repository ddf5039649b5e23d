/*
 * Backs two attribute pages whose controls are read and set as strings by control id: one for a
 * curve, one for an arrowhead. The curve page keeps edits in itself until Write passes all three
 * to the curve in one call, while the arrowhead page stores each accepted edit through its
 * pointers straight away. Each remembers its starting values, and OnCancel writes those back. Text
 * that a field refuses stays in that field and is reported by Validate.
 */
#include "analytic/XyAttrPages.h"

#include "analytic/XyCurve.h"

namespace {

// Both pages have a colour and two fields in hundredths: the text of one of them,
// and the first field's refusal, else the second's.
QString ControlText(int id, int colorId, int color, int firstId, const CHundredthsEdit& first, int secondId,
                    const CHundredthsEdit& second)
{
    // The ids arrive as parameters, not constants, so a switch could not use them as labels.
    if (id == colorId)
        return QString::number(color);
    if (id == firstId)
        return first.Text();
    if (id == secondId)
        return second.Text();
    return {};
}

QString FirstRefusal(const CHundredthsEdit& first, const CHundredthsEdit& second)
{
    const QString r = first.Refusal();
    return r.isEmpty() ? second.Refusal() : r;
}

} // namespace

// Members initialize in declaration order, which puts the saved values before m_width and
// m_rotation, so both fields can start from them.
CXyAttrDlg::CXyAttrDlg(CXyCurve* curve)
    : m_pCurve(curve), m_crColor(curve ? int(curve->GetColor()) : 0), m_nSavedColor(m_crColor),
      m_nSavedWidth(curve ? curve->GetPenWidth() : 30), m_nSavedRotation(curve ? curve->GetRotation() : 0),
      m_width(CHundredthsEdit::Length, m_nSavedWidth), m_rotation(CHundredthsEdit::Turn, m_nSavedRotation)
{
}

CXyAttrDlg::CXyAttrDlg() : CXyAttrDlg(nullptr) {}

// Renews the saved values along with the fields but leaves m_pCurve alone; without a curve, Write
// and OnCancel do nothing.
void CXyAttrDlg::StartFrom(const CXyCurve& curve)
{
    m_crColor = m_nSavedColor = int(curve.GetColor());
    m_nSavedWidth = curve.GetPenWidth();
    m_nSavedRotation = curve.GetRotation();
    m_width.SetValue(m_nSavedWidth);
    m_rotation.SetValue(m_nSavedRotation);
}

bool CXyAttrDlg::SetControl(int id, const QString& value)
{
    switch (id) {
    case IDC_COLOR: return ParseColorValue(value, m_crColor);
    // True means only that the id is known, even if the text is refused.
    case IDC_WIDTH: m_width.SetText(value); return true;
    case IDC_ROTATION: m_rotation.SetText(value); return true;
    default: return false;
    }
}

QString CXyAttrDlg::GetControl(int id) const
{
    return ControlText(id, IDC_COLOR, m_crColor, IDC_WIDTH, m_width, IDC_ROTATION, m_rotation);
}

QString CXyAttrDlg::Validate() const { return FirstRefusal(m_width, m_rotation); }

void CXyAttrDlg::Write()
{
    if (m_pCurve)
        m_pCurve->SetAttributes(COLORREF(m_crColor), m_width.Value(), m_rotation.Value());
}

void CXyAttrDlg::OnCancel()
{
    if (m_pCurve)
        m_pCurve->SetAttributes(COLORREF(m_nSavedColor), m_nSavedWidth, m_nSavedRotation);
}

// The pointers are read here and written later, so they must be non-null and outlive the page.
CXyArrowAttrDlg::CXyArrowAttrDlg(int* pColor, int* pAngle, int* pLength)
    : m_pColor(pColor), m_pAngle(pAngle), m_pLength(pLength), m_nSavedColor(*pColor), m_nSavedAngle(*pAngle),
      m_nSavedLength(*pLength), m_length(CHundredthsEdit::Length, *pLength),
      m_angle(CHundredthsEdit::Magnitude, *pAngle)
{
}

bool CXyArrowAttrDlg::SetControl(int id, const QString& value)
{
    switch (id) {
    case IDC_COLOR: return ParseColorValue(value, *m_pColor);
    case IDC_LENGTH:
        // After refused text the target keeps its last accepted value.
        if (m_length.SetText(value))
            *m_pLength = m_length.Value();
        return true;
    case IDC_ANGLE:
        if (m_angle.SetText(value))
            *m_pAngle = m_angle.Value();
        return true;
    default: return false;
    }
}

QString CXyArrowAttrDlg::GetControl(int id) const
{
    return ControlText(id, IDC_COLOR, *m_pColor, IDC_LENGTH, m_length, IDC_ANGLE, m_angle);
}

QString CXyArrowAttrDlg::Validate() const { return FirstRefusal(m_length, m_angle); }

void CXyArrowAttrDlg::OnCancel()
{
    *m_pColor = m_nSavedColor;
    *m_pAngle = m_nSavedAngle;
    *m_pLength = m_nSavedLength;
}
