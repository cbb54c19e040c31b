// brimlark-snap: pictures of the editor without a host or a window, one PNG per named scene.
#include "SnapScenes.h"

#include <iostream>

namespace
{
using namespace Brimlark::snap;

// Prints the accepted command forms and returns 2, the same exit code every other failure path
// uses.
int usage()
{
    std::cerr << "usage: brimlark-snap --scene NAME -o OUT.png | --all DIR | --list\n";
    return 2;
}

// Deletes any existing file first, because a JUCE FileOutputStream on an existing file appends
// instead of replacing it; returns false if the stream failed to open or the PNG encoding failed.
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}
} // namespace

int main (int argc, char** argv)
{
    // Keeps the JUCE GUI runtime alive for the whole run, since scenes create components and
    // images.
    juce::ScopedJuceInitialiser_GUI runtime;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    // --list takes precedence over every other flag wherever it appears.
    if (args.contains ("--list"))
    {
        for (const auto& scene : snapScenes())
            std::cout << scene.name << "  " << scene.description << (scene.needsDisplay ? " (needs a display)" : "")
                      << "\n";
        return 0;
    }

    const int all = args.indexOf ("--all");
    if (all >= 0)
    {
        if (all + 1 >= args.size())
            return usage();
        const juce::File dir = juce::File::getCurrentWorkingDirectory().getChildFile (args[all + 1]);
        // An existing directory counts as success, so a run can overwrite earlier pictures.
        if (! dir.createDirectory())
        {
            std::cerr << "brimlark-snap: cannot create " << dir.getFullPathName() << "\n";
            return 2;
        }
        int written = 0;
        for (const auto& scene : snapScenes())
        {
            // In --all mode a scene that needs a display is skipped with a note instead of failing
            // the run.
            if (scene.needsDisplay && ! displayAvailable())
            {
                std::cout << scene.name << ": skipped (shows a menu: run under xvfb-run)\n";
                continue;
            }
            const auto file = dir.getChildFile (juce::String (scene.name) + ".png");
            // The first failed write stops the run, and files already written stay in place.
            if (! writePng (renderSnapScene (scene), file))
            {
                std::cerr << "brimlark-snap: cannot write " << file.getFullPathName() << "\n";
                return 2;
            }
            std::cout << file.getFullPathName() << "\n";
            ++written;
        }
        // Exits with 2 when nothing was written, for example when every scene was skipped.
        return written > 0 ? 0 : 2;
    }

    const int sceneArg = args.indexOf ("--scene");
    const int outArg = args.indexOf ("-o");
    if (sceneArg < 0 || outArg < 0 || sceneArg + 1 >= args.size() || outArg + 1 >= args.size())
        return usage();
    const auto* scene = findSnapScene (args[sceneArg + 1]);
    if (scene == nullptr)
    {
        std::cerr << "brimlark-snap: no scene named " << args[sceneArg + 1] << " (--list shows them)\n";
        return 2;
    }
    // With a single named scene a missing display is an error, not a skip.
    if (scene->needsDisplay && ! displayAvailable())
    {
        std::cerr << "brimlark-snap: scene " << scene->name
                  << " shows a menu and needs a display: run under xvfb-run -a\n";
        return 2;
    }
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (args[outArg + 1]);
    if (! writePng (renderSnapScene (*scene), file))
    {
        std::cerr << "brimlark-snap: cannot write " << file.getFullPathName() << "\n";
        return 2;
    }
    return 0;
}
