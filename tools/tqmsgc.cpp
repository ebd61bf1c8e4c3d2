// tqmsgc: writes a binary message catalogue from its readable source (the source and the
// image are described in catalogue_source.h).
#include <getopt.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "catalogue_source.h"

namespace {

// Returns 2 so that a usage error is told apart from the status 1 for unreadable, malformed or
// unwritable files.
int usage(const char *program) {
    std::cerr << "usage: " << program << " [--form master|bastor|zelvar] SOURCE OUTPUT\n";
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    std::string form = "master";
    static const option options[] = {{"form", required_argument, nullptr, 'f'},
                                     {"help", no_argument, nullptr, 'h'},
                                     {nullptr, 0, nullptr, 0}};
    // Any option but -f/--form, including -h/--help and unknown options (returned as '?'), ends in
    // the usage message.
    for (int c; (c = getopt_long(argc, argv, "f:h", options, nullptr)) != -1;) {
        if (c == 'f') form = optarg;
        else return usage(argv[0]);
    }
    // The form is checked only after all options are read, so the last --form given is the one
    // that counts.
    if (form != "master" && form != "bastor" && form != "zelvar") return usage(argv[0]);
    // Exactly two operands must remain after the options: the source, then the output.
    if (argc - optind != 2) return usage(argv[0]);
    std::string source_path = argv[optind], output_path = argv[optind + 1];

    std::ifstream in(source_path);
    if (!in) {
        std::cerr << source_path << ": cannot open\n";
        return 1;
    }
    std::map<std::uint32_t, std::string> messages;
    // A malformed source throws SourceError, which is reported as "path:line: text" with status 1
    // before any output is touched.
    try {
        messages = tq::tools::read_catalogue_source(in);
    } catch (const tq::tools::SourceError &error) {
        std::cerr << source_path << ":" << error.line << ": " << error.what << "\n";
        return 1;
    }
    std::string image = tq::tools::build_catalogue_image(messages, form);
    // Written beside the output and renamed, so a failed run never leaves half a catalogue.
    std::string temporary = output_path + ".tmp";
    {
        // This block closes the stream before the rename below.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(image.data(), static_cast<std::streamsize>(image.size()));
        if (!out) {
            std::cerr << temporary << ": cannot write\n";
            std::remove(temporary.c_str());
            return 1;
        }
    }
    // If the rename fails, the temporary file is removed so no stray ".tmp" file is left.
    if (std::rename(temporary.c_str(), output_path.c_str()) != 0) {
        std::cerr << output_path << ": cannot write\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
