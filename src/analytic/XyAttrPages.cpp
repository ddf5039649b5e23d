/*
 * Holds the values behind two attribute pages: text comes in by control id, the edit fields turn
 * it into numbers, and Validate returns the first refusal. The curve page keeps its edits in its
 * own members until Write hands all three to the curve together, while the arrow page passes each
 * accepted value through its pointers at once. Both copy the starting values, and OnCancel puts
 * that copy back.
 */
#include "analytic/XyAttrPages.h"

#include "analytic/XyCurve.h"

// Without a curve the page starts at colour 0, width 30 and rotation 0. The saved values are
// initialized before the edit fields, which read them; this relies on the declaration order in the
// class.
CXyAttrDlg::CXyAttrDlg(CXyCurve* curve)
    : m_pCurve(curve), m_crColor(curve ? int(curve->GetColor()) : 0), m_nSavedColor(m_crColor),
      m_nSavedWidth(curve ? curve->GetPenWidth() : 30), m_nSavedRotation(curve ? curve->GetRotation() : 0),
      m_width(CHundredthsEdit::Length, m_nSavedWidth), m_rotation(CHundredthsEdit::Turn, m_nSavedRotation)
{
}

CXyAttrDlg::CXyAttrDlg() : CXyAttrDlg(nullptr) {}

// Moves the saved values along with the shown ones and leaves m_pCurve as it is.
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
    // Returns true for refused text too: the id is known, and Validate reports the refusal.
    case IDC_WIDTH: m_width.SetText(value); return true;
    case IDC_ROTATION: m_rotation.SetText(value); return true;
    default: return false;
    }
}

QString CXyAttrDlg::GetControl(int id) const
{
    switch (id) {
    case IDC_COLOR: return QString::number(m_crColor);
    case IDC_WIDTH: return m_width.Text();
    case IDC_ROTATION: return m_rotation.Text();
    default: return {};
    }
}

QString CXyAttrDlg::Validate() const
{
    const QString r = m_width.Refusal();
    return r.isEmpty() ? m_rotation.Refusal() : r;
}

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

// The three pointers are read here, so they must not be null, and they must stay valid as long as
// the page is used.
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
        // Refused text leaves the last accepted length behind the pointer.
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
    switch (id) {
    case IDC_COLOR: return QString::number(*m_pColor);
    case IDC_LENGTH: return m_length.Text();
    case IDC_ANGLE: return m_angle.Text();
    default: return {};
    }
}

QString CXyArrowAttrDlg::Validate() const
{
    const QString r = m_length.Refusal();
    return r.isEmpty() ? m_angle.Refusal() : r;
}

void CXyArrowAttrDlg::OnCancel()
{
    *m_pColor = m_nSavedColor;
    *m_pAngle = m_nSavedAngle;
    *m_pLength = m_nSavedLength;
}
