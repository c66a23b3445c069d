// tivorra-sim: the game on the headless platform, from the command line.
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "tools/sim/Sim.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        // --script FILE is read here, so the library stays free of file access.
        for (std::size_t i = 0; i + 1 < args.size(); ++i) {
            if (args[i] == "--script") {
                std::ifstream in(args[i + 1]);
                if (!in) {
                    throw std::invalid_argument("--script: cannot read " + args[i + 1]);
                }
                std::ostringstream text;
                text << in.rdbuf();
                args[i] = "--do";
                args[i + 1] = text.str();
            }
        }
        const auto options = sim::parseArgs(args, std::cout);
        if (!options) {
            return 0;
        }
        return sim::run(*options, std::cout, std::cerr);
    } catch (const std::invalid_argument& e) {
        std::cerr << "tivorra-sim: " << e.what() << '\n';
        return 2;
    }
}
