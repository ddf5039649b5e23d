#pragma once
// The fields of the coordinate page and of the curve pages, addressed by their
// control identifiers, and the curve each creating page makes.

#include "attributes/AttrPages.h"
#include "platform/DialogHost.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

class CXyCoordSystem;
class CXyCurve;

// The coordinate page (dialog 136): millimetres and degrees as single precision.
class CXyCoordPage : public CPageData {
public:
    explicit CXyCoordPage(const CXyCoordSystem& system);
    int GetDialogId() const override { return 136; }
    QString GetTitle() const override { return QStringLiteral("Coordinate"); }
    bool SetControl(int id, const QString& value) override;
    QString GetControl(int id) const override;
    // Lengths typed negative turn positive at once; lengths and the angle are shown
    // with their unit when left.
    bool OnControlChanged(int id, const QString& text, bool bLeft) override;
    // Stores the page's values in the system (value x 100, truncated).
    void Apply(CXyCoordSystem& system) const;

    float m_fScaleX, m_fScaleY, m_fScaleHeight, m_fOffsetX, m_fOffsetY, m_fRotate;
    double m_dUnitsX, m_dUnitsY;
    int m_bDrawScale, m_bDrawXAxis, m_bDrawYAxis;
};

// One page of a curve sheet: numeric fields by control, the "PI as angle unit" box and
// the form radio group where the page has them; an expression page adds its
// expression texts, the Test and Preview buttons (1068, 1072), the function list
// (1074) and its results box (1070). A page made for a coordinate system shows its
// curve in that system while it is the page in front (an expression page once its
// Preview passed), until the page goes.
class CXyCurvePage : public CPageData {
public:
    struct Field {
        int control;
        double value;
        bool angle; // converted when the PI box changes
    };
    CXyCurvePage(int dialogId, QString caption, std::vector<Field> fields);
    ~CXyCurvePage() override;
    CXyCurvePage(const CXyCurvePage&) = delete;
    CXyCurvePage& operator=(const CXyCurvePage&) = delete;

    int GetDialogId() const override { return m_nDialogId; }
    QString GetTitle() const override { return m_caption; }
    bool SetControl(int id, const QString& value) override;
    QString GetControl(int id) const override;
    std::vector<QString> GetChoices(int id) const override;
    bool PressButton(int id) override;
    bool IsControlEnabled(int id) const override;
    void OnActivate() override;
    // Numbers are taken as typed (the number the text starts with) and the curve
    // shown follows; the PI box and the radios act at once. An expression page
    // waits for its buttons.
    bool OnControlChanged(int id, const QString& text, bool bLeft) override;

    double Get(int control) const;
    void Set(int control, double value);
    // A new curve of the page's kind with the page's values (no identifier yet).
    CXyCurve* MakeCurve() const;
    // The page's values into a curve of its kind, or the curve's into the page.
    void Exchange(CXyCurve& curve, bool bToCurve);

    // Expression pages (152, 153, 156, 157, 158).
    bool IsExpressionPage() const { return !m_texts.empty(); }
    // The Test routine on the page's fields: the range comes back ordered and the
    // results text is set; true when the expression passed.
    bool RunTest();
    // What OK says of an expression that does not pass, as the page's message.
    QString Validate() const override;
    // The refusal: the expression (its first 60 characters, then "...") and, on a
    // line of its own, why the Test refused it.
    QString RefusalMessage() const;

    // Where the page shows its curve, and the curve it edits (null when creating).
    void SetCoordSystem(CXyCoordSystem* system, const CXyCurve* edited = nullptr);
    // The curve shown in the system now, or null.
    const CXyCurve* GetPreview() const { return m_preview.get(); }
    void HidePreview();

    struct Text {
        int control;
        std::string value; // as typed, UTF-8
    };
    std::vector<Text> m_texts;
    std::string m_strResults;
    bool m_bValid = false; // the expression passed its last Test

    int m_nDialogId;
    QString m_caption;
    std::vector<Field> m_fields;
    int m_nPi = -1;       // -1: no PI box; else 0 or 1
    int m_nRadio = -1;    // -1: no radio group; else the choice (0 or 1)
    int m_nRadioFirst = 0; // control of the first choice; the second follows it
    double m_dMin = -1e308, m_dMax = 1e308; // the range each field accepts

private:
    bool Test(double& start, double& end, std::string& results, std::string* reason = nullptr) const;
    void UpdatePreview();

    CXyCoordSystem* m_pSystem = nullptr;
    const CXyCurve* m_pEdited = nullptr;
    std::unique_ptr<CXyCurve> m_preview;
    bool m_bPreviewing = false; // the page is in front (or its Preview was pressed)
};

// The pages of the sheet of a Curve-menu command, in order, made for creating in
// system (which may be null); empty for none.
std::vector<std::unique_ptr<CXyCurvePage>> MakeCurvePages(int command, CXyCoordSystem* system = nullptr);
int CurveSheetTitle(int command);
// The Curve-menu command whose sheet makes curves like this one, and its page.
int CurveCommandOf(const CXyCurve& curve, int& page);
// The page for editing a curve, filled from it; null for a curve no page edits.
std::unique_ptr<CXyCurvePage> MakeEditPage(const CXyCurve& curve, CXyCoordSystem* system);
// The entries of an expression page's function list, in order.
const std::vector<QString>& FunctionListEntries();
