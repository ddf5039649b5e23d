#pragma once
// The Mark dialog (249): the texts, font, size, slant, weight and angle of a text
// mark. It edits a copy of a settings record; Apply writes the copy back on OK.

#include "core/MarkSettings.h"
#include "platform/DialogHost.h"

enum {
    IDD_MARK = 249,
    IDC_MARK_FONT = 1119,
    IDC_MARK_TEXT = 1120,
    IDC_MARK_ANGLE = 1121,
    IDC_MARK_SUBSCRIPT = 1122,
    IDC_MARK_SIZE = 1123,
    IDC_MARK_SUPERSCRIPT = 1124,
    IDC_MARK_ITALIC = 1158,
    IDC_MARK_BOLD = 1159,
};

class CPgMarkDlg : public CPageData {
public:
    explicit CPgMarkDlg(const MarkSettings& settings);

    int GetDialogId() const override { return IDD_MARK; }
    QString GetTitle() const override;
    bool SetControl(int id, const QString& value) override;
    QString GetControl(int id) const override;
    std::vector<QString> GetChoices(int id) const override;
    QString Validate() const override;

    // Texts, font record, width 0, italic and weight from the boxes.
    void Apply(MarkSettings& settings) const;

    // The size list: each name with its own height in hundredths of a millimetre.
    struct Size {
        const char* name;
        double points;
    };
    static const std::vector<Size>& Sizes();
    // The height a size text gives: a listed name, or a number of points; -1 when
    // it gives none.
    static int HeightOfSizeText(const QString& text);
    // The scalable font families of the screen, sorted, vertical variants left out.
    static std::vector<QString> FontFamilies();

private:
    MarkSettings m_s;
    QString m_text, m_sup, m_sub;
    QString m_size; // empty: the height stays as it is
    bool m_bItalic;
    bool m_bBold;
};
