// SPDX-License-Identifier: Apache-2.0
#include "preview/pdflinks.h"

#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

namespace composer {

namespace {

// Bounds: nesting of arrays and dictionaries, references followed in a row,
// levels of the page tree, annotations read from one page.
constexpr int deepestNesting = 32;
// A chain of references is followed for at most this many hops; resolve() gives up on the eighth,
// so "1 0 R" naming "2 0 R" naming "3 0 R" and so on cannot loop forever.
constexpr int longestReferenceChain = 8;
constexpr int deepestPageTree = 16;
// Annotations past the ten-thousandth are not read; the links found before them are kept.
constexpr int mostAnnotations = 10000;

// One type for every PDF object; only the fields of its kind are filled: number for Number, text
// for Name, String and Keyword, object for Reference, items for Array, and entries for Dictionary,
// in file order with duplicate keys kept.
struct Value {
    enum Kind { Null, Number, Name, String, Array, Dictionary, Reference, Keyword };
    explicit Value(Kind k = Null) : kind(k) {}
    Kind kind;
    double number = 0;
    QByteArray text;  // a name without its slash, a keyword, a string's raw bytes
    int object = 0;   // a reference's object number
    std::vector<Value> items;
    std::vector<std::pair<QByteArray, Value>> entries;

    // A key given twice counts with its last value, as readers take it.
    const Value *find(const char *key) const
    {
        // Searched from the back so that the later of two equal keys is the one found.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->first == key)
                return &it->second;
        return nullptr;
    }
    bool isName(const char *name) const { return kind == Name && text == name; }
};

// NUL counts as space, which also lets the '\0' that peek() gives past the end act as a boundary.
bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// regular() stops at these, so "/Type/Page" splits into two names without any space between them.
bool isDelimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
           c == '/' || c == '%';
}

// Reads PDF objects from a position in the file.
class Lexer {
public:
    Lexer(const QByteArray &pdf, qsizetype at) : pdf_(pdf), at_(at) {}

    qsizetype position() const { return at_; }

    // depth counts the arrays and dictionaries around this value; past deepestNesting the value
    // fails. It also fails at the end of the data and on a stray delimiter such as ')' or a lone
    // '>'.
    std::optional<Value> value(int depth = 0)
    {
        if (depth > deepestNesting)
            return std::nullopt;
        skipSpace();
        if (at_ >= pdf_.size())
            return std::nullopt;
        const char c = pdf_[at_];
        if (c == '/') {
            ++at_;
            Value v{Value::Name};
            v.text = regular();
            return v;
        }
        if (c == '(')
            return literalString();
        if (c == '<' && peek(1) == '<')
            return dictionary(depth);
        if (c == '<')
            return hexString();
        if (c == '[')
            return array(depth);
        if (isDelimiter(c))
            return std::nullopt;
        // A token that is not a number becomes a Keyword ("true", "obj", "endobj"), except "null".
        const QByteArray token = regular();
        bool isNumber = false;
        const double number = token.toDouble(&isNumber);
        if (!isNumber) {
            Value v{token == "null" ? Value::Null : Value::Keyword};
            v.text = token;
            return v;
        }
        // "12 0 R" is a reference; anything else leaves the number alone.
        const qsizetype after = at_;
        bool wholeNumber = false;
        const int object = token.toInt(&wholeNumber);
        if (wholeNumber) {
            skipSpace();
            bool generation = false;
            // The generation must parse as a whole number, but its value is not kept.
            regular().toInt(&generation);
            skipSpace();
            if (generation && regular() == "R") {
                Value v{Value::Reference};
                v.object = object;
                return v;
            }
        }
        at_ = after;
        Value v{Value::Number};
        v.number = number;
        return v;
    }

    // The next token of plain characters (a number or a keyword).
    QByteArray word()
    {
        skipSpace();
        return regular();
    }

private:
    char peek(qsizetype ahead) const { return at_ + ahead < pdf_.size() ? pdf_[at_ + ahead] : '\0'; }

    void skipSpace()
    {
        while (at_ < pdf_.size()) {
            const char c = pdf_[at_];
            // A comment runs to the line's end; the end-of-line byte is then skipped as space.
            if (c == '%') {
                while (at_ < pdf_.size() && pdf_[at_] != '\n' && pdf_[at_] != '\r')
                    ++at_;
            } else if (isSpace(c)) {
                ++at_;
            } else {
                return;
            }
        }
    }

    // Empty when the lexer stands on a delimiter or a space.
    QByteArray regular()
    {
        const qsizetype start = at_;
        while (at_ < pdf_.size() && !isSpace(pdf_[at_]) && !isDelimiter(pdf_[at_]))
            ++at_;
        return pdf_.mid(start, at_ - start);
    }

    // Parentheses are counted so that nested ones stay in the string: "(a(b)c)" opens to 2, closes
    // to 1, then to 0 and gives "a(b)c". A backslash skips the byte after it, so "\)" does not
    // close; escapes are kept raw, not decoded. An unclosed string fails.
    std::optional<Value> literalString()
    {
        const qsizetype start = ++at_;
        int open = 1;
        while (at_ < pdf_.size()) {
            const char c = pdf_[at_++];
            if (c == '\\')
                ++at_;
            else if (c == '(')
                ++open;
            else if (c == ')' && --open == 0) {
                Value v{Value::String};
                v.text = pdf_.mid(start, at_ - 1 - start);
                return v;
            }
        }
        return std::nullopt;
    }

    // Everything up to the next '>' is taken as hex digits and decoded; with no '>' the string
    // fails.
    std::optional<Value> hexString()
    {
        const qsizetype end = pdf_.indexOf('>', at_);
        if (end < 0)
            return std::nullopt;
        Value v{Value::String};
        v.text = QByteArray::fromHex(pdf_.mid(at_ + 1, end - at_ - 1));
        at_ = end + 1;
        return v;
    }

    std::optional<Value> array(int depth)
    {
        ++at_;
        Value v{Value::Array};
        for (;;) {
            skipSpace();
            if (at_ >= pdf_.size())
                return std::nullopt;
            if (pdf_[at_] == ']') {
                ++at_;
                return v;
            }
            std::optional<Value> item = value(depth + 1);
            if (!item)
                return std::nullopt;
            v.items.push_back(std::move(*item));
        }
    }

    // Every key must be a name: any other key, or a key without a value, fails the whole
    // dictionary.
    std::optional<Value> dictionary(int depth)
    {
        at_ += 2;
        Value v{Value::Dictionary};
        for (;;) {
            skipSpace();
            if (at_ >= pdf_.size())
                return std::nullopt;
            if (pdf_[at_] == '>' && peek(1) == '>') {
                at_ += 2;
                return v;
            }
            std::optional<Value> key = value(depth + 1);
            if (!key || key->kind != Value::Name)
                return std::nullopt;
            std::optional<Value> item = value(depth + 1);
            if (!item)
                return std::nullopt;
            v.entries.emplace_back(std::move(key->text), std::move(*item));
        }
    }

    const QByteArray &pdf_;
    qsizetype at_;
};

// A PDF opened through its cross-reference table.
class Document {
public:
    explicit Document(const QByteArray &pdf) : pdf_(pdf) {}

    // Only the cross-reference table that the last "startxref" points to is read, with its
    // trailer; when the word found there is not "xref", open() returns false.
    bool open()
    {
        const qsizetype mark = pdf_.lastIndexOf("startxref");
        if (mark < 0)
            return false;
        // 9 is the length of "startxref", so the lexer starts at the offset that follows it.
        Lexer tail(pdf_, mark + 9);
        bool ok = false;
        const qsizetype table = tail.word().toLongLong(&ok);
        if (!ok || table < 0 || table >= pdf_.size())
            return false;
        Lexer lexer(pdf_, table);
        if (lexer.word() != "xref")
            return false;
        // Subsections of "first count" lines repeat until "trailer": "0 3" followed by three
        // entries gives objects 0, 1 and 2. Only entries marked "n" with an offset inside the file
        // are recorded; a later entry for the same number replaces the earlier one.
        for (;;) {
            const QByteArray word = lexer.word();
            if (word == "trailer") {
                std::optional<Value> trailer = lexer.value();
                if (!trailer || trailer->kind != Value::Dictionary)
                    return false;
                trailer_ = std::move(*trailer);
                return true;
            }
            bool firstOk = false, countOk = false;
            const int first = word.toInt(&firstOk);
            const int count = lexer.word().toInt(&countOk);
            // Each entry takes 20 bytes: a count beyond the file is a lie.
            if (!firstOk || !countOk || first < 0 || count < 0 || count > pdf_.size() / 20)
                return false;
            for (int i = 0; i < count; ++i) {
                bool offsetOk = false;
                const qsizetype offset = lexer.word().toLongLong(&offsetOk);
                lexer.word();  // generation
                const QByteArray kind = lexer.word();
                if (!offsetOk || (kind != "n" && kind != "f"))
                    return false;
                if (kind == "n" && offset >= 0 && offset < pdf_.size())
                    offsets_.insert(first + i, offset);
            }
        }
    }

    const Value &trailer() const { return trailer_; }

    // A value with its references followed to what they name.
    std::optional<Value> resolve(const Value &value) const
    {
        Value current = value;
        // A value that is not a reference comes back as it is after zero hops. "5 0 R", where
        // object 5 holds "6 0 R" and object 6 an array, takes two hops and gives the array.
        for (int hop = 0; current.kind == Value::Reference; ++hop) {
            if (hop == longestReferenceChain)
                return std::nullopt;
            std::optional<Value> target = object(current.object);
            if (!target)
                return std::nullopt;
            current = std::move(*target);
        }
        return current;
    }

    std::optional<Value> resolve(const Value *value) const
    {
        return value ? resolve(*value) : std::nullopt;
    }

private:
    // The offset must lead to "number generation obj" with the same number; the one value after
    // "obj" is the object. A number with no table entry gives nothing.
    std::optional<Value> object(int number) const
    {
        const auto at = offsets_.constFind(number);
        if (at == offsets_.cend())
            return std::nullopt;
        Lexer lexer(pdf_, *at);
        bool ok = false;
        if (lexer.word().toInt(&ok) != number || !ok)
            return std::nullopt;
        lexer.word();  // generation
        if (lexer.word() != "obj")
            return std::nullopt;
        return lexer.value();
    }

    const QByteArray &pdf_;
    QHash<int, qsizetype> offsets_;
    Value trailer_;
};

// An array of exactly four numbers, each of which may be a reference. The corners are sorted, so
// [612 792 0 0] gives the same box as [0 0 612 792]; y stays upwards, in PDF units.
std::optional<QRectF> rectangle(const Document &doc, const Value *value)
{
    const std::optional<Value> array = doc.resolve(value);
    if (!array || array->kind != Value::Array || array->items.size() != 4)
        return std::nullopt;
    double n[4];
    for (int i = 0; i < 4; ++i) {
        const std::optional<Value> item = doc.resolve(array->items[static_cast<std::size_t>(i)]);
        if (!item || item->kind != Value::Number)
            return std::nullopt;
        n[i] = item->number;
    }
    return QRectF(QPointF(std::min(n[0], n[2]), std::min(n[1], n[3])),
                  QPointF(std::max(n[0], n[2]), std::max(n[1], n[3])));
}

// Three numbers give an RGB colour, each clamped to 0..1. The items are not resolved, so a
// reference among them fails the kind check. Any other form (missing, one number, four numbers)
// gives blue.
QColor colourOf(const Document &doc, const Value *value)
{
    const std::optional<Value> array = doc.resolve(value);
    if (array && array->kind == Value::Array && array->items.size() == 3) {
        double c[3];
        bool ok = true;
        for (int i = 0; i < 3; ++i) {
            const Value &item = array->items[static_cast<std::size_t>(i)];
            ok = ok && item.kind == Value::Number;
            c[i] = std::clamp(item.number, 0.0, 1.0);
        }
        if (ok)
            return QColor::fromRgbF(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]));
    }
    return QColor(Qt::blue);
}

}  // namespace

// Opens the table, goes from the trailer's /Root to its /Pages tree, down to the first page, and
// collects that page's /Link annotations with their boxes and colours.
std::optional<FirstPageLinks> firstPageLinks(const QByteArray &pdf)
{
    Document doc(pdf);
    if (!doc.open())
        return std::nullopt;
    const std::optional<Value> root = doc.resolve(doc.trailer().find("Root"));
    if (!root || root->kind != Value::Dictionary)
        return std::nullopt;
    std::optional<Value> node = doc.resolve(root->find("Pages"));
    // Down the page tree by first kids; the boxes are inherited.
    std::optional<QRectF> mediaBox, cropBox;
    // Each level may set the boxes, and a deeper one overrides a shallower one, so the page's own
    // /MediaBox wins over its parent's. The first node whose /Type is not /Pages is taken as the
    // page. A tree deeper than deepestPageTree gives nothing.
    for (int level = 0;; ++level) {
        if (!node || node->kind != Value::Dictionary || level == deepestPageTree)
            return std::nullopt;
        if (auto box = rectangle(doc, node->find("MediaBox")))
            mediaBox = box;
        if (auto box = rectangle(doc, node->find("CropBox")))
            cropBox = box;
        const Value *type = node->find("Type");
        if (!type || !type->isName("Pages"))
            break;
        const std::optional<Value> kids = doc.resolve(node->find("Kids"));
        if (!kids || kids->kind != Value::Array || kids->items.empty())
            return std::nullopt;
        node = doc.resolve(kids->items.front());
    }
    FirstPageLinks result;
    // A page without a media box is a letter page, as readers take it.
    result.pageBox = cropBox ? *cropBox : mediaBox ? *mediaBox : QRectF(0, 0, 612, 792);
    const std::optional<Value> annotations = doc.resolve(node->find("Annots"));
    if (!annotations || annotations->kind != Value::Array)
        return result;
    int read = 0;
    for (const Value &item : annotations->items) {
        // Every item of /Annots counts towards the bound, links or not.
        if (++read > mostAnnotations)
            break;
        const std::optional<Value> annotation = doc.resolve(item);
        if (!annotation || annotation->kind != Value::Dictionary)
            continue;
        const Value *subtype = annotation->find("Subtype");
        if (!subtype || !subtype->isName("Link"))
            continue;
        // A link without a valid /Rect is skipped.
        if (const std::optional<QRectF> rect = rectangle(doc, annotation->find("Rect")))
            result.links.append(PageLink{*rect, colourOf(doc, annotation->find("C"))});
    }
    return result;
}

}  // namespace composer
