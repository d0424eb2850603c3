// SPDX-License-Identifier: Apache-2.0
#include "factreader.h"

#include "reader.h"
#include "streamfile.h"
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

// A piece is a stretch of this many bytes of the file; its last line may go
// on beyond it.
constexpr std::size_t pieceSize = 1 << 18;
// Pieces in flight: being read and parsed, or parsed and waiting for their
// facts to join the document. With three, the helper waited for work
// whenever this thread was still parsing the oldest piece: reading took a
// tenth longer. A piece waiting holds only its facts; the bytes are read
// into a buffer of the thread that parses them.
constexpr std::size_t slots = 6;
// Beyond its stretch a piece reads its last line to the end; this much room
// for that is made at once.
constexpr std::size_t tailRoom = 16 << 10;

bool blankOnly(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// The bytes of one stretch of the file, read into a buffer of the thread
// that parses them: only the facts they give wait for their turn, so that
// more pieces can be in flight without a buffer each.
struct StretchBuffer {
    std::unique_ptr<char[]> data;
    std::size_t size = 0, capacity = 0;
    std::uint64_t from = 0;  // where data[0] stands in the file
    bool failed = false;  // a read failed: the lines before it are kept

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

    // Appends up to n bytes of the file from `at`; false at its end (as it
    // was when opened, or earlier when it shrank) or on a read error.
    bool readAt(int fd, std::uint64_t at, std::size_t n)
    {
        reserve(size + n);
        while (n > 0) {
            const ssize_t got = ::pread(fd, data.get() + size, n, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                failed = got < 0;
                return false;
            }
            size += static_cast<std::size_t>(got);
            at += static_cast<std::uint64_t>(got);
            n -= static_cast<std::size_t>(got);
        }
        return true;
    }

    // The lines that start within [start, end) of a file of fileSize
    // bytes: the byte before the stretch tells whether a line starts at its
    // first byte, and the last line is read on past the stretch to its line
    // feed. What comes before the first line start belongs to the piece
    // before. The lines stay valid until the next load.
    std::string_view load(int fd, std::uint64_t fileSize, std::uint64_t start, std::uint64_t end)
    {
        size = 0;
        failed = false;
        from = start > 0 ? start - 1 : 0;
        // Room for the stretch and a last line of ordinary length beyond
        // it, so that the tail seldom makes the buffer grow.
        reserve(static_cast<std::size_t>(end - from) + tailRoom);
        bool more = readAt(fd, from, static_cast<std::size_t>(end - from));
        std::size_t first = 0;
        if (start > 0) {
            const void *lf = std::memchr(data.get(), '\n', size);
            // A line feed at the stretch's last byte starts the next one's
            // first line.
            if (!lf || static_cast<std::size_t>(static_cast<const char *>(lf) - data.get()) + 1 >= end - from)
                return {};
            first = static_cast<std::size_t>(static_cast<const char *>(lf) - data.get()) + 1;
        }
        std::uint64_t at = from + size;
        std::size_t searched = size;
        // The last line goes on past the stretch, most often by a little:
        // it is read in steps that grow, so that the next piece's bytes are
        // not all read twice.
        std::size_t step = 4096;
        while (more && (size == 0 || data[size - 1] != '\n')) {
            if (at >= fileSize)
                break;
            const std::size_t before = size;
            more = readAt(fd, at, static_cast<std::size_t>(std::min<std::uint64_t>(step, fileSize - at)));
            step = std::min(2 * step, pieceSize);
            at += size - before;
            if (const void *lf = std::memchr(data.get() + searched, '\n', size - searched)) {
                size = static_cast<std::size_t>(static_cast<const char *>(lf) - data.get()) + 1;
                break;
            }
            searched = size;
        }
        if (failed) {
            // A read error: the lines read whole are kept, a line cut off
            // is not.
            const void *lf = size > first ? ::memrchr(data.get() + first, '\n', size - first) : nullptr;
            size = lf ? static_cast<std::size_t>(static_cast<const char *>(lf) - data.get()) + 1 : first;
        }
        return {data.get() + first, size - first};
    }
};

// The lines that start in one stretch of the file, and what reading them
// gave. The stretch is fixed before it is read, so that reading it, as well
// as parsing it, can be done on either thread: only adding its facts to the
// document must go in order.
struct Piece {
    std::uint64_t start = 0, end = 0;  // the stretch, in the file
    bool failed = false;               // a read failed: the lines before it are kept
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

    void read(int fd, std::uint64_t fileSize, StretchBuffer &buffer, bool leaveStreamsInFile)
    {
        const std::string_view lines = buffer.load(fd, fileSize, start, end);
        failed = buffer.failed;
        readFacts(lines, leaveStreamsInFile, buffer.from + static_cast<std::uint64_t>(lines.data() - buffer.data.get()));
    }

    // `text` stands at `offset` in the file.
    void readFacts(std::string_view text, bool leaveStreamsInFile, std::uint64_t offset)
    {
        facts.clear();
        bads.clear();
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
            // A line without its carriage returns is no longer the file's.
            if (leaveStreamsInFile && line.data() != cleaned.data())
                reader.leaveStreamsInFile(offset + static_cast<std::uint64_t>(line.data() - text.data()));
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

// The file, handed out in stretches of pieceSize bytes.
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
        size_ = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
        stamp_ = FileStamp::of(st);
        return true;
    }
    // The file as it was opened, before any of it was read.
    const FileStamp &stamp() const { return stamp_; }
    int fd() const { return fd_; }
    std::uint64_t size() const { return size_; }

    // The next stretch; false when the file is handed out whole.
    bool next(Piece &piece)
    {
        if (next_ >= size_)
            return false;
        piece.start = next_;
        piece.end = next_ = std::min<std::uint64_t>(size_, next_ + pieceSize);
        return true;
    }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0, next_ = 0;
    FileStamp stamp_;
};

}  // namespace

FactFileStatus readFactFile(const std::string &path, Document &doc, const std::function<void(const BadLine &)> &bad,
                            bool parallel, bool leaveStreamsInFile)
{
    PieceSource source;
    if (!source.open(path))
        return FactFileStatus::Unopened;
    if (leaveStreamsInFile) {
        // Made before the first fact is read, so that none is left in a
        // file the document does not have.
        const int fd = ::dup(source.fd());
        if (fd < 0)
            leaveStreamsInFile = false;
        else
            doc.setStreamFile(std::make_shared<StreamFile>(fd, path, source.stamp()));
    }

    bool failed = false;
    inOrderOnTwoThreads<Piece, StretchBuffer>(
        slots, parallel, [&](Piece &piece) { return !failed && source.next(piece); },
        [&](Piece &piece, StretchBuffer &buffer) {
            piece.read(source.fd(), source.size(), buffer, leaveStreamsInFile);
        },
        [&](Piece &piece) {
            // After a read error nothing more is taken: the lines after it
            // would leave a gap.
            if (failed)
                return;
            failed = piece.failed;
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
    return failed ? FactFileStatus::Failed : FactFileStatus::Read;
}

}  // namespace kordoc::sim
