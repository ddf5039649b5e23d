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
    // Stores the page's values in the system (value x 100, truncated).
    void Apply(CXyCoordSystem& system) const;

    float m_fScaleX, m_fScaleY, m_fScaleHeight, m_fOffsetX, m_fOffsetY, m_fRotate;
    double m_dUnitsX, m_dUnitsY;
    int m_bDrawScale, m_bDrawXAxis, m_bDrawYAxis;
};

// One creating page of a curve sheet: numeric fields by control, the "PI as angle
// unit" box and the form radio group where the page has them; an expression page
// adds its expression texts, the Test routine and its results box (1070).
class CXyCurvePage : public CPageData {
public:
    struct Field {
        int control;
        double value;
        bool angle; // converted when the PI box changes
    };
    CXyCurvePage(int dialogId, QString caption, std::vector<Field> fields);

    int GetDialogId() const override { return m_nDialogId; }
    QString GetTitle() const override { return m_caption; }
    bool SetControl(int id, const QString& value) override;
    QString GetControl(int id) const override;

    double Get(int control) const;
    void Set(int control, double value);
    // A new curve of the page's kind with the page's values (no identifier yet).
    CXyCurve* MakeCurve() const;

    // Expression pages (152, 153, 156, 157, 158).
    bool IsExpressionPage() const { return !m_texts.empty(); }
    // The Test routine on the page's fields: the range comes back ordered and the
    // results text is set; true when the expression passed.
    bool RunTest();
    // What OK says of an expression that does not pass, as the page's message.
    QString Validate() const override;
    QString RefusalMessage() const;

    struct Text {
        int control;
        std::string value; // as typed, UTF-8
    };
    std::vector<Text> m_texts;
    std::string m_strResults;

    int m_nDialogId;
    QString m_caption;
    std::vector<Field> m_fields;
    int m_nPi = -1;       // -1: no PI box; else 0 or 1
    int m_nRadio = -1;    // -1: no radio group; else the choice (0 or 1)
    int m_nRadioFirst = 0; // control of the first choice; the second follows it
    double m_dMin = -1e308, m_dMax = 1e308; // the range each field accepts
};

// The pages of the sheet of a Curve-menu command, in order; empty for none.
std::vector<std::unique_ptr<CXyCurvePage>> MakeCurvePages(int command);
int CurveSheetTitle(int command);
