#pragma once
// The settings of a text mark: its anchor, the font record and the three texts. The
// same 180 bytes sit in the document's defaults for the next mark, inside every mark,
// and in files, clipboard blocks and journal records. The font record is kept byte
// for byte: the program reads height, escapement, weight, italic and face from it and
// leaves every other byte as it found it.

#include <QString>

#include <array>
#include <cstdint>

class CArchive;

struct MarkSettings {
    static constexpr int RECORD_SIZE = 180;
    static constexpr int FONT_SIZE = 60;
    static constexpr int FACE_OFFSET = 28; // inside the font record
    static constexpr int FACE_SIZE = 32;
    static constexpr int TEXT_SIZE = 80;
    static constexpr int SCRIPT_SIZE = 16;
    // Heights a record may carry, in hundredths of a millimetre.
    static constexpr int MIN_HEIGHT = 1;
    static constexpr int MAX_HEIGHT = 100000;

    std::int32_t nX = 0;
    std::int32_t nY = 0;
    std::array<std::uint8_t, FONT_SIZE> font{};
    std::array<std::uint8_t, TEXT_SIZE> text{};
    std::array<std::uint8_t, SCRIPT_SIZE> sup{};
    std::array<std::uint8_t, SCRIPT_SIZE> sub{};

    // Height 370 (3.70 mm), face "Times New Roman", text "A", no scripts.
    static MarkSettings Defaults();

    int Height() const { return FontInt(0); }
    void SetHeight(int h) { SetFontInt(0, h); }
    // Tenths of a degree, counter-clockwise; the orientation word follows it.
    int Escapement() const { return FontInt(8); }
    void SetEscapement(int e);
    bool IsBold() const { return FontInt(16) == 700; }
    void SetBold(bool b) { SetFontInt(16, b ? 700 : 0); }
    bool IsItalic() const { return font[20] != 0; }
    void SetItalic(bool b) { font[20] = b ? 1 : 0; }
    void SetWidth(int w) { SetFontInt(4, w); }

    QString Face() const;
    QString Text() const { return DecodeField(text.data(), TEXT_SIZE); }
    QString Superscript() const { return DecodeField(sup.data(), SCRIPT_SIZE); }
    QString Subscript() const { return DecodeField(sub.data(), SCRIPT_SIZE); }
    // Stored as UTF-8, cut at a character boundary so a terminator always fits.
    void SetFace(const QString& s);
    void SetText(const QString& s) { EncodeField(s, text.data(), TEXT_SIZE); }
    void SetSuperscript(const QString& s) { EncodeField(s, sup.data(), SCRIPT_SIZE); }
    void SetSubscript(const QString& s) { EncodeField(s, sub.data(), SCRIPT_SIZE); }

    // The 180 bytes; reading marks the archive damaged for a height out of range.
    void Write(CArchive& ar) const;
    void Read(CArchive& ar);

    // A field's text up to its first zero byte or its end, never beyond: UTF-8 when
    // valid, else the legacy code page of stored strings.
    static QString DecodeField(const std::uint8_t* p, int width);
    // At most width - 1 bytes of UTF-8, whole characters only, zero-filled after.
    static void EncodeField(const QString& s, std::uint8_t* p, int width);

    friend bool operator==(const MarkSettings&, const MarkSettings&) = default;

private:
    int FontInt(int off) const;
    void SetFontInt(int off, int v);
};

// The size list of the Mark dialog: point sizes by name, each with its own height
// in hundredths of a millimetre (a point is 2540/72 of them, rounded).
int PointsToHeight(double points);
double HeightToPoints(int height);
