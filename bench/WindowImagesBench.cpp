// What the program's handling of the X server's shared-memory window images costs. Two measures:
//
//  - a repaint of a window of 1280 × 800 that shows the rows of a 200-line order table, drawn into the
//    window's image and put on the screen (the X server has finished before the next one starts), with
//    the framework's shared-memory images as every program makes them (private, marked for removal
//    once attached) or, given "plain", without shared memory (the framework's own fallback, as with
//    JUCE_USE_XSHM=0). The framework decides once per run, so each is a run of its own;
//  - the making, attaching and removing of one segment of that window's size, through the calls as the
//    framework would make them of the C library (mode 0777, no mark) and through the program's (mode
//    0600, marked once attached): all that the program adds to drawing.
//
// Prints the median of KV_BENCH_ROUNDS rounds (default 30) of each.
//
//     xvfb-run -s "-screen 0 1280x800x24" build/bench/window_images_bench [plain]
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
    constexpr int window_width = 1280;
    constexpr int window_height = 800;
    constexpr int order_lines = 200;

    /// The rows of an order's door table: quantity, sizes, shape, wood, comment, price.
    class OrderRows : public juce::Component
    {
    public:
        void paint(juce::Graphics& g) override
        {
            g.fillAll(juce::Colours::white);
            const int row_height = 22;
            const int columns[] = {0, 60, 200, 340, 520, 700, 1100};
            for (int line = 0; line < order_lines && line * row_height < getHeight(); ++line)
            {
                const int y = line * row_height;
                g.setColour(line % 2 == 0 ? juce::Colour(0xfff2f2f2) : juce::Colours::white);
                g.fillRect(0, y, getWidth(), row_height);
                g.setColour(juce::Colours::black);
                const juce::String cells[] = {juce::String(1 + line % 4),
                                              juce::String(300 + line) + " mm",
                                              juce::String(500 + 2 * line) + " mm",
                                              "Square door",
                                              "Red Oak, Clear Lacquer",
                                              "line " + juce::String(line + 1) + ": hinge left, soft close",
                                              "$" + juce::String(35 + line % 17) + ".50"};
                for (int c = 0; c < 7; ++c)
                    g.drawText(cells[c], columns[c] + 4, y, (c < 6 ? columns[c + 1] : getWidth()) - columns[c] - 8,
                               row_height, juce::Justification::centredLeft);
                g.setColour(juce::Colours::lightgrey);
                g.drawHorizontalLine(y + row_height - 1, 0.0f, static_cast<float>(getWidth()));
            }
        }
    };

    double median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

    int rounds()
    {
        const char* text = std::getenv("KV_BENCH_ROUNDS");
        const int n = text != nullptr ? std::atoi(text) : 0;
        return n > 0 ? n : 30;
    }

    /// Milliseconds per call of `work`, the median of the rounds, each round `per_round` calls.
    double time_per_call(int per_round, const std::function<void()>& work)
    {
        std::vector<double> results;
        for (int r = 0; r < rounds(); ++r)
        {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < per_round; ++i)
                work();
            const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
            results.push_back(spent.count() / per_round);
        }
        return median(results);
    }

    Bool no_shared_memory(::Display*, int*, int*, Bool*)
    {
        return False;
    }

    /// One window-sized segment made, attached, detached and removed with the system's calls as the
    /// framework asks for them.
    void system_segment()
    {
        const auto size = static_cast<size_t>(window_width) * window_height * 4;
        const int id = static_cast<int>(syscall(SYS_shmget, IPC_PRIVATE, size, IPC_CREAT | 0777));
        void* address = reinterpret_cast<void*>(syscall(SYS_shmat, id, nullptr, 0));
        shmdt(address);
        shmctl(id, IPC_RMID, nullptr);
    }

    /// The same through the program's calls.
    void program_segment()
    {
        const auto size = static_cast<size_t>(window_width) * window_height * 4;
        const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0777);
        void* address = shmat(id, nullptr, 0);
        shmdt(address);
        shmctl(id, IPC_RMID, nullptr);
    }
}

int main(int argc, char** argv)
{
    const bool plain = argc > 1 && std::strcmp(argv[1], "plain") == 0;
    // Without an application object the framework installs no X error handlers and a bare X server
    // ends the process from inside Xlib: an application factory that makes none tells it to behave as
    // a stand-alone program.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI framework;
    auto* system = juce::XWindowSystem::getInstance();
    if (system == nullptr || system->getDisplay() == nullptr)
    {
        std::fprintf(stderr, "window_images_bench: no X display\n");
        return 2;
    }
    auto* symbols = juce::X11Symbols::getInstance();
    // Before the first image: the framework asks once whether the server offers shared memory.
    if (plain)
        symbols->xShmQueryVersion = no_shared_memory;

    OrderRows rows;
    rows.setSize(window_width, window_height);
    rows.addToDesktop(0);
    rows.setVisible(true);
    auto* peer = rows.getPeer();
    const auto window = reinterpret_cast<::Window>(peer->getNativeHandle());
    const auto repaint = [&] {
        rows.repaint();
        peer->performAnyPendingRepaintsNow();
        symbols->xSync(system->getDisplay(), False);
        system->processPendingPaintsForWindow(window);
    };
    repaint();

    std::printf("repaint of %d x %d, %s: %.3f ms\n", window_width, window_height,
                plain ? "plain images" : "shared-memory images", time_per_call(20, repaint));
    std::printf("one window-sized segment, the system's calls: %.1f us\n", 1000 * time_per_call(50, system_segment));
    std::printf("one window-sized segment, the program's calls: %.1f us\n", 1000 * time_per_call(50, program_segment));
    rows.removeFromDesktop();
    return 0;
}
