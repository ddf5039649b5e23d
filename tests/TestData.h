/*
 * Turns hex text with comments into bytes, and maps a byte position back to the text line it came
 * from. The byte loader parses tokens, while the field and difference code reads the same file
 * again and only counts tokens per line. Offsets agree because both cut a line at its first "#"
 * and split the rest on spaces, so a change to one split must be made in the others.
 */
#pragma once
// Fixtures in tests/data: hex text, one field a line, "#" starts a comment.

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

inline std::vector<std::uint8_t> ParseHex(const QString& text)
{
    std::vector<std::uint8_t> bytes;
    for (const QString& line : text.split('\n')) {
        const QString data = line.section('#', 0, 0);
        // A token that is not hex still adds one byte, 0, so later offsets do not shift; a larger
        // value keeps its low eight bits, so 1FF gives FF.
        for (const QString& tok : data.split(' ', Qt::SkipEmptyParts))
            bytes.push_back(std::uint8_t(tok.toUInt(nullptr, 16)));
    }
    return bytes;
}

inline std::vector<std::uint8_t> LoadHexFixture(const char* name)
{
    QFile f(QStringLiteral(FIGURA_TEST_DATA "/") + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return ParseHex(QString::fromUtf8(f.readAll()));
}

// Compares bytes and, on a difference, names the first differing offset with the
// fixture field that holds it.
inline std::string DescribeByteDifference(const std::vector<std::uint8_t>& actual, const char* fixture)
{
    const auto expected = LoadHexFixture(fixture);
    std::size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i])
        ++i;
    // An empty result means equal; a mere prefix goes on, with i at the shorter length.
    if (i == actual.size() && i == expected.size())
        return {};
    QFile f(QStringLiteral(FIGURA_TEST_DATA "/") + QString::fromLatin1(fixture));
    QString field;
    if (f.open(QIODevice::ReadOnly)) {
        std::size_t offset = 0;
        for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
            const std::size_t n = std::size_t(line.section('#', 0, 0).split(' ', Qt::SkipEmptyParts).size());
            // With offset 4 and n 2, bytes 4 and 5 match here and byte 6 falls to a later line.
            // When the written bytes run past the fixture, no line matches and the field stays
            // empty.
            if (n && i < offset + n) {
                field = line;
                break;
            }
            offset += n;
        }
    }
    std::string msg = "first difference at byte " + std::to_string(i) + " of " + std::to_string(expected.size())
        + " (written " + std::to_string(actual.size()) + "): ";
    // Values print in decimal, so 1F in the fixture shows as 31.
    msg += i < actual.size() ? std::to_string(actual[i]) : std::string("end");
    msg += " instead of ";
    msg += i < expected.size() ? std::to_string(expected[i]) : std::string("end");
    return msg + " in field: " + field.toStdString();
}

// One field of a fixture: where its bytes start, how many there are and the comment
// that names it.
struct FixtureField {
    std::size_t offset = 0;
    std::size_t size = 0;
    std::string label;
};

inline std::vector<FixtureField> LoadFixtureFields(const char* name)
{
    QFile f(QStringLiteral(FIGURA_TEST_DATA "/") + QString::fromLatin1(name));
    std::vector<FixtureField> fields;
    if (!f.open(QIODevice::ReadOnly))
        return fields;
    std::size_t offset = 0;
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
        const std::size_t n = std::size_t(line.section('#', 0, 0).split(' ', Qt::SkipEmptyParts).size());
        if (n == 0)
            continue;
        // The label keeps any further "#" and is empty when the line has none.
        fields.push_back({offset, n, line.section('#', 1).trimmed().toStdString()});
        offset += n;
    }
    return fields;
}

// Every fixture in tests/data, by file name.
inline std::vector<std::string> AllFixtureNames()
{
    std::vector<std::string> names;
    for (const QString& name : QDir(QStringLiteral(FIGURA_TEST_DATA)).entryList({QStringLiteral("*.fir.hex")}))
        names.push_back(name.toStdString());
    return names;
}
