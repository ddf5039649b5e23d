// The compiler: text -> tree (constants folded as it is built) -> code for the
// accumulator machine of ExprCode.h. Recursion is bounded by the nesting limit; chains
// of operators at one level (a+b+c+..., a*b*c*...) are walked in loops.
#include "expr/Expr.h"
#include "expr/ExprCode.h"

#include <charconv>
#include <cstring>

namespace ee {

using namespace code;

namespace {

enum Kind : std::uint8_t { N_CONST, N_VAR, N_FN, N_BIN };

// Nodes link by index into Parser::nodes, so the links stay valid when the vector grows. A
// function uses a and leaves b at -1, a constant or the variable leaves both at -1, and value
// matters only for a constant. pos is the index in the text that an error about this node reports.
struct Node {
    Kind kind;
    int op = 0; // Fn or Bin
    int a = -1, b = -1;
    double value = 0;
    int pos = 0;
};

// text points at a string literal, so a Failure can be copied freely; Report turns it into a
// std::string for the caller.
struct Failure {
    int result;
    int pos;
    const char* text;
};

struct FnName {
    const char* name;
    // Fn and Bin both start at 0, so the two-argument functions are moved below zero: B_POW is 4
    // and stored as -5, and ParseCall gets it back as -1 - (-5) = 4.
    int fn;    // Fn, or -1 - Bin for the functions of two arguments
};

constexpr FnName kFunctions[] = {
    {"sin", F_SIN}, {"cos", F_COS}, {"tan", F_TAN}, {"cot", F_COT}, {"sinh", F_SINH}, {"cosh", F_COSH},
    {"tanh", F_TANH}, {"asin", F_ASIN}, {"acos", F_ACOS}, {"atan", F_ATAN}, {"arcsin", F_ASIN},
    {"arccos", F_ACOS}, {"arctan", F_ATAN}, {"exp", F_EXP}, {"ln", F_LN}, {"log10", F_LOG10}, {"lg", F_LOG10},
    {"sqrt", F_SQRT}, {"abs", F_ABS}, {"sign", F_SIGN}, {"floor", F_FLOOR}, {"ceil", F_CEIL},
    {"pow", -1 - B_POW}, {"min", -1 - B_MIN}, {"max", -1 - B_MAX},
};

// Plain ASCII ranges, independent of the locale; a byte of a multibyte character is neither letter
// nor digit and ends a name.
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Recursive descent with one method per precedence level. Each Parse method returns a node index,
// or -1 after *m_fail was filled, and callers pass the -1 straight up. m_depth is not wound back
// after a failure, so a Parser serves for one text.
class Parser {
public:
    Parser(std::string_view text, std::string_view var) : m_text(text), m_var(var) {}

    // The root node, or a failure.
    bool Run(int& root, Failure& fail)
    {
        m_fail = &fail;
        root = ParseSum();
        if (root < 0)
            return false;
        // ParseSum stops quietly at the first character that cannot continue the sum, so leftover
        // text has to be refused here. There is no implied multiplication: "2x" stops at index 1
        // with "operator expected".
        SkipBlanks();
        if (m_pos < m_text.size())
            return Fail(m_text[m_pos] == ')' ? "unexpected ')'" : "operator expected");
        return true;
    }

    std::vector<Node> nodes;

private:
    std::string_view m_text;
    std::string_view m_var;
    std::size_t m_pos = 0;
    int m_depth = 0;
    Failure* m_fail = nullptr;

    bool Fail(const char* text, int result = kSyntax)
    {
        *m_fail = {result, int(m_pos), text};
        return false;
    }
    int FailNode(const char* text, int result = kSyntax)
    {
        Fail(text, result);
        return -1;
    }

    void SkipBlanks()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
            ++m_pos;
    }
    // Moves m_pos past blanks first, so afterwards m_pos is the index of the returned character;
    // callers rely on this for error positions and for stepping over an operator. '\0' stands for
    // the end of the text, which is why Compile refuses texts containing that character.
    char Peek()
    {
        SkipBlanks();
        return m_pos < m_text.size() ? m_text[m_pos] : '\0';
    }

    bool Enter()
    {
        // Counts before testing, so 100 levels pass and the 101st fails. This bounds the
        // recursion, as parentheses, calls and exponents all come through here.
        if (++m_depth > kMaxNesting)
            return Fail("nested too deeply", kTooComplex);
        return true;
    }

    // A part one level deeper, counted against the nesting limit; -1 on failure.
    int ParseNested(int (Parser::*parse)())
    {
        if (!Enter())
            return -1;
        const int n = (this->*parse)();
        --m_depth;
        return n;
    }

    int Add(Node n)
    {
        nodes.push_back(n);
        return int(nodes.size()) - 1;
    }

    // Folds when every operand is a constant and the result is a finite number;
    // otherwise the error is left for the evaluation to report.
    int MakeFn(int fn, int a, int pos)
    {
        if (nodes[a].kind == N_CONST) {
            double r;
            // The operand has no parent yet, so its node can be overwritten with the result.
            // sqrt(-1) or exp(1000) fails this test and stays a function node.
            if (ApplyFn(fn, nodes[a].value, r) == 0 && std::isfinite(r)) {
                nodes[a].value = r;
                return a;
            }
        }
        return Add({N_FN, fn, a, -1, 0, pos});
    }
    int MakeBin(int bin, int a, int b, int pos)
    {
        // Folding sees only the two direct operands. 1+2+x becomes 3+x because 1+2 is built first,
        // while x+1+2 is (x+1)+2 and keeps both additions.
        if (nodes[a].kind == N_CONST && nodes[b].kind == N_CONST) {
            double r;
            if (ApplyBin(bin, nodes[a].value, nodes[b].value, r) == 0 && std::isfinite(r)) {
                nodes[a].value = r;
                return a;
            }
        }
        // Small whole powers multiply out.
        if (bin == B_POW && nodes[b].kind == N_CONST) {
            // pow(x, 2) arrives here as well as x^2, and both become F_SQR. For an exponent of 1
            // the base itself is the result; the exponent's node stays in the vector with nothing
            // pointing to it. Other exponents, 0 included, keep the B_POW operation.
            const double e = nodes[b].value;
            if (e == 1)
                return a;
            if (e == 2)
                return Add({N_FN, F_SQR, a, -1, 0, pos});
            if (e == 3)
                return Add({N_FN, F_CUBE, a, -1, 0, pos});
            if (e == 4)
                return Add({N_FN, F_POW4, a, -1, 0, pos});
        }
        return Add({N_BIN, bin, a, b, 0, pos});
    }

    // sum := product (('+'|'-') product)*
    int ParseSum() { return ParseLeftAssociative(&Parser::ParseProduct, '+', B_ADD, '-', B_SUB); }

    // product := signed (('*'|'/') signed)*
    int ParseProduct() { return ParseLeftAssociative(&Parser::ParseSigned, '*', B_MUL, '/', B_DIV); }

    // operand ((op1|op2) operand)*, grouped from the left.
    int ParseLeftAssociative(int (Parser::*operand)(), char op1, int bin1, char op2, int bin2)
    {
        // The result so far becomes the left operand of the next operator: 8-3-2 makes 5 from 8
        // and 3, then 3 from 5 and 2. A long chain therefore costs loop turns, not recursion, and
        // gives a tree that is deep on its left side.
        int left = (this->*operand)();
        while (left >= 0) {
            const char c = Peek();
            if (c != op1 && c != op2)
                break;
            const int pos = int(m_pos++);
            const int right = (this->*operand)();
            if (right < 0)
                return -1;
            left = MakeBin(c == op1 ? bin1 : bin2, left, right, pos);
        }
        return left;
    }

    // signed := ('-'|'+')* power: the sign applies to the whole power.
    int ParseSigned()
    {
        bool negate = false;
        int pos = 0;
        for (char c = Peek(); c == '-' || c == '+'; c = Peek()) {
            if (c == '-') {
                // A run of signs is reduced to one flag, so --x adds no node and a long run needs
                // no recursion.
                negate = !negate;
                pos = int(m_pos);
            }
            ++m_pos;
        }
        const int n = ParsePower();
        if (n < 0 || !negate)
            return n;
        return MakeFn(F_NEG, n, pos);
    }

    // power := primary ['^' signed-exponent]; the exponent is again a signed power,
    // which makes ^ right-associative.
    int ParsePower()
    {
        const int base = ParsePrimary();
        if (base < 0 || Peek() != '^')
            return base;
        const int pos = int(m_pos++);
        // Reading the exponent through ParseSigned admits 2^-1 and takes in any further ^ first:
        // in 2^3^2 the exponent folds to 9 before the outer power is built. Each ^ is a recursive
        // step and so counts as a nesting level.
        const int exponent = ParseNested(&Parser::ParseSigned);
        if (exponent < 0)
            return -1;
        return MakeBin(B_POW, base, exponent, pos);
    }

    int ParsePrimary()
    {
        const char c = Peek();
        // Must follow Peek, which has moved m_pos past the blanks.
        const int start = int(m_pos);
        if (c == '(') {
            ++m_pos;
            const int inner = ParseNested(&Parser::ParseSum);
            if (inner < 0)
                return -1;
            if (Peek() != ')')
                return FailNode("')' expected");
            ++m_pos;
            return inner;
        }
        if (IsDigit(c) || c == '.')
            return ParseNumber();
        if (!IsAlpha(c))
            return FailNode(c == '\0' ? "operand expected at the end" : "operand expected");
        std::size_t end = m_pos;
        while (end < m_text.size() && (IsAlpha(m_text[end]) || IsDigit(m_text[end])))
            ++end;
        const std::string_view name = m_text.substr(m_pos, end - m_pos);
        // The variable is tested before functions and constants, so a variable named e or sin
        // hides the built-in of that name.
        if (name == m_var) {
            m_pos = end;
            return Add({N_VAR, 0, -1, -1, 0, start});
        }
        for (const FnName& f : kFunctions) {
            if (name != f.name)
                continue;
            m_pos = end;
            return ParseCall(f.fn, start);
        }
        if (name == "pi" || name == "e") {
            m_pos = end;
            return Add({N_CONST, 0, -1, -1, name == "pi" ? M_PI : M_E, start});
        }
        return FailNode("unknown name");
    }

    int ParseCall(int fn, int start)
    {
        if (Peek() != '(')
            return FailNode("'(' expected after the function name");
        ++m_pos;
        // One level covers the whole call, both arguments included; it is given back once the
        // arguments are read.
        if (!Enter())
            return -1;
        const int a = ParseSum();
        if (a < 0)
            return -1;
        int result;
        if (fn >= 0) {
            result = MakeFn(fn, a, start);
        } else {
            if (Peek() != ',')
                return FailNode("',' expected: this function takes two arguments");
            ++m_pos;
            const int b = ParseSum();
            if (b < 0)
                return -1;
            // Going through MakeBin gives pow, min and max the same folding and power shortcuts as
            // the operators.
            result = MakeBin(-1 - fn, a, b, start);
        }
        --m_depth;
        if (Peek() != ')')
            return FailNode(Peek() == ',' ? "this function takes one argument" : "')' expected");
        ++m_pos;
        return result;
    }

    int ParseNumber()
    {
        const std::size_t start = m_pos;
        std::size_t end = m_pos;
        while (end < m_text.size() && IsDigit(m_text[end]))
            ++end;
        if (end < m_text.size() && m_text[end] == '.') {
            ++end;
            while (end < m_text.size() && IsDigit(m_text[end]))
                ++end;
        }
        // A digit on either side of the point is enough: "5." and ".5" pass, a lone "." does not.
        if (end - start == 1 && m_text[start] == '.')
            return FailNode("number expected");
        // An exponent only when digits follow: "2e" is the number 2 and then e.
        if (end < m_text.size() && (m_text[end] == 'e' || m_text[end] == 'E')) {
            std::size_t p = end + 1;
            if (p < m_text.size() && (m_text[p] == '+' || m_text[p] == '-'))
                ++p;
            if (p < m_text.size() && IsDigit(m_text[p])) {
                while (p < m_text.size() && IsDigit(m_text[p]))
                    ++p;
                end = p;
            }
        }
        double v = 0;
        // from_chars ignores the locale, so the decimal separator is a point on every system.
        const auto [ptr, ec] = std::from_chars(m_text.data() + start, m_text.data() + end, v);
        if (ec == std::errc::result_out_of_range) {
            // Too small to tell from zero reads as zero; too large is refused.
            bool tiny = false;
            for (std::size_t i = start; i < end; ++i)
                if (m_text[i] == 'e' || m_text[i] == 'E')
                    tiny = i + 1 < end && m_text[i + 1] == '-';
            if (!tiny)
                return FailNode("number too large");
            v = 0;
        } else if (ec != std::errc() || ptr != m_text.data() + end) {
            return FailNode("number expected");
        }
        m_pos = end;
        return Add({N_CONST, 0, -1, -1, v, int(start)});
    }
};

// Turns the tree into code words for one accumulator. After Gen(n) has run, the code emitted for n
// leaves its value in acc and the stack as it found it. maxStack records the deepest use, which
// Compile stores in the header.
class Emitter {
public:
    explicit Emitter(const std::vector<Node>& nodes) : m_nodes(nodes) {}

    std::vector<std::uint64_t> words;
    int maxStack = 0;

    bool Gen(int n, Failure& fail)
    {
        // Walk down the left operands in a loop; only right operands recurse.
        int spine[kMaxSpine];
        // The nodes passed on the way down, outermost first. The first 64 sit in the local array
        // and the rest in longSpine, so ordinary expressions need no heap memory here.
        int count = 0;
        std::vector<int> longSpine;
        for (;;) {
            const Node& node = m_nodes[n];
            // A binary node with a leaf on the left and a larger right side ends the descent: its
            // right side is computed first and the leaf applied in reverse, which saves a push.
            // 2/sin(x) becomes load x, sin, acc = 2 / acc.
            const bool descend = node.kind == N_FN || (node.kind == N_BIN && !(IsLeaf(node.a) && !IsLeaf(node.b)));
            if (!descend)
                break;
            if (count < kMaxSpine)
                spine[count] = n;
            else
                longSpine.push_back(n);
            ++count;
            n = node.a;
        }
        const Node& bottom = m_nodes[n];
        if (bottom.kind == N_CONST || bottom.kind == N_VAR) {
            Load(n);
        } else { // a binary operation whose left operand is a leaf and right is not
            // The limit is wider than the parser's because one nesting level can cost more than
            // one recursion: x+x*(...) takes two.
            if (++m_depth > kMaxNesting * 4)
                return TooComplex(bottom, fail);
            if (!Gen(bottom.b, fail))
                return false;
            --m_depth;
            EmitOperand(bottom.op, bottom.a, true);
        }
        // Back up from the innermost node: acc holds the left operand of each node in turn.
        // x*x+sin(x) gives load x, multiply by x, push and load x, sin, then pop + acc.
        for (int i = count - 1; i >= 0; --i) {
            const Node& node = m_nodes[i < kMaxSpine ? spine[i] : longSpine[std::size_t(i - kMaxSpine)]];
            if (node.kind == N_FN) {
                Emit(OP_FN0 + node.op);
            } else if (IsLeaf(node.b)) {
                EmitOperand(node.op, node.b, false);
            } else {
                // The right side needs acc for itself, so the left value waits on the stack. M_S
                // takes the popped value as the left operand, which keeps the order right for - /
                // and ^.
                Emit(OP_PUSH);
                if (++m_stack > maxStack)
                    maxStack = m_stack;
                if (m_stack > kMaxStack || ++m_depth > kMaxNesting * 4)
                    return TooComplex(node, fail);
                if (!Gen(node.b, fail))
                    return false;
                --m_depth;
                --m_stack;
                Emit(BinOp(Bin(node.op), M_S));
            }
        }
        return true;
    }

private:
    static constexpr int kMaxSpine = 64;
    const std::vector<Node>& m_nodes;
    int m_stack = 0;
    int m_depth = 0;
    // Index in words of the last operation, as opposed to a constant's bits. EmitConstant leaves
    // it alone, so after an operation with a constant it no longer points at the last word.
    std::size_t m_lastOp = std::size_t(-1);

    bool TooComplex(const Node& node, Failure& fail)
    {
        fail = {kTooComplex, node.pos, "expression too complex"};
        return false;
    }

    bool IsLeaf(int n) const { return m_nodes[n].kind == N_CONST || m_nodes[n].kind == N_VAR; }

    void Emit(int op)
    {
        m_lastOp = words.size();
        words.push_back(std::uint64_t(op));
    }
    void EmitConstant(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        words.push_back(bits);
    }

    // A load right after a push becomes one operation.
    void Load(int n)
    {
        const Node& node = m_nodes[n];
        // The index test comes first because the last word may be the raw bits of a double, which
        // must not be read as an operation number.
        const bool afterPush = m_lastOp != std::size_t(-1) && m_lastOp + 1 == words.size()
            && words[m_lastOp] == std::uint64_t(OP_PUSH);
        if (afterPush) {
            words.pop_back();
            m_lastOp = std::size_t(-1);
        }
        if (node.kind == N_CONST) {
            Emit(afterPush ? OP_PUSH_LOADC : OP_LOADC);
            EmitConstant(node.value);
        } else {
            Emit(afterPush ? OP_PUSH_LOADX : OP_LOADX);
        }
    }

    // acc = acc op leaf, or (reversed) acc = leaf op acc.
    void EmitOperand(int bin, int leaf, bool reversed)
    {
        const Node& node = m_nodes[leaf];
        if (node.kind == N_CONST) {
            Emit(BinOp(Bin(bin), reversed ? M_RC : M_C));
            EmitConstant(node.value);
        } else {
            Emit(BinOp(Bin(bin), reversed ? M_RX : M_X));
        }
    }
};

// Checks the pairing of parentheses before anything else, as callers tell an
// unpaired parenthesis apart from other errors.
bool ParenthesesPair(std::string_view text)
{
    // The running count must not drop below zero, so ")(" is refused although its totals match.
    long open = 0;
    for (char c : text) {
        if (c == '(')
            ++open;
        else if (c == ')' && --open < 0)
            return false;
    }
    return open == 0;
}

bool IsName(std::string_view s)
{
    // The first character may not be a digit, since ParsePrimary would read it as a number.
    if (s.empty() || s.size() > 32 || !IsAlpha(s[0]))
        return false;
    for (char c : s)
        if (!IsAlpha(c) && !IsDigit(c))
            return false;
    return true;
}

int Report(CompileError* err, const Failure& f)
{
    if (err) {
        err->pos = f.pos;
        err->text = f.text;
    }
    return f.result;
}

} // namespace

// Checks the name, the length and the parentheses, then parses to a tree, emits the code and packs
// it behind the header. The order decides which error is reported when a text has several.
int Compile(std::string_view text, std::string_view var, std::vector<std::uint8_t>& block, CompileError* err)
{
    // Cleared before the first check, so a failure at any stage leaves the block empty.
    block.clear();
    if (!IsName(var))
        return Report(err, {kBadVariable, 0, "the variable name is not a name"});
    if (text.size() > std::size_t(kMaxTextLength))
        return Report(err, {kTooComplex, kMaxTextLength, "expression too long"});
    if (!ParenthesesPair(text))
        return Report(err, {kSyntax, -1, "unpaired parenthesis"});
    if (text.find('\0') != std::string_view::npos)
        return Report(err, {kSyntax, int(text.find('\0')), "unexpected character"});

    Parser parser(text, var);
    // Each node accounts for at least one character of its own (a number, a name, an operator), so
    // the vector does not have to grow while parsing.
    parser.nodes.reserve(text.size() + 1);
    Failure fail{kOk, 0, ""};
    int root = -1;
    if (!parser.Run(root, fail))
        return Report(err, fail);

    Emitter emitter(parser.nodes);
    if (!emitter.Gen(root, fail))
        return Report(err, fail);

    Header h;
    // One more word for OP_END. x+1 emits three words (load x, add constant, the constant), so
    // words is 4 and size is 16 + 4 * 8 = 48, with OP_END in bytes 40 to 47.
    h.words = std::uint32_t(emitter.words.size() + 1);
    h.size = std::uint32_t(kHeaderBytes + h.words * 8);
    h.mark = kMark;
    h.stack = std::uint32_t(emitter.maxStack);
    block.resize(h.size);
    std::memcpy(block.data(), &h, sizeof h);
    std::memcpy(block.data() + kHeaderBytes, emitter.words.data(), emitter.words.size() * 8);
    const std::uint64_t end = OP_END;
    std::memcpy(block.data() + h.size - 8, &end, 8);
    if (err) {
        err->pos = 0;
        err->text.clear();
    }
    return kOk;
}

} // namespace ee

namespace {

void CopyText(char* out, const char* text)
{
    if (!out)
        return;
    // A longer text is cut to 127 bytes, leaving room for the terminator.
    std::size_t n = std::strlen(text);
    if (n >= std::size_t(ee::kErrTextSize))
        n = ee::kErrTextSize - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

} // namespace

extern "C" int ee_compile(void* out, std::int32_t outSize, const char* text, char* errText, std::int32_t* errPos,
                          const char* varName)
{
    if (errText)
        errText[0] = '\0';
    if (errPos)
        *errPos = 0;
    if (!text) {
        CopyText(errText, "no expression");
        return ee::kSyntax;
    }
    // Read at most one byte past the limit, so an unterminated buffer is not run over.
    std::size_t len = 0;
    // An overlong text stops at a length of 4097, which Compile then refuses as too long.
    while (len <= std::size_t(ee::kMaxTextLength) && text[len] != '\0')
        ++len;
    std::vector<std::uint8_t> block;
    ee::CompileError err;
    // A null varName becomes an empty name and gives kBadVariable.
    const int r = ee::Compile(std::string_view(text, len), varName ? varName : "", block, &err);
    if (r != ee::kOk) {
        if (errPos)
            *errPos = err.pos;
        CopyText(errText, err.text.c_str());
        return r;
    }
    // The negative size is tested before the cast, which would turn -1 into a huge size that seems
    // to fit. The block was built in a local vector, so out receives either the whole block or, at
    // most, the needed size.
    if (!out || outSize < 0 || std::size_t(outSize) < block.size()) {
        if (out && outSize >= 4) {
            const std::uint32_t need = std::uint32_t(block.size());
            std::memcpy(out, &need, 4);
        }
        CopyText(errText, "the output is too small");
        return ee::kTooSmall;
    }
    std::memcpy(out, block.data(), block.size());
    return ee::kOk;
}
