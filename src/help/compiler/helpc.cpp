// The help compiler: turns the readable help source into the topic file and the index file
// that the program reads, checking that every topic decodes back to its source.
//   helpc SOURCE TOPICFILE INDEXFILE
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "help/helpsource.h"

namespace {

// Written beside the target and renamed, so a failed build never leaves half a file.
bool writeFile(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: helpc SOURCE TOPICFILE INDEXFILE\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "helpc: cannot read " << argv[1] << "\n";
        return 2;
    }
    std::ostringstream source;
    source << in.rdbuf();
    std::vector<help::SourceTopic> topics;
    std::string topicFile, indexFile, error;
    if (!help::parseHelpSource(source.str(), topics, error) ||
        !help::compileHelp(topics, topicFile, indexFile, error)) {
        std::cerr << argv[1] << ": " << error << "\n";
        return 1;
    }
    if (!writeFile(argv[2], topicFile) || !writeFile(argv[3], indexFile)) {
        std::cerr << "helpc: cannot write " << argv[2] << " or " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
