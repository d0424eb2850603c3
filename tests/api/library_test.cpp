// SPDX-License-Identifier: Apache-2.0
// The library as a careless or hostile host meets it, through its C
// interface: threads that share the engine, callbacks that throw, memory
// that runs out, a malformed SOURCE_DATE_EPOCH and a document that asks for
// more pages than a PDF holds. Every one ends in a clear error and leaves
// the engine usable.
#include "kordoc.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using kordoc::test::TempDir;

// What the error callback heard, kept in fixed storage so that it works
// when memory has run out.
char lastMessage[4096];
std::atomic<int> messages{0};

void onError(const char *message)
{
    std::snprintf(lastMessage, sizeof lastMessage, "%s", message);
    ++messages;
}

void reset()
{
    setcallbacks(nullptr, nullptr, nullptr, onError);
    initializesim(0, 0, 0, 0);
    lastMessage[0] = '\0';
    messages = 0;
}

int errorCount()
{
    int32_t count = -1;
    geterrorcount(&count);
    return count;
}

bool lastErrorIs(int code) { return std::strncmp(lastMessage, ("Error " + std::to_string(code) + "\n").c_str(), 11) == 0; }

int pagesSeen = 0;
void countPage(double, double, double, double) { ++pagesSeen; }

// A document that still works: one page, produced and read back.
void expectUsable(const std::string &folder)
{
    reset();
    pushsim("snippet(1,0,[0,0,4,1],[1,0,0,1,1,9],\"Still working\")");
    pushsim("apage([paper(0,0,8.5,11)],[1])");
    const std::string out = folder + "/usable.pdf";
    producepdf(out.c_str());
    EXPECT_EQ(errorCount(), 0) << lastMessage;
    EXPECT_EQ(kordoc::test::pdfReadersComplaint(out), "");
}

}  // namespace

// Each thread gets its own conversion, valid until it calls again, however
// the other thread's calls interleave (under AddressSanitizer a shared
// result shows as a use after free).
TEST(LibraryThreads, SmoothenstringResultsAreEachThreadsOwn)
{
    struct Line {
        const char *line, *converted;
    };
    const Line lines[2][3] = {
        {{"Total pdf(\"1 0 0 rg\")(net) of the first thread", "Total )Tj 1 0 0 rg (\\(net\\) of the first thread"},
         {"plain (first)", "plain \\(first\\)"},
         {"open pdf(\"never closed in the first", "open pdf(\"never closed in the first"}},
        {{"a pdf(\"0 g\")b", "a )Tj 0 g (b"},
         {"\"second\" thread \\ text", "\\42second\\42 thread \\\\ text"},
         {"pdf(\"x\") pdf(\"y\") pdf(\"z", "pdf(\"x\") pdf(\"y\") pdf(\"z"}},
    };
    reset();
    std::atomic<int> wrong{0};
    auto hammer = [&](int thread) {
        for (int i = 0; i < 200000; ++i) {
            const Line &l = lines[thread][i % 3];
            const char *result = nullptr;
            smoothenstring(l.line, &result);
            // Read it twice over, as a host copying it would, while the other thread goes on.
            if (!result || std::strcmp(result, l.converted) != 0 || std::strlen(result) != std::strlen(l.converted))
                ++wrong;
        }
    };
    std::thread first(hammer, 0), second(hammer, 1);
    first.join();
    second.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(errorCount(), 0);
}

namespace {

struct HostFailure : std::runtime_error {
    HostFailure() : std::runtime_error("the host's callback failed") {}
};

void throwingPage(double, double, double, double) { throw HostFailure(); }
void throwingSnippet(int32_t, int32_t, double, double, double, double, double, double, double, double, double,
                     double, const char *)
{
    throw HostFailure();
}
void throwingExtra(const char *) { throw HostFailure(); }
void throwingError(const char *) { throw HostFailure(); }

}  // namespace

// A callback must not throw; one that does ends the call that ran it, is
// reported as error 2199 and counted, and the engine goes on working.
TEST(LibraryCallbacks, AThrowingCallbackIsError2199)
{
    TempDir dir;
    struct Case {
        const char *what;
        void (*install)();
        void (*trigger)();
        bool reported;  // through the error callback (not when that one throws)
    };
    const Case cases[] = {
        {"page", [] { setcallbacks(throwingPage, nullptr, nullptr, onError); }, [] { stepthroughsim(); }, true},
        {"snippet", [] { setcallbacks(countPage, throwingSnippet, nullptr, onError); }, [] { stepthroughsim(); },
         true},
        {"extra", [] { setcallbacks(nullptr, nullptr, throwingExtra, onError); }, [] { stepthroughsimextras(); },
         true},
        {"error", [] { setcallbacks(nullptr, nullptr, nullptr, throwingError); }, [] { pushsim("nonsense"); },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        pushsim("snippet(1,0,[0,0,4,1],[1,0,0,1,1,9],\"Text\")");
        pushsim("apage([paper(0,0,8.5,11)],[1])");
        pushsim("info(\"a\",\"c\",\"t\",\"s\",\"k\")");
        c.install();
        c.trigger();
        EXPECT_EQ(errorCount(), 1);
        if (c.reported) {
            EXPECT_TRUE(lastErrorIs(2199)) << lastMessage;
            EXPECT_NE(std::strstr(lastMessage, "the host's callback failed"), nullptr) << lastMessage;
        } else {
            EXPECT_EQ(messages, 0);
        }
        expectUsable(dir.path());
    }
}

// SOURCE_DATE_EPOCH that is no plain count of seconds up to the year 9999
// is reported, and the PDF is dated now; a good one pins the date.
TEST(LibraryDates, SourceDateEpochIsCheckedAndReported)
{
    TempDir dir;
    char year[8];
    const std::time_t now = std::time(nullptr);
    std::strftime(year, sizeof year, "%Y", std::localtime(&now));
    struct Case {
        const char *epoch;
        const char *date;  // the start of /CreationDate's value; nullptr: today's year and error 2109
    };
    const Case cases[] = {
        {"0", "D:19700101000000+00'00'"},
        {"978307200", "D:20010101000000+00'00'"},
        {"253402300799", "D:99991231235959+00'00'"},
        {"253402300800", nullptr},
        {"-978307200", nullptr},
        {"978307200 ", nullptr},
        {"9.5", nullptr},
        {"18446744073709551617", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.epoch);
        reset();
        pushsim("apage([paper(0,0,8.5,11)],[])");
        ::setenv("SOURCE_DATE_EPOCH", c.epoch, 1);
        const std::string out = dir.file("dated.pdf");
        producepdf(out.c_str());
        ::setenv("SOURCE_DATE_EPOCH", "", 1);
        const std::string pdf = kordoc::test::readFile(out);
        const std::string expected = std::string("/CreationDate (") + (c.date ? c.date : std::string("D:") + year);
        EXPECT_NE(pdf.find(expected), std::string::npos) << pdf.substr(0, 2000);
        EXPECT_EQ(errorCount(), c.date ? 0 : 1);
        if (!c.date) {
            EXPECT_TRUE(lastErrorIs(2109)) << lastMessage;
            EXPECT_NE(std::strstr(lastMessage, c.epoch), nullptr) << lastMessage;
        }
    }
}

// Automatic pages that no PDF could hold are refused at once: no file, and
// the document is the one the host pushed, renumbered.
TEST(LibraryLimits, RunawayAutomaticPagesAreError2108)
{
    TempDir dir;
    const std::string text = kordoc::test::repeated("p", 5000, "\\n<page>\\n");
    const std::string ids = kordoc::test::repeated("1", 5000, ",");
    reset();
    pushsim(("snippet(1,0,[0,0,4,1],[1,0,0,1,1,9],\"" + text + "\")").c_str());
    pushsim(("apage([paper(0,0,8.5,11)],[" + ids + "])").c_str());
    const std::string out = dir.file("runaway.pdf");
    producepdf(out.c_str());
    EXPECT_EQ(errorCount(), 1);
    EXPECT_TRUE(lastErrorIs(2108)) << lastMessage;
    EXPECT_NE(std::strstr(lastMessage, "24995001 pages"), nullptr) << lastMessage;
    EXPECT_FALSE(kordoc::test::exists(out));
    pagesSeen = 0;
    setcallbacks(countPage, nullptr, nullptr, onError);
    stepthroughsim();
    EXPECT_EQ(pagesSeen, 1) << "the document must be as pushed";
    expectUsable(dir.path());
}

// Out of memory, a call reports error 2105 and the engine goes on. Run in a
// child process whose address space is limited to what it has now and
// 48 MB more; the child's exit status tells which check failed.
TEST(LibraryLimits, OutOfMemoryIsError2105)
{
    if (kordoc::test::addressSanitizer)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
    TempDir dir;
    const std::string box = "snippet(1,0,[" + kordoc::test::repeated("0", 12u << 20, ",") + "],[1,0,0,1,0,0],\"\")";
    const std::string pdf = dir.file("far.pdf"), after = dir.file("after.pdf");
    reset();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The size of the address space now, from /proc.
        unsigned long long pages = 0;
        if (FILE *f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%llu", &pages) != 1)
                pages = 0;
            std::fclose(f);
        }
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE)) + (48u << 20);
        if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(10);
        pushsim(box.c_str());  // twelve million numbers: far beyond the limit
        if (errorCount() != 1 || !lastErrorIs(2105))
            ::_exit(11);
        initializesim(0, 0, 0, 0);
        pushsim("toc(8000000,\"Far\",go(1,\"\"),0,8000000,8000000,empty)");  // 64 MB of offsets
        pushsim("apage([],[])");
        producepdf(pdf.c_str());
        if (errorCount() != 1 || !lastErrorIs(2105) || ::access(pdf.c_str(), F_OK) == 0)
            ::_exit(12);
        initializesim(0, 0, 0, 0);
        pushsim("apage([paper(0,0,8.5,11)],[])");
        producepdf(after.c_str());
        if (errorCount() != 0 || ::access(after.c_str(), F_OK) != 0)
            ::_exit(13);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no limit; 11: the push; 12: the production; 13: afterwards";
}

// measuresnippet tells a host how many lines of a snippet's text its box
// cuts off, for a stream given as text (with the files it includes) or as
// a file's name, without touching the document; text that flows or is
// shown as written does not count, and missing places are errors.
TEST(LibraryMeasure, LinesPastTheBoxOfAStream)
{
    TempDir dir;
    kordoc::test::WorkingFolder here(dir.path());
    kordoc::test::writeFile(dir.file("long.txt"), "wrap(left)\r\none two three four five six seven eight nine ten\r\n");
    kordoc::test::writeFile(dir.file("words.txt"), "one two three four five six seven eight nine ten\n");
    reset();
    pushsim("snippet(1,0,[0,0,4,1],[1,0,0,1,1,9],\"kept\")");
    struct Case {
        double width, height;
        const char *stream;
        int32_t past;
    };
    const Case cases[] = {
        {3, 1, "wrap(left)\none two three four five six seven eight nine ten", 0},
        {1, 0.5, "wrap(left)\none two three four five six seven eight nine ten", 2},
        {1, 0.5, "long.txt", 2},
        {1, 0.5, "wrap(left)\ninclude(\"words.txt\")", 2},
        {1, 0.5, "wrap(left, flow)\none two three four five six seven eight nine ten", 0},
        {1, 0.5, "one two three four five six seven eight nine ten\nand\nmore\nlines", 0},
        {0.3, 0.3, "wrap(right)\npagenumber(\"%p/%n\")", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stream);
        int32_t past = -1;
        measuresnippet(0, 0, c.width, c.height, c.stream, &past);
        EXPECT_EQ(past, c.past);
    }
    EXPECT_EQ(errorCount(), 0) << lastMessage;
    measuresnippet(0, 0, 1, 1, nullptr, nullptr);
    int32_t past = -1;
    measuresnippet(0, 0, 1, 1, nullptr, &past);
    EXPECT_EQ(past, 0);
    EXPECT_EQ(errorCount(), 2);
    EXPECT_TRUE(lastErrorIs(2106)) << lastMessage;
    // The document is as it was.
    pagesSeen = 0;
    pushsim("apage([paper(0,0,8.5,11)],[1])");
    setcallbacks(countPage, nullptr, nullptr, onError);
    stepthroughsim();
    EXPECT_EQ(pagesSeen, 1);
}
