// SPDX-License-Identifier: Apache-2.0
#include "korgen.h"

#include "exitstatus.h"

#include "pdf/namedfiles.h"
#include "pdf/produce.h"
#include "sim/autopages.h"
#include "sim/console.h"
#include "sim/errorfile.h"
#include "sim/errors.h"
#include "sim/factreader.h"
#include "sim/reader.h"
#include "sim/runreport.h"

#include <memory>
#include <new>
#include <sys/stat.h>

namespace kordoc::korgen {

sim::Document *keptUntilExit = nullptr;

namespace {

class StreamConsole : public Console {
public:
    explicit StreamConsole(std::ostream &out) : out_(out) {}
    void print(std::string_view text) override { out_ << text; }

private:
    std::ostream &out_;
};

bool blankOnly(std::string_view line)
{
    return line.find_first_not_of(" \t") == std::string::npos;
}

bool isWhite(char c) { return c == ' ' || c == '\t'; }

bool existsAtAll(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

constexpr const char *usage =
    "Usage: INFILE OUTFILE\nDo NOT specify filename extensions\nINFILE is assumed to have an extension of .sim\n"
    "OUTFILE is always given .pdf extension\nAlso, OUTFILE must NOT be existing\n";

constexpr const char *help =
    "Usage: korgen [--strict] INFILE OUTFILE\n"
    "       korgen --help | -h | --version\n"
    "Makes OUTFILE.pdf from INFILE.sim.\n"
    "Do NOT specify filename extensions\nINFILE is assumed to have an extension of .sim\n"
    "OUTFILE is always given .pdf extension\nAlso, OUTFILE must NOT be existing\n"
    "Options, before INFILE:\n"
    "  --strict    exit with status 8 when a line of the sim was skipped, a file\n"
    "              it names was missing, text did not fit its box, a snippet was\n"
    "              not made, or the PDF has no pages\n"
    "  -h, --help  print this text and exit\n"
    "  --version   print the versions of korgen and of its library and exit\n"
    "Refer KORGEN.PDF and korgen(1) for help\n";

struct Options {
    bool help = false, version = false, strict = false;
    std::string files;  // the arguments after the options: INFILE OUTFILE
};

// The options are the words before INFILE that are options; the first
// other word and what follows are the file names, as without options.
Options readOptions(const std::string &arguments)
{
    Options o;
    std::size_t at = 0;
    for (;;) {
        const std::size_t blank = arguments.find(' ', at);
        const std::string_view word =
            std::string_view(arguments).substr(at, blank == std::string::npos ? std::string::npos : blank - at);
        if (word == "--help" || word == "-h")
            o.help = true;
        else if (word == "--version")
            o.version = true;
        else if (word == "--strict")
            o.strict = true;
        else
            break;
        at = blank == std::string::npos ? arguments.size() : blank + 1;
    }
    o.files = arguments.substr(at);
    return o;
}

}  // namespace

int run(const std::string &arguments, std::ostream &out, std::ostream &errors, const Environment &env)
{
    const Options given = readOptions(arguments);
    if (given.help) {
        out << help;
        return Written;
    }
    if (given.version) {
        out << "korgen " << version << "\nlibkordoc " << libraryVersion << "\n";
        return Written;
    }

    pdf::ProduceOptions options;
    StreamConsole console(out);
    RunReport report(&console);
    options.profile = pdf::Profile::generator(&console);
    options.report = &report;
    options.replaceExisting = false;
    options.temporaryWatch = env.temporaryWatch;
    options.fontDefinitions = env.dataFiles.find("fnt.def");

    out << "Korvel Generator\nVersion " << version << "\n(Refer KORGEN.PDF for help)\n"
        << "--------------------------------\n";
    out << "Folder: " << env.workingFolder << " Args: [" << arguments << "]\n\n";

    const std::string &files = given.files;
    const std::size_t blank = files.find(' ');
    std::string inName, outName;
    if (blank != std::string::npos) {
        inName = files.substr(0, blank);
        std::size_t start = blank + 1;
        while (start < files.size() && isWhite(files[start]))
            ++start;
        outName = files.substr(start);
    }
    const std::string inFile = inName + ".sim", outFile = outName + ".pdf";
    if (blank == std::string::npos || blankOnly(outName) || !existsAtAll(inFile) || existsAtAll(outFile)) {
        // A refusal because of a file says which file, ahead of the usage
        // text even where both outputs go to one terminal.
        if (blank != std::string::npos && !blankOnly(outName)) {
            out.flush();
            if (!existsAtAll(inFile))
                errors << "korgen: " << inFile << ": no such file\n";
            else
                errors << "korgen: " << outFile << " exists; korgen never overwrites a file\n";
            errors.flush();
        }
        out << usage;
        return Usage;
    }

    // A failed run: the report names the error's number, which also gives
    // the exit status.
    auto failed = [&](int code, std::string_view detail) {
        out << "\n";
        try {
            out << sim::errorText(env.dataFiles, code);
        } catch (const std::bad_alloc &) {
            out << "Error " << code << "\n";  // not even the message file fits in memory
        }
        out << detail << "\n";
        out.flush();
        return exitStatusFor(code);
    };

    bool unreadable = false;
    std::uint64_t skipped = 0;  // lines that do not read as facts
    try {
        // A malformed SOURCE_DATE_EPOCH stops the run before anything is read.
        if (auto epoch = pdf::sourceDateEpoch()) {
            options.creationTime = *epoch;
            options.creationTimeUtc = true;
        }
        auto document = std::make_unique<sim::Document>();
        sim::Document &doc = *document;
        const sim::FactFileStatus read = sim::readFactFile(
            inFile, doc,
            [&out, &skipped](const sim::BadLine &bad) {
                ++skipped;
                out << "Error " << bad.code << " at position: " << bad.position << " in\n" << bad.line << "\n";
            },
            options.background, /*leaveStreamsInFile=*/true);
        unreadable = read != sim::FactFileStatus::Read;
        if (unreadable)
            out << "Could not read " << inFile << "\n";
        out << inFile << " has been read\n";

        // Before renumbering, so that each line said is the sim's own.
        pdf::reportMissingStreams(doc, report);
        sim::renumber(doc);
        sim::generatepages(doc, &report, options.background);
        pdf::producefile(doc, outFile, options);
        // The program ends right after this: its memory goes back at once,
        // where taking the document apart would free it string by string.
        keptUntilExit = document.release();
    } catch (const EngineError &e) {
        return failed(e.code(), e.detail());
    } catch (const std::bad_alloc &) {
        // The document is gone by now, which leaves room for the report.
        return failed(errc::OutOfMemory, "not enough memory to make the PDF");
    } catch (const std::exception &e) {
        return failed(errc::Internal, e.what());
    }
    out << outFile << " has been written\n";
    out.flush();
    if (unreadable)
        return InputUnreadable;
    return given.strict && (skipped > 0 || report.warnings() > 0) ? WrittenWithWarnings : Written;
}

}  // namespace kordoc::korgen
