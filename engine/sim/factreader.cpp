#include "factreader.h"

#include "reader.h"
#include "streamlook.h"

#include "pipeline.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kordoc::sim {

namespace {

// A piece is at least this much of the file (more when a line is longer).
constexpr std::size_t pieceSize = 1 << 18;
// Pieces in flight: being read, waiting, being parsed or parsed.
constexpr std::size_t slots = 3;

bool blankOnly(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// Whole lines of the file, and what reading them gave.
struct Piece {
    std::unique_ptr<char[]> data;
    std::size_t size = 0, capacity = 0;
    std::vector<Fact> facts;
    // What was found in each snippet's stream as it was read (the others'
    // entries are unused); kept from piece to piece, so that their lists
    // keep their room.
    std::vector<TextLook> looks;
    struct Bad {
        int code;
        std::size_t position;
        std::string line;
    };
    std::vector<Bad> bads;

    // Room for n bytes in all, keeping what it holds; not zeroed.
    void reserve(std::size_t n)
    {
        if (n <= capacity)
            return;
        const std::size_t grown = std::max(n, 2 * capacity);
        std::unique_ptr<char[]> bigger(new char[grown]);
        if (size)
            std::memcpy(bigger.get(), data.get(), size);
        data = std::move(bigger);
        capacity = grown;
    }
    std::string_view bytes() const { return {data.get(), size}; }

    void readFacts()
    {
        facts.clear();
        bads.clear();
        const std::string_view text = bytes();
        std::string cleaned;
        for (std::size_t from = 0; from < text.size();) {
            const std::size_t lf = text.find('\n', from);
            const std::size_t stop = lf == std::string_view::npos ? text.size() : lf;
            std::string_view line = text.substr(from, stop - from);
            from = lf == std::string_view::npos ? text.size() : lf + 1;
            if (std::memchr(line.data(), '\r', line.size())) {
                // Carriage returns after the last line feed leave no line.
                if (lf == std::string_view::npos && line.find_first_not_of('\r') == std::string_view::npos)
                    break;
                cleaned.assign(line);
                std::erase(cleaned, '\r');
                line = cleaned;
            }
            TermReader reader(line);
            Fact fact;
            if (looks.size() <= facts.size())
                looks.resize(facts.size() + 1);
            if (reader.readFact(fact, &looks[facts.size()]))
                facts.push_back(std::move(fact));
            else if (!blankOnly(line))
                bads.push_back({reader.error().code, reader.error().position, std::string(line)});
        }
    }
};

// The file, handed out in pieces of whole lines.
class PieceSource {
public:
    ~PieceSource()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    bool open(const std::string &path)
    {
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0)
            return false;
        struct stat st;
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        // Up to the size the file has now: one that grows while it is read
        // cannot make the reading go on without end.
        left_ = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
        return true;
    }
    bool failed() const { return failed_; }

    // The next lines, starting with what the last piece left over; false
    // when there are none.
    bool next(Piece &piece)
    {
        piece.size = 0;
        piece.reserve(carry_.size() + pieceSize);
        std::memcpy(piece.data.get(), carry_.data(), carry_.size());
        piece.size = carry_.size();
        carry_.clear();
        for (;;) {
            if (left_ == 0 || done_) {
                done_ = true;
                return piece.size > 0;  // the rest is the last line
            }
            piece.reserve(piece.size + pieceSize);
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(pieceSize, left_));
            ssize_t n;
            do
                n = ::read(fd_, piece.data.get() + piece.size, want);
            while (n < 0 && errno == EINTR);
            if (n <= 0) {
                done_ = true;
                if (n < 0) {
                    // A read error: the lines read whole are kept, a line
                    // cut off is not.
                    failed_ = true;
                    const void *lf = ::memrchr(piece.data.get(), '\n', piece.size);
                    piece.size = lf ? static_cast<std::size_t>(static_cast<const char *>(lf) - piece.data.get()) + 1 : 0;
                }
                return piece.size > 0;
            }
            const std::size_t before = piece.size;
            piece.size += static_cast<std::size_t>(n);
            left_ -= static_cast<std::uint64_t>(n);
            if (const void *lf = ::memrchr(piece.data.get() + before, '\n', static_cast<std::size_t>(n))) {
                const std::size_t end = static_cast<std::size_t>(static_cast<const char *>(lf) - piece.data.get()) + 1;
                carry_.assign(piece.data.get() + end, piece.size - end);
                piece.size = end;
                return true;
            }
        }
    }

private:
    int fd_ = -1;
    std::uint64_t left_ = 0;
    std::string carry_;  // the start of a line whose end is in the next piece
    bool done_ = false;
    bool failed_ = false;
};

}  // namespace

FactFileStatus readFactFile(const std::string &path, Document &doc, const std::function<void(const BadLine &)> &bad,
                            bool parallel)
{
    PieceSource source;
    if (!source.open(path))
        return FactFileStatus::Unopened;

    struct NoScratch {};
    inOrderOnTwoThreads<Piece, NoScratch>(
        slots, parallel, [&source](Piece &piece) { return source.next(piece); },
        [](Piece &piece, NoScratch &) { piece.readFacts(); },
        [&](Piece &piece) {
            for (const Piece::Bad &b : piece.bads)
                bad(BadLine{b.code, b.position, b.line});
            for (std::size_t i = 0; i < piece.facts.size(); ++i) {
                if (auto *snippet = std::get_if<SnippetFact>(&piece.facts[i]))
                    doc.append(std::move(*snippet), piece.looks[i]);
                else
                    doc.append(std::move(piece.facts[i]));
            }
            piece.facts.clear();
            piece.bads.clear();
        });
    return source.failed() ? FactFileStatus::Failed : FactFileStatus::Read;
}

}  // namespace kordoc::sim
