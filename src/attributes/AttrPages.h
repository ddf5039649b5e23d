#pragma once
// The fields the attribute pages edit, bound by the window pages and set by
// scripted answers through their control identifiers.

#include "attributes/LineAttr.h"
#include "platform/DialogHost.h"

// Reads the decimal number at the start of an edit field's text ("0.20mm" -> 0.2);
// text without a number reads as 0.
double ParseLeadingNumber(const QString& text);
// A stored hundredths value as an edit field shows it: "0.20mm", "45.00Degree".
QString FormatHundredths(int value, const QString& unit);

enum PageDialogId { IDD_CURVE_ATTR = 159, IDD_LINE_ATTR = 160, IDD_ARROW_ATTR = 161, IDD_POINT_ATTR = 162, IDD_ROTATE = 164 };

// Line attributes and, optionally, a fill colour (dialog 160). Live pages write into
// the caller's record on OK; Cancel leaves it as it was.
class CLineAttrPage : public CPageData {
public:
    // Live on a record and fill word (pFill may be null: no fill group).
    CLineAttrPage(LineAttr* pAttr, int captionId, bool bHasFill, int* pFill);
    // Page-owned: solid, 0.30 mm, black, flat ends, no fill.
    CLineAttrPage(int captionId, bool bHasFill);

    int GetDialogId() const override { return IDD_LINE_ATTR; }
    QString GetTitle() const override;
    bool SetControl(int id, const QString& value) override;
    QString GetControl(int id) const override;

    // Writes the page's values into the bound record (on OK).
    void Apply();
    int FillResult() const { return m_bNoFill ? -1 : m_crFill; }

    LineAttr* m_pAttr;
    LineAttr m_attr;
    bool m_bSquareEnds;
    bool m_bHasFill;
    int* m_pFill;
    int m_crFill;
    bool m_bNoFill;
    int m_nCaptionId;
};

// Point radii and colour (dialog 162), page-owned.
class CPointAttrPage : public CPageData {
public:
    CPointAttrPage(int displayRadius, int printRadius, int color, int captionId);
    int GetDialogId() const override { return IDD_POINT_ATTR; }
    QString GetTitle() const override;
    bool SetControl(int id, const QString& value) override;
    QString GetControl(int id) const override;

    int m_nDisplayRadius;
    int m_nPrintRadius;
    int m_crColor;
    int m_nCaptionId;
};

// One rotation angle (dialog 164), page-owned.
class CRotatePage : public CPageData {
public:
    explicit CRotatePage(int angle) : m_nAngle(angle) {}
    int GetDialogId() const override { return IDD_ROTATE; }
    QString GetTitle() const override;
    bool SetControl(int id, const QString& value) override;
    QString GetControl(int id) const override;

    int m_nAngle;
};
