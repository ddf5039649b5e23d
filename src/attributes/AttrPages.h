#pragma once
// The attribute pages: line attributes (160), point radii and colour (162) and one
// rotation angle (164). Window pages show their controls, scripted answers set them
// by their control identifiers; both hosts give the pages the same leave, OK and
// Cancel steps.
//
// A live page writes into its caller's storage when it is left and on OK, and puts
// back what it was given on Cancel; a page-owned page keeps its values for the
// caller to read after OK.

#include "attributes/LineAttr.h"
#include "platform/DialogHost.h"

// Reads the decimal number at the start of an edit field's text ("0.20mm" -> 0.2);
// text without a number reads as 0.
double ParseLeadingNumber(const QString& text);
// A stored hundredths value as an edit field shows it: "0.20mm", "45.00Degree".
QString FormatHundredths(int value, const QString& unit);

enum PageDialogId { IDD_CURVE_ATTR = 159, IDD_LINE_ATTR = 160, IDD_ARROW_ATTR = 161, IDD_POINT_ATTR = 162, IDD_ROTATE = 164 };

// An edit field of hundredths. Lengths keep the absolute value, turns are brought
// into 0..35999 with their sign kept, the arrow's angle keeps the absolute value
// unturned. Entries are rounded to the nearest hundredth; one whose hundredths do
// not fit the stored int32 is kept as typed and refused when the sheet is confirmed.
class CHundredthsEdit {
public:
    enum Kind { Length, Turn, Magnitude };
    CHundredthsEdit(Kind kind, int value) : m_kind(kind), m_nValue(value) {}

    // Takes typed text; false when its number does not fit the field.
    bool SetText(const QString& text);
    // The formatted stored value, or the refused text as typed.
    QString Text() const;
    // The range message while a refused text stands; empty otherwise.
    QString Refusal() const;
    int Value() const { return m_nValue; }
    void SetValue(int v) { m_nValue = v; m_refused.clear(); }

    // The stored hundredths of a typed number (no range check).
    static double Hundredths(Kind kind, double v);

private:
    Kind m_kind;
    int m_nValue;
    QString m_refused;
};

// A colour as control values take it: decimal or 0x-prefixed 0x00BBGGRR.
bool ParseColorValue(const QString& text, int& out);

// Line attributes and, optionally, a fill colour (dialog 160). The style list
// (1083) lists styles 1..11 and then 0 ("Null"); a style outside 0..11 leaves it
// without a selection, and then neither leaving the page nor OK writes anything.
class CLineAttrDlg : public CPageData {
public:
    enum {
        IDC_STYLE = 1083, IDC_WIDTH = 1084, IDC_COLOR = 1085, IDC_SQUARE_ENDS = 1086, IDC_COLOR_SWATCH = 1087,
        IDC_FILL_SWATCH = 1088, IDC_FILL_COLOR = 1089, IDC_FILL_LABEL = 1091, IDC_NO_FILL = 1092,
    };
    // Live on a record and a fill word (pFill is used only with bHasFill).
    CLineAttrDlg(LineAttr* pAttr, int captionId, bool bHasFill, int* pFill);
    // Page-owned: solid, 0.30 mm, black, flat ends, no fill.
    CLineAttrDlg(int captionId, bool bHasFill);

    // Starts a page-owned page from an object's values (several objects edited at
    // once start from the first one's).
    void StartFrom(const LineAttr& attr, int fill);

    int GetDialogId() const override { return IDD_LINE_ATTR; }
    QString GetTitle() const override;
    bool SetControl(int id, const QString& value) override;
    QString GetControl(int id) const override;
    std::vector<QString> GetChoices(int id) const override;
    QString Validate() const override;
    bool IsControlEnabled(int id) const override;
    void OnKillActive() override;
    void OnOK() override;
    void OnCancel() override;

    // -1 when "No Fill" is checked, else the fill colour.
    int FillResult() const { return m_bNoFill ? NO_FILL : m_crFill; }
    // The selected style, or -1 for none.
    int StyleSelection() const { return m_nStyleSel; }

    // The styles in list order: 1..11, then 0.
    static int StyleAt(int index) { return index < LINE_STYLE_COUNT - 1 ? index + 1 : LS_NULL; }

    LineAttr* m_pAttr;
    LineAttr m_attr;
    LineAttr m_savedAttr;
    bool m_bSquareEnds;
    bool m_bHasFill;
    int* m_pFill;
    int m_crFill;
    int m_nSavedFill;
    bool m_bNoFill;
    int m_nCaptionId;

private:
    // Leaving the page and OK: the selected style into the record, then the live
    // targets.
    void Write();
    int m_nStyleSel;
    CHundredthsEdit m_width;
};

// Point radii and colour (dialog 162), page-owned; Cancel puts the values it was
// given back.
class CPgPointAttrDlg : public CPageData {
public:
    enum { IDC_DISPLAY_RADIUS = 1093, IDC_PRINT_RADIUS = 1094, IDC_COLOR = 1085, IDC_COLOR_SWATCH = 1096 };
    CPgPointAttrDlg(int displayRadius, int printRadius, int color, int captionId);
    int GetDialogId() const override { return IDD_POINT_ATTR; }
    QString GetTitle() const override;
    bool SetControl(int id, const QString& value) override;
    QString GetControl(int id) const override;
    QString Validate() const override;
    void OnCancel() override;

    int DisplayRadius() const { return m_display.Value(); }
    int PrintRadius() const { return m_print.Value(); }

    int m_crColor;
    int m_nSavedDisplay, m_nSavedPrint, m_nSavedColor;
    int m_nCaptionId;

private:
    CHundredthsEdit m_display;
    CHundredthsEdit m_print;
};

// One rotation angle (dialog 164), page-owned.
class CPgRotateDlg : public CPageData {
public:
    enum { IDC_ANGLE = 1097 };
    explicit CPgRotateDlg(int angle) : m_angle(CHundredthsEdit::Turn, angle) {}
    int GetDialogId() const override { return IDD_ROTATE; }
    QString GetTitle() const override;
    bool SetControl(int id, const QString& value) override;
    QString GetControl(int id) const override;
    QString Validate() const override { return m_angle.Refusal(); }

    int Angle() const { return m_angle.Value(); }
    void SetAngle(int a) { m_angle.SetValue(a); }

private:
    CHundredthsEdit m_angle;
};

// The command "Line Attribute...": the default line attributes on the "Line" sheet.
// True on OK; objects made before keep theirs.
bool EditDefaultLineAttr();
