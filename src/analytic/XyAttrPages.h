#pragma once
// The curve attribute page (dialog 159: colour, width, rotation of a curve) and the
// arrowhead page of the coordinate system (dialog 161).

#include "attributes/AttrPages.h"

class CXyCurve;

class CXyAttrDlg : public CPageData {
public:
    enum { IDC_WIDTH = 1076, IDC_ROTATION = 1077, IDC_COLOR = 1078, IDC_COLOR_SWATCH = 1079 };
    // Live on a curve: written into it when the page is left and on OK, put back
    // on Cancel.
    explicit CXyAttrDlg(CXyCurve* curve);
    // Page-owned: black, 0.30 mm, not turned.
    CXyAttrDlg();
    // Starts a page-owned page from a curve's values (several curves edited at once
    // start from the first one's).
    void StartFrom(const CXyCurve& curve);

    int GetDialogId() const override { return IDD_CURVE_ATTR; }
    QString GetTitle() const override { return QStringLiteral("Attribute"); }
    bool SetControl(int id, const QString& value) override;
    QString GetControl(int id) const override;
    QString Validate() const override;
    void OnKillActive() override { Write(); }
    void OnOK() override { Write(); }
    void OnCancel() override;

    int Width() const { return m_width.Value(); }
    int Rotation() const { return m_rotation.Value(); }

    CXyCurve* m_pCurve;
    int m_crColor;
    int m_nSavedColor, m_nSavedWidth, m_nSavedRotation;

private:
    void Write();
    CHundredthsEdit m_width;
    CHundredthsEdit m_rotation;
};

// The arrowheads of a coordinate system: every change goes through the pointers at
// once, Cancel puts the three values back.
class CXyArrowAttrDlg : public CPageData {
public:
    enum { IDC_COLOR = 1078, IDC_LENGTH = 1088, IDC_ANGLE = 1089, IDC_COLOR_SWATCH = 1090 };
    CXyArrowAttrDlg(int* pColor, int* pAngle, int* pLength);

    int GetDialogId() const override { return IDD_ARROW_ATTR; }
    QString GetTitle() const override { return QStringLiteral("Arrow Attribute"); }
    bool SetControl(int id, const QString& value) override;
    QString GetControl(int id) const override;
    QString Validate() const override;
    void OnCancel() override;

    int* m_pColor;
    int* m_pAngle;
    int* m_pLength;
    int m_nSavedColor, m_nSavedAngle, m_nSavedLength;

private:
    CHundredthsEdit m_length;
    CHundredthsEdit m_angle;
};
