// The main window's greeting, user statistics and problem search; the texts come from Greeting and
// ProblemOrders, the window only shows them.
#include "Greeting.h"
#include "KVDatabaseAccess.h"
#include "MainWnd.h"
#include "MessageWindow.h"
#include "ProblemOrders.h"

void KV::MainWnd::show_welcome_message()
{
    show_bubble(*this, make_welcome_message(*database_access));
}

void KV::MainWnd::show_user_statistics()
{
    show_bubble(*this, make_user_statistics(*database_access));
}

void KV::MainWnd::find_order_problems()
{
    const auto problems = find_problem_orders(*database_access, ProblemChecks::from_settings());
    log_problems(problems);
    const auto text = problems_text(choose_problems_to_show(problems));
    // With nothing to show, a list the user still has open stays as it is.
    if (text.empty())
        return;
    problems_window = std::make_unique<MessageWindow>(juce::String::fromUTF8(text.c_str()), [](MessageWindow&) {
        // The window deletes itself after this.
        if (main_wnd != nullptr)
            (void)main_wnd->problems_window.release();
    });
}
