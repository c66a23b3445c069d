// tivorra: the game in a desktop window.
#include <iostream>

#include <SDL.h>
#include <SDL_ttf.h>

#include "app/GameClasses.h"
#include "engine/Registry.h"
#include "platform/desktop/App.h"

int main(int argc, char** argv)
{
    // Read before the arguments are parsed, so the start time handed to App also covers parsing
    // and class registration.
    const auto started = desktop::App::Clock::now();
    desktop::Options options;
    try {
        options = desktop::parseArgs(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const desktop::ArgError& e) {
        std::cerr << "tivorra: " << e.what() << " (see tivorra --help)\n";
        // Exit code 2 tells a bad command line from the 0 of help and version.
        return 2;
    }
    // Help is tested before version, so with both set only the usage is printed.
    if (options.help) {
        std::cout << desktop::usage();
        return 0;
    }
    if (options.version) {
        SDL_version sdl{};
        SDL_GetVersion(&sdl);
        const SDL_version* ttf = TTF_Linked_Version();
        std::cout << "tivorra " << TIVORRA_DESKTOP_VERSION << " (commit " << TIVORRA_COMMIT << ", SDL "
                  << int(sdl.major) << '.' << int(sdl.minor) << '.' << int(sdl.patch) << ", SDL_ttf " << int(ttf->major)
                  << '.' << int(ttf->minor) << '.' << int(ttf->patch) << ")\n";
        return 0;
    }
    engine::Registry registry;
    registerGameClasses(registry);
    // The options are moved from here, so nothing after this line may read them.
    desktop::App app(std::move(options), registry, std::cout, std::cerr, started);
    return app.run();
}
