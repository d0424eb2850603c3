// SPDX-License-Identifier: Apache-2.0
#include "streamlayout.h"

#include "../pdf/format.h"
#include "../pdf/textconvert.h"
#include "../pdf/textstream.h"
#include "../sim/fileaccess.h"
#include "../sim/reader.h"
#include "../sim/writer.h"

#include <algorithm>

namespace kordoc::text {

std::optional<WrapMode> wrapMode(const sim::WrapStmt &st)
{
    static constexpr std::pair<std::string_view, WrapMode::Kind> kinds[] = {
        {"left", WrapMode::Kind::Left},       {"center", WrapMode::Kind::Center}, {"right", WrapMode::Kind::Right},
        {"justify", WrapMode::Kind::Justify}, {"off", WrapMode::Kind::Off},
    };
    WrapMode mode;
    const auto kind = std::find_if(std::begin(kinds), std::end(kinds), [&](const auto &k) { return k.first == st.align; });
    if (kind == std::end(kinds))
        return std::nullopt;
    mode.kind = kind->second;
    if (st.overflow == "flow")
        mode.flow = true;
    else if (!st.overflow.empty() && st.overflow != "clip")
        return std::nullopt;
    return mode;
}

std::string wrapLine(const WrapMode &mode)
{
    static constexpr std::string_view names[] = {"off", "left", "center", "right", "justify"};
    std::string line = "wrap(";
    line += names[static_cast<int>(mode.kind)];
    line += mode.flow ? ", flow)" : ", clip)";
    return line;
}

bool isLayoutStatement(const sim::Statement &st)
{
    return std::holds_alternative<sim::WrapStmt>(st) || std::holds_alternative<sim::PageNumberStmt>(st);
}

std::string operatorsOf(sim::PdfStmt &&st)
{
    std::string file;
    if (st.text.size() < sim::maxFileNameLength)
        if (auto found = sim::findFile(st.text); found && sim::readWholeFile(*found, file) == sim::ReadStatus::Ok) {
            sim::dropCarriageReturns(file);
            return file;
        }
    // A CR written into the statement's string (\r) goes like every other
    // CR of stream text.
    std::string text = std::move(st.text);
    sim::dropCarriageReturns(text);
    return text;
}

std::string pageNumberText(std::string_view format, const PageNumbers &numbers)
{
    std::string text;
    std::size_t from = 0;
    for (std::size_t at = format.find('%'); at != std::string_view::npos; at = format.find('%', at + 1)) {
        const char next = at + 1 < format.size() ? format[at + 1] : '\0';
        if (next != 'p' && next != 'n' && next != '%')
            continue;
        text.append(format.substr(from, at - from));
        text += next == 'p' ? std::string_view(numbers.page) : next == 'n' ? std::string_view(numbers.count) : "%";
        from = ++at + 1;
    }
    text.append(format.substr(from));
    return text;
}

std::string unescaped(std::string_view escaped)
{
    std::string out;
    out.reserve(escaped.size());
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = escaped.find('\\', from);
        out.append(escaped.substr(from, at - from));
        if (at == std::string_view::npos)
            return out;
        const char c = at + 1 < escaped.size() ? sim::escapedChar(escaped[at + 1]) : '\0';
        out += c ? c : '\\';
        from = at + (c ? 2 : 1);
    }
}

namespace {

Align alignOf(WrapMode::Kind kind)
{
    switch (kind) {
    case WrapMode::Kind::Center: return Align::Center;
    case WrapMode::Kind::Right: return Align::Right;
    case WrapMode::Kind::Justify: return Align::Justify;
    default: return Align::Left;
    }
}

struct Scratch {
    std::vector<Piece> pieces, broken;
    std::vector<Line> lines;
    std::vector<PieceStyle> styles;
};

class Walk {
public:
    Walk(std::string_view text, std::span<const double> rect, const LayoutOptions &options, Scratch &scratch)
        : text_(text), options_(options), width_((rect[2] - rect[0]) * 72), bottom_(rect[1] * 72),
          y_(rect[3] * 72 - 12), pieces_(scratch.pieces), broken_(scratch.broken), lines_(scratch.lines),
          styles_(scratch.styles)
    {
    }

    LayoutResult run(std::span<const double> rect)
    {
        if (options_.body) {
            options_.body->append(pdf::textObjectOpen);
            pdf::appendTextMatrix(*options_.body, rect);
        }
        // The lines carried to a continuation are statements, which
        // cannot cut it.
        for (std::size_t from = 0; from < options_.lead.size();) {
            const std::size_t lf = options_.lead.find('\n', from);
            const std::string_view line = options_.lead.substr(from, lf - from);
            from = lf == std::string_view::npos ? options_.lead.size() : lf + 1;
            sim::Statement st;
            if (isStatement(line, st))
                statement(std::move(st), line, 0);
        }
        std::size_t from = 0;
        while (from < text_.size()) {
            const std::size_t lf = text_.find('\n', from);
            const std::size_t stop = lf == std::string_view::npos ? text_.size() : lf;
            const std::string_view line = text_.substr(from, stop - from);
            const std::size_t start = from;
            from = lf == std::string_view::npos ? text_.size() : lf + 1;
            sim::Statement st;
            const bool done = isStatement(line, st) ? statement(std::move(st), line, start) : textLine(line, start, true);
            if (done)
                return std::move(result_);
        }
        if (options_.body)
            options_.body->append(pdf::textObjectClose);
        result_.modeAtEnd = mode_;
        return std::move(result_);
    }

private:
    static bool isStatement(std::string_view line, sim::Statement &st)
    {
        return sim::maybeStatement(line) && sim::TermReader(line).readStatement(st);
    }

    // Each returns true when the text was cut there.
    bool statement(sim::Statement &&st, std::string_view line, std::size_t start)
    {
        if (auto *u = std::get_if<sim::UseFontStmt>(&st)) {
            if (options_.fonts)
                pdf::fill(*options_.fonts, "/F% % Tf\n", {u->font, u->size});
        } else if (auto *p = std::get_if<sim::PdfStmt>(&st)) {
            const std::string operators = operatorsOf(std::move(*p));
            state_.apply(operators);
            if (options_.body) {
                // Kept apart from what follows, which may start with a letter.
                options_.body->append(operators);
                if (!operators.empty() && std::string_view(" \t\r\n").find(operators.back()) == std::string_view::npos)
                    *options_.body += '\n';
            }
        } else if (auto *w = std::get_if<sim::WrapStmt>(&st)) {
            if (auto m = wrapMode(*w))
                mode_ = *m;
            else
                result_.unknown.emplace_back(line);
        } else if (auto *n = std::get_if<sim::PageNumberStmt>(&st)) {
            result_.pageNumbers = true;
            const std::string shown = pageNumberText(n->format, options_.numbers);
            return textLine(shown, start, false);
        }
        return false;
    }

    bool fits(double descent) const { return y_ - descent >= bottom_ - 1e-6; }

    // What a flowing text does at a line that would pass the bottom edge:
    // nothing (it fits, or the text does not flow); a cut before the line
    // the text line starts, or inside the paragraph before the line's first
    // word; or, where no cut moves on (nothing was set before it in this
    // piece, which a new page would not change), it is clipped from there.
    enum class Cut : std::uint8_t { None, BeforeLine, Inside, Stuck };

    struct Paragraph {
        std::string_view line;
        bool inside;                 // it may be cut inside
        std::uint64_t placedBefore;  // lines set before it in this piece
    };

    Cut cutAt(const Paragraph &para, std::size_t k, double y, double descent, std::uint64_t placed,
              const Piece *word) const
    {
        if (!options_.cutWhereFull || !mode_ || !mode_->flow || stuck_ || y - descent >= bottom_ - 1e-6)
            return Cut::None;
        if (placed == 0)
            return Cut::Stuck;
        const bool midway = k > 0 && para.inside && word;
        // A rest that would read as a statement line goes on whole.
        sim::Statement st;
        if (para.placedBefore > 0 && (!midway || isStatement(para.line.substr(word->offset), st)))
            return Cut::BeforeLine;
        return midway ? Cut::Inside : Cut::Stuck;
    }

    void place(double descent, double leading)
    {
        if (mode_ && !fits(descent) && (!mode_->flow || stuck_ || !options_.cutWhereFull))
            ++result_.linesPast;
        ++placed_;
        y_ -= leading;
    }

    void cut(std::size_t pieceEnd, std::size_t restFrom, bool inside, const TextState &state)
    {
        result_.cut = true;
        result_.pieceEnd = pieceEnd;
        result_.restFrom = restFrom;
        result_.insideParagraph = inside;
        result_.modeAtEnd = mode_;
        if (mode_) {
            result_.carried = wrapLine(*mode_);
            result_.carried += '\n';
        }
        if (const std::string replay = state.replay(); !replay.empty()) {
            result_.carried += "pdf(";
            sim::appendQuoted(result_.carried, replay);
            result_.carried += ")\n";
        }
    }

    // The leading in force at a broken line's end.
    double leadingAfter(const Line &ln, double leading) const
    {
        return ln.end > ln.begin ? styles_[broken_[ln.end - 1].style].leading : leading;
    }

    // The first word of a broken line, if it shows one.
    const Piece *firstWord(const Line &ln) const
    {
        for (std::size_t k = ln.begin; k < ln.end; ++k)
            if (broken_[k].kind == Piece::Kind::Word)
                return &broken_[k];
        return nullptr;
    }

    // A text line (or a page number's), which may be cut inside when
    // `inside`, before its start otherwise.
    bool textLine(std::string_view line, std::size_t start, bool inside)
    {
        const TextState before = state_;
        const Paragraph para{line, inside, placed_};
        const bool wrapped = mode_ && mode_->kind != WrapMode::Kind::Off;
        // Where a flowing text is cut, only its lines down to the cut are
        // needed: a long paragraph is measured a part at a time, each twice
        // the last, and a line is known once a line follows it.
        const bool inParts = wrapped && options_.cutWhereFull && mode_->flow && !stuck_;
        // A passage without its end: the line shows nothing.
        if (!inParts && measure(line, state_, pieces_, styles_) == Measured::Nothing)
            return false;
        const double styleDescent = descent(before.style.font, before.style.size);
        if (!wrapped) {
            double deepest = 0;
            for (const Piece &p : pieces_)
                if (p.kind == Piece::Kind::Word)
                    deepest = std::max(deepest, descent(styles_[p.style].text.font, styles_[p.style].text.size));
            const double lineDescent = deepest > 0 ? deepest : styleDescent;
            const Cut c = cutAt(para, 0, y_, lineDescent, placed_, nullptr);
            if (c == Cut::BeforeLine) {
                cut(start - 1, start, false, before);
                return true;
            }
            stuck_ = stuck_ || c == Cut::Stuck;
            if (options_.body) {
                std::string &body = *options_.body;
                body += '(';
                pdf::smoothenstring(body, line);
                body += ")Tj T*\n";
            }
            place(lineDescent, state_.leading);
            return false;
        }
        std::size_t limit = inParts ? 4096 : std::string_view::npos;
        Measured measured = Measured::Whole;
        for (;;) {
            if (inParts) {
                state_ = before;
                measured = measure(line, state_, pieces_, styles_, limit);
                if (measured == Measured::Nothing)
                    return false;
            }
            breakLines(pieces_, styles_, width_, broken_, lines_);
            // An empty passage last: the paragraph goes on elsewhere.
            if (measured == Measured::Whole && !pieces_.empty() && pieces_.back().kind == Piece::Kind::Operators &&
                pieces_.back().text.empty())
                lines_.back().last = false;
            if (measured == Measured::Whole)
                break;
            // The lines known so far: the part is enough when they hold
            // the cut; the whole is needed when the text is clipped there.
            const Cut c = lookAhead(para, lines_.size() - 1, styleDescent, before.leading);
            if (c == Cut::BeforeLine || c == Cut::Inside)
                break;
            limit = c == Cut::Stuck ? std::string_view::npos : limit * 2;
        }
        for (std::size_t k = 0; k < lines_.size(); ++k) {
            const Line &ln = lines_[k];
            const double lineDescent = ln.descent > 0 ? ln.descent : styleDescent;
            const Piece *word = firstWord(ln);
            const Cut c = cutAt(para, k, y_, lineDescent, placed_, word);
            if (c == Cut::BeforeLine) {
                cut(start - 1, start, false, before);
                return true;
            }
            if (c == Cut::Inside) {
                // The passages before the cut stay with the text before it.
                TextState at = before;
                for (const Piece &p : pieces_)
                    if (p.kind == Piece::Kind::Operators && p.offset < word->offset)
                        at.apply(p.text);
                cut(start + word->offset, start + word->offset, true, at);
                return true;
            }
            stuck_ = stuck_ || c == Cut::Stuck;
            if (options_.body)
                placeLine(ln, broken_, styles_, alignOf(mode_->kind), width_, *options_.body);
            place(lineDescent, leadingAfter(ln, before.leading));
        }
        return false;
    }

    // What cutAt says of the first line among the first `count` of lines_
    // (set from here on) at which the text would not go on as it is.
    Cut lookAhead(const Paragraph &para, std::size_t count, double styleDescent, double leading) const
    {
        double y = y_;
        for (std::size_t k = 0; k < count; ++k) {
            const Line &ln = lines_[k];
            const Cut c = cutAt(para, k, y, ln.descent > 0 ? ln.descent : styleDescent, placed_ + k, firstWord(ln));
            if (c != Cut::None)
                return c;
            y -= leadingAfter(ln, leading);
        }
        return Cut::None;
    }

    std::string_view text_;
    const LayoutOptions &options_;
    double width_, bottom_, y_;
    TextState state_;
    std::optional<WrapMode> mode_;
    std::uint64_t placed_ = 0;
    bool stuck_ = false;
    LayoutResult result_;
    std::vector<Piece> &pieces_, &broken_;
    std::vector<Line> &lines_;
    std::vector<PieceStyle> &styles_;
};

}  // namespace

LayoutResult layoutStream(std::string_view text, std::span<const double> rect, const LayoutOptions &options)
{
    if (text.empty() || rect.size() != 4)
        return {};
    // The pieces and lines of one walk are kept for the thread's next, so
    // that a form of a few lines, made once a page, costs no allocations.
    thread_local Scratch scratch;
    return Walk(text, rect, options, scratch).run(rect);
}

}  // namespace kordoc::text
