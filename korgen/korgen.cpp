// SPDX-License-Identifier: Apache-2.0
#include "korgen.h"

#include "exitstatus.h"

#include "pdf/produce.h"
#include "sim/autopages.h"
#include "sim/console.h"
#include "sim/errorfile.h"
#include "sim/errors.h"
#include "sim/factreader.h"
#include "sim/reader.h"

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

}  // namespace

int run(const std::string &arguments, std::ostream &out, std::ostream &errors, const Environment &env)
{
    pdf::ProduceOptions options;
    StreamConsole console(out);
    options.profile = pdf::Profile::generator(&console);
    options.replaceExisting = false;
    options.temporaryWatch = env.temporaryWatch;
    options.fontDefinitions = env.dataFiles.find("fnt.def");

    out << "Korvel Generator\nVersion " << version << "\n(Refer KORGEN.PDF for help)\n"
        << "--------------------------------\n";
    out << "Folder: " << env.workingFolder << " Args: [" << arguments << "]\n\n";

    const std::size_t blank = arguments.find(' ');
    std::string inName, outName;
    if (blank != std::string::npos) {
        inName = arguments.substr(0, blank);
        std::size_t start = blank + 1;
        while (start < arguments.size() && isWhite(arguments[start]))
            ++start;
        outName = arguments.substr(start);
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
            [&out](const sim::BadLine &bad) {
                out << "Error " << bad.code << " at position: " << bad.position << " in\n" << bad.line << "\n";
            },
            options.background, /*leaveStreamsInFile=*/true);
        unreadable = read != sim::FactFileStatus::Read;
        if (unreadable)
            out << "Could not read " << inFile << "\n";
        out << inFile << " has been read\n";

        sim::renumber(doc);
        sim::generatepages(doc, &console, options.background);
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
    return unreadable ? InputUnreadable : Written;
}

}  // namespace kordoc::korgen
