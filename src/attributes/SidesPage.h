#pragma once
// The side count page of the regular-polygon sheet (dialog 133): edit 1000 holds
// the number of sides, checked against its range when the sheet is confirmed.

#include "platform/DialogHost.h"

enum { IDD_POLYGON_SIDES = 133, IDC_POLYGON_SIDES = 1000 };

class CPgSidesDlg : public CPageData {
public:
    CPgSidesDlg(int sides, int minSides, int maxSides);

    int GetDialogId() const override { return IDD_POLYGON_SIDES; }
    QString GetTitle() const override;
    // The edit takes any text, as typing does; Validate judges it.
    bool SetControl(int id, const QString& value) override;
    QString GetControl(int id) const override;
    QString Validate() const override;

    // The number in the edit; meaningful once Validate accepted it.
    int GetSides() const;

private:
    QString m_text;
    int m_nMin;
    int m_nMax;
};
