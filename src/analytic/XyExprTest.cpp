// The Test routine the expression pages run before a curve takes an expression: it
// compiles, then evaluates 1000 values across the page's range, and says what it found
// in the words the results box shows.
#include "analytic/XyExprCurves.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Number(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%0.15g", v);
    return buf;
}

// The error text as a sentence: capital first letter (the texts are ASCII).
std::string Sentence(std::string text)
{
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = char(text[0] - 'a' + 'A');
    return text;
}

// Where the error at pos of the text without spaces lies in the text as typed,
// counted from 1.
std::size_t TypedPosition(std::string_view typed, std::size_t pos)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (typed[i] == ' ')
            continue;
        if (kept == pos)
            return i + 1;
        ++kept;
    }
    return typed.size() + 1;
}

// What the results box echoes of a text: all of any text the compiler could take;
// of a longer one (a megabyte pasted in) as much, then "...": a line of a megabyte
// takes the results box minutes to lay out. Cut between characters.
std::string Echo(std::string_view text)
{
    std::size_t n = std::size_t(ee::kMaxTextLength);
    if (text.size() <= n)
        return std::string(text);
    while (n > 0 && (std::uint8_t(text[n]) & 0xC0) == 0x80)
        --n;
    return std::string(text.substr(0, n)) + "...";
}

// One expression: prefix names it on the parametric page ("x(t) "), of its
// evaluation error (" of x ").
bool TestOne(std::string_view text, const char* variable, double& start, double& end, const char* prefix,
             const char* of, std::string& results, std::string& reason)
{
    const std::string clean = RemoveSpaces(text);
    std::vector<std::uint8_t> block;
    ee::CompileError error;
    if (ee::Compile(clean, variable, block, &error) != ee::kOk) {
        results = std::string(prefix) + "Error!\r\ny = " + Echo(clean) + "\r\n";
        if (error.pos < 0)
            results += "Maybe unpaired parenthesis.";
        else {
            // From the character the position falls in (a text cut at the compiler's
            // limit may be cut inside one).
            std::size_t from = std::min(std::size_t(error.pos), clean.size());
            while (from < clean.size() && (std::uint8_t(clean[from]) & 0xC0) == 0x80)
                ++from;
            results += "Error from here:   " + Echo(std::string_view(clean).substr(from));
        }
        reason = Sentence(error.text);
        if (error.pos >= 0)
            reason += " (character " + std::to_string(TypedPosition(text, std::size_t(error.pos))) + ")";
        reason += ".";
        return false;
    }
    if (start > end)
        std::swap(start, end);
    // A thousandth of each end: the difference of two huge ends stays a number.
    const double step = end * 0.001 - start * 0.001;
    for (int i = 0; i < 1000; ++i) {
        const double value = start + i * step;
        if (value > end)
            break;
        double result = 0;
        if (const int e = ee::Evaluate(block.data(), value, &result); e != ee::kEvalOk) {
            results = std::string("Error during calculation") + of + ": " + ee::EvalErrorText(e)
                + ".\r\nResult may be wrong: " + Number(result) + "\r\nWrong variable:  " + Number(value);
            reason = Sentence(ee::EvalErrorText(e)) + " at " + variable + " = " + Number(value) + ".";
            return false;
        }
    }
    return true;
}

} // namespace

bool XyTestExpression(std::string_view text, const char* variable, double& start, double& end, std::string& results,
                      std::string* reason)
{
    results.clear();
    std::string why;
    const bool passed = TestOne(text, variable, start, end, "", "", results, why);
    if (reason)
        *reason = why;
    if (passed)
        results = "Ok!  It is passed.";
    return passed;
}

bool XyTestParametric(std::string_view textX, std::string_view textY, double& start, double& end, std::string& results,
                      std::string* reason)
{
    results.clear();
    std::string why;
    bool passed = TestOne(textX, "t", start, end, "x(t) ", " of x ", results, why);
    if (!passed) {
        if (reason)
            *reason = "x(t): " + why;
        return false;
    }
    results = "Ok!  x(t) is passed.";
    std::string second;
    passed = TestOne(textY, "t", start, end, "y(t) ", " of y ", second, why);
    results += "\r\n" + (passed ? std::string("Ok!  y(t) is passed.") : second);
    if (reason)
        *reason = passed ? std::string() : "y(t): " + why;
    return passed;
}
